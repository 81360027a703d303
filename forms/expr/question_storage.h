// A question's value as expressions see it, read from the control's storage and typed by its
// opcode: a ONE_OF or NUMERIC is a number of its width, a CHECKBOX a BOOLEAN, a STRING or PASSWORD
// its text, a DATE or TIME its IFR value, an ORDERED_LIST its buffer. And the way back: a value in
// the storage form of a question.
#pragma once

#include <optional>
#include <string>

#include "core/setup_data/records.h"
#include "core/variables/var_cache_entry.h"
#include "forms/expr/expr_evaluator.h"

namespace vorn::engine {

// The value of the control's question; a control that is not a question with storage is UINT64 0.
// The variable's failure when the value cannot be read.
Result<ExprAnswer> ControlValueRead(const ControlRecord& control);

// The value as the question stores it, as many bytes as the question takes (zero-filled behind a
// shorter text). EFI_INVALID_PARAMETER for an undefined value and for a value of a kind the
// question cannot hold.
Result<VarCacheEntry> ExprValueToStorage(const ControlRecord& control, const ExprValue& value,
                                         const std::optional<std::u16string>& text);

// Writes a value into the control's storage; `quiet` leaves no mark of a change.
Result<void> ControlValueWrite(const ControlRecord& control, const ExprValue& value,
                               const std::optional<std::u16string>& text, bool quiet);

}  // namespace vorn::engine
