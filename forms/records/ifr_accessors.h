// Small readers of IFR opcode fields and of control records that the engine, the text browser and
// the graphical pages share: prompt, help and title strings, numeric limits, storage width and
// offset, a question's options and the defaults a control record carries. Each returns 0 (or an
// empty result) for a missing opcode and for an opcode that has no such field.
#pragma once

#include <cstdint>
#include <optional>

#include "core/setup_data/records.h"
#include "forms/ifr/ifr_op.h"
#include "platform/base/bytes.h"
#include "platform/services/pool_array.h"

namespace vorn::engine {

// What the enclosing conditions make of a control (the condition logic computes it).
enum class ConditionState : uint8_t {
  Normal = 0,
  Suppressed = 1,
  GrayedOut = 3,
  Inconsistent = 4,
  NoSubmit = 5,
};

// The opcode and first enclosing condition of a record whose forms are loaded.
inline IfrOp ControlOpcode(const ControlRecord& control) { return IfrOp::FromAddress(control.opcode); }
inline IfrOp ControlCondition(const ControlRecord& control) { return IfrOp::FromAddress(control.condition); }

efi::StringId IfrGetHelpToken(IfrOp op);
efi::StringId IfrGetPromptToken(IfrOp op);
efi::StringId IfrGetTitleToken(IfrOp op);
uint64_t IfrGetMinimum(IfrOp op);
uint64_t IfrGetMaximum(IfrOp op);
uint64_t IfrGetStep(IfrOp op);
// Bytes the question takes in its variable; 0 for an ORDERED_LIST (see QuestionStorageWidth).
uint16_t IfrGetStorageWidth(IfrOp op);
// Bytes the question's value takes in its variable, an ORDERED_LIST's MaxContainers elements of
// its options' width included.
uint32_t QuestionStorageWidth(IfrOp op);
// Where the control's value sits in its variable: the question's VarStoreInfo, or 0 for a
// question kept in a name/value store (whose VarStoreInfo names the variable) or in a private
// value, and for opcodes without storage.
uint16_t IfrGetVarOffset(const ControlRecord& control);
// An offset no question's value sits at.
inline constexpr uint16_t kNoVarOffset = 0xFFFF;

// ---- Options ---------------------------------------------------------------------------------------

struct OptionList {
  efi::HiiHandle stringsHandle = nullptr;  // the package the option strings come from
  fw::PoolArray<efi::StringId> strings;
  fw::PoolArray<uint64_t> values;
  bool interactive = false;  // the question calls its driver back
  efi::QuestionId questionId = 0;

  uint16_t Count() const { return uint16_t(strings.size()); }
};

// The options of a ONE_OF or ORDERED_LIST (those not suppressed), or a CHECKBOX's two:
// "Disabled" = 0 and "Enabled" = 1 from the engine's own strings.
Result<OptionList> IfrGetOptionList(const ControlRecord& control);
// Appends the visible ONE_OF_OPTIONs of the control's question.
Result<void> IfrCollectOptions(const ControlRecord& control, OptionList& list);

struct OptionValueSize {
  uint8_t type;   // the IFR value type of a number, 0-3
  uint32_t size;  // 1, 2, 4 or 8
};
// The value type and size of the first visible option; nothing when the question has none.
std::optional<OptionValueSize> IfrGetOptionValueSize(const ControlRecord& control);
// The same for the first option whatever its conditions, from the opcode alone.
std::optional<OptionValueSize> IfrFirstOptionValueSize(IfrOp question);

// The value the first EQ_ID_VAL compares with, walking from a SUPPRESS_IF to the opcode inside it:
// 0xFFFF when the scope is not a SUPPRESS_IF or closes before either is reached.
inline constexpr uint16_t kNoCompareValue = 0xFFFF;
uint16_t IfrSuppressIfCompareValue(IfrOp scopeStart, IfrOp op);

// Whether an option inside a SUPPRESS_IF of the question is hidden. The condition logic installs
// its evaluator; until then every option shows.
using OptionConditionEvaluator = ConditionState (*)(const ControlRecord& question, IfrOp condition, IfrOp option);
void SetOptionConditionEvaluator(OptionConditionEvaluator evaluator);

// ---- Defaults carried by a control record ------------------------------------------------------

enum class DefaultKind { Manufacturing, Standard };
// The valueSize bytes of the default (empty when the record has none).
Bytes ControlDefault(const ControlRecord& control, DefaultKind kind);

struct ExtraDefault {
  efi::DefaultId id;
  Bytes value;
};
// Extra default `index` (below extraDefaultCount).
ExtraDefault ControlExtraDefault(const ControlRecord& control, uint8_t index);

}  // namespace vorn::engine
