// The value side of questions that the condition code, the text controls, the option lists and
// the graphical pages share: the size of a control's value, re-reading a question from its real
// storage, the special controls that the setup data marks by a hidden condition, private opcode
// copies for options built at run time, the encoding decision for passwords, and the Config Access
// calls that go through no control.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/setup_data/records.h"
#include "forms/ifr/ifr_op.h"
#include "platform/base/result.h"
#include "platform/uefi/protocols/hii.h"

namespace vorn::engine {

// Bytes of the value a control shows: a TEXT 2, a DATE 4, a TIME 3; ONE_OF, CHECKBOX, NUMERIC,
// PASSWORD and STRING their storage width; an ORDERED_LIST its MaxContainers; 0 for the others.
uint16_t ControlValueSize(const ControlRecord& control);

// Reads the question from its real storage again. A stored value that differs from the cache's
// replaces it, marked as no edit; an equal one asks an interactive question's driver to RETRIEVE.
// EFI_UNSUPPORTED for controls without such a value; a storage too short for the question leaves
// the cache as it is.
Result<void> ControlRefreshFromStorage(ControlRecord& control);

// The variable of the question that a control's first condition (SUPPRESS_IF or GRAY_OUT_IF on an
// EQ_ID_VAL or EQ_ID_VAL_LIST, maybe negated) tests; 0 when the condition is not of that form or
// the question is not found.
uint32_t ConditionQuestionVarIndex(const ControlRecord& control);

// A special control sits in a SUPPRESS_IF or GRAY_OUT_IF whose comparison tests a question of a
// variable that the setup data's special-control table names. The comparison opcode (EQ_ID_VAL or
// EQ_ID_VAL_LIST) of the outermost such condition, with its special record; nothing when the
// control is not special.
struct SpecialMatch {
  IfrOp comparison;
  const SpecialControlRecord* record;
};
std::optional<SpecialMatch> SpecialRecordFind(const ControlRecord& control);

// The special record of the variable that the control's first condition tests (see
// ConditionQuestionVarIndex), with that variable's index; null when that variable has none.
const SpecialControlRecord* ConditionVariableFind(const ControlRecord& control, uint32_t& variableIndex);

// The value the special control's condition compares with: the EQ_ID_VAL's value or the
// EQ_ID_VAL_LIST's first; kNotSpecial for other controls.
inline constexpr uint16_t kNotSpecial = 0xFFFE;
uint16_t ControlGetSpecialKind(const ControlRecord& control, const SpecialControlRecord** record = nullptr);

// Gives the control a private copy of its conditions and opcode with room behind the opcode for
// `optionCount` ONE_OF_OPTIONs (of up to kCopiedOptionSize bytes) and their END, which the caller
// writes; the record then points at the copy. The new opcode, or EFI_OUT_OF_RESOURCES (the record
// unchanged).
inline constexpr size_t kCopiedOptionSize = 28;
Result<uint8_t*> ControlCopyOpcodesForOptions(uint32_t optionCount, ControlRecord& control);

// The engine's own variable (the setup passwords) and the drive security variable hold passwords
// encoded.
bool PasswordControlNeedsEncoding(const ControlRecord& control);

// Tells the package list's driver that a question changed to `value` (a UINT64); the driver's
// answer is not waited on. The status of committing the page changes it made.
Result<void> DriverCallbackChanged(efi::HiiHandle handle, efi::QuestionId questionId, uint64_t value);

// Routes an ACTION's QuestionConfig string; success with nothing done for an ACTION without one.
Result<void> ActionRouteQuestionConfig(const ControlRecord* control);

}  // namespace vorn::engine
