// Run-time texts in and out of string packages, as the board screens use them: a formatted text
// stored under its token in every language of a package, and a string fetched into a buffer that
// one screen reuses between calls.
#pragma once

#include <string>

#include "platform/base/format.h"
#include "platform/uefi/protocols/hii.h"

namespace vorn::features {

// The longest text a formatted string keeps; longer output is cut.
inline constexpr size_t kPrintfTextCapacity = 1023;

// Stores `text` under `token` in every language of the package (EnginePackage() names the
// driver's own), in the package's order, stopping at the first language that refuses; a language
// that already holds exactly this text is not written again.
efi::Status HiiSetStringText(efi::HiiHandle handle, efi::StringId token, std::u16string_view text);

template <typename... Args>
efi::Status HiiSetStringPrintf(efi::HiiHandle handle, efi::StringId token, std::u16string_view format,
                               const Args&... args) {
  std::u16string text = WideFormat(format, args...);
  if (text.size() > kPrintfTextCapacity) text.resize(kPrintfTextCapacity);
  return HiiSetStringText(handle, token, text);
}

// Fetches the string (best language) into `buffer`, which keeps its storage between calls and
// grows when the string needs more; EFI_OUT_OF_RESOURCES when it cannot (the buffer is then empty).
efi::Status HiiGetStringToBuffer(efi::HiiHandle handle, efi::StringId token, std::u16string& buffer);

}  // namespace vorn::features
