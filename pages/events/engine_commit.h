// How a value the user committed on an engine row reaches the engine: written into the working
// cache at the question's place and width, the owning driver told (interactive questions), the
// language taken over, a deleted boot or driver option removed, and a reset marked due for
// questions that need one. The page event callback calls these and then refreshes the pages.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/setup_data/records.h"
#include "platform/base/result.h"
#include "platform/uefi/base.h"

namespace vorn::pages {

struct OptionList;

// What a commit changed beyond the question itself.
struct CommitEffects {
  bool languageChanged = false;  // the pages' texts must be fetched again
  bool optionDeleted = false;    // the page's rows no longer match the options
};

// A one-of: the value of the chosen option (by index into the node's list).
Result<CommitEffects> CommitOneOf(engine::ControlRecord& control, const OptionList& options, uint32_t chosen);
// A check box: its new byte.
Result<void> CommitCheckBox(engine::ControlRecord& control, uint8_t value);
// A numeric (or any question whose value is a number of its storage width).
Result<void> CommitNumber(engine::ControlRecord& control, uint64_t value);
// A string: at most its storage width, terminated when there is room.
Result<void> CommitText(engine::ControlRecord& control, std::u16string_view text);
// A date (year, month, day taken) or time (hour, minute, second taken) where the question keeps
// it: its variable, the real-time clock or the wake-up timer.
Result<void> CommitDateTime(engine::ControlRecord& control, const efi::Time& edited);

}  // namespace vorn::pages
