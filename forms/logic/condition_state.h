// What the conditions around a control make of it. Every control of a form sits inside the
// SUPPRESS_IF, GRAY_OUT_IF, DISABLE_IF, INCONSISTENT_IF and NO_SUBMIT_IF scopes that enclose it,
// and carries the user-access bits the setup data gives it; together they decide whether it is
// shown, shown greyed out, or (for the INCONSISTENT_IF and NO_SUBMIT_IF checks) whether its check
// holds. Also the checks run before a page is left or settings are saved, and the DEFAULT
// expressions of questions.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "core/setup_data/records.h"
#include "core/variables/var_cache_entry.h"
#include "forms/ifr/ifr_op.h"
#include "forms/records/ifr_accessors.h"

namespace vorn::engine {

// Shown: normal; hidden by a true SUPPRESS_IF or DISABLE_IF; greyed out by a true GRAY_OUT_IF; a
// check whose INCONSISTENT_IF or NO_SUBMIT_IF is true. An enclosing hiding scope always wins;
// otherwise the outermost true scope decides. Access bits, when a control has them, decide alone:
// in a run entered with the user password bits 2 grey the control out and bits 3 hide it; in any
// other run the control is normal. A condition that cannot be evaluated is false.
ConditionState ControlGetConditionState(const ControlRecord& control);

// The scopes open around a control, outermost first, from its first condition on. The walk goes
// forward through the form's IFR from the first condition: a scope that closes before the control
// is reached does not enclose it. A check, which has no opcode of its own, ends the walk at the
// first check met, which is the last scope.
struct EnclosingScopes {
  std::array<IfrOp, kMaxScopeDepth + 2> scopes{};
  size_t count = 0;
  bool found = false;  // the walk reached the control
};
EnclosingScopes ControlEnclosingScopes(const ControlRecord& control);

// The state of `opcode` (an option inside the question) under the conditions from `condition` on,
// seen as the question `owner`'s.
ConditionState ConditionStateAt(const ControlRecord& owner, IfrOp condition, IfrOp opcode);

// How a failed check is shown: a message box with a title and the check's message; false when no
// box can be shown, and the scan then goes on. By default the POST services' box, when they are
// installed.
using CheckMessageBox = bool (*)(std::u16string_view title, std::u16string_view message);
void SetCheckMessageBox(CheckMessageBox box);

// True after the message of the first INCONSISTENT_IF of the page that holds was shown.
bool PageCheckInconsistent(const PageRecord& page);
// True after the message of the first NO_SUBMIT_IF of any form that holds was shown.
bool NoSubmitCheckAll();

// The value of the question's (first) DEFAULT expression, of the default id when one is given, in
// the question's storage form. EFI_NOT_FOUND when the question has none; the evaluation's failure,
// or EFI_INVALID_PARAMETER for a value the question cannot hold.
Result<VarCacheEntry> DefaultValueEvaluate(const ControlRecord& control,
                                           std::optional<efi::DefaultId> defaultId = std::nullopt);

}  // namespace vorn::engine
