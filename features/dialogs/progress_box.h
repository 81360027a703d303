// The progress box: a title, a message, a percentage text and a bar. It is other drivers' progress
// box while the front end runs: each call draws one pass and returns, so the caller's operation
// goes on while the box stays on screen.
#pragma once

#include <cstdint>
#include <string_view>

#include "pages/tree/page_item.h"
#include "platform/uefi/protocols/post_records.h"

namespace vorn::features {

enum class ProgressOperation : uintptr_t { Open = 1, Update = 2, Close = 3 };

bool BuildProgressDialogTree();
pages::PageItem* ProgressDialogTree();
void ProgressDialogRelease();

// Opens, updates or closes the box. An update without a result pointer is EFI_UNSUPPORTED.
efi::Status ProgressBox(uintptr_t operation, std::u16string_view title, std::u16string_view message,
                        uintptr_t percentage, void* result);
// The POST services' progress box: EFI_NOT_READY without console output, else one pass of
// ProgressBox.
efi::Status EFIAPI ProgressBoxCallback(uintptr_t operation, const efi::Char16* title, const efi::Char16* message,
                                       const efi::Char16* legend, uintptr_t percentage, void** box,
                                       efi::PostHotKey* key);

// The percentage text of an update: "Progress: " and the percentage up to 99, then at 100 and above
// 99 with 0 to 3 dots that advance with each update.
std::u16string ProgressText(uintptr_t percentage, uint8_t& dots);

}  // namespace vorn::features
