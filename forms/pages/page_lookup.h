// Finding pages, controls and variables of the parsed forms by what IFR names them with: a form
// set's GUID and a form id, a varstore id, a question id.
#pragma once

#include <cstdint>

#include "core/setup_data/records.h"
#include "platform/base/result.h"
#include "platform/uefi/protocols/hii.h"

namespace vorn::engine {

// EFI_NOT_READY without pages.
Result<uint32_t> PageControlCount(uint32_t pageIndex);
// EFI_NOT_READY without pages, EFI_NOT_FOUND for a page of no package list, EFI_INVALID_PARAMETER
// for a position beyond the page's controls.
Result<ControlRecord*> PageControlGet(uint32_t pageIndex, uint32_t position);

// The first live page of a form set of this GUID with this form id; EFI_INVALID_PARAMETER when
// there is none.
Result<uint16_t> PageFindByFormSetGuid(const efi::Guid& formSet, efi::FormId formId);
// The first page, in page order, of a live form set of this GUID; EFI_INVALID_PARAMETER when none.
Result<uint16_t> FormSetPageByGuid(const efi::Guid& formSet);

// The variable of the control's package list with this varstore id; EFI_NOT_FOUND.
Result<uint32_t> VariableFindByVarstore(efi::VarStoreId varStoreId, const ControlRecord& control);

// The position on the page of the first control whose question has this id (a control that asks
// nothing counts as id 0); EFI_NOT_FOUND.
Result<uint32_t> PageControlIndexByQuestion(uint32_t pageIndex, efi::QuestionId questionId);

// A control that stands for a question: its opcode holds a question header.
bool IsQuestionControl(const ControlRecord& control);
// An INCONSISTENT_IF or NO_SUBMIT_IF check, which has a condition and no opcode.
bool IsCheckControl(const ControlRecord& control);

}  // namespace vorn::engine
