/*
 * Writes and reads strings of HII packages with as few writes and allocations as the calls allow.
 * Storing compares the text with what each package language already holds before calling
 * SetString. Fetching tries the caller's existing storage first and makes a second call with a
 * larger buffer if the string did not fit.
 */
#include "features/board/hii_text.h"

#include <new>

#include "core/hii/hii_protocols.h"
#include "core/hii/languages.h"

namespace vorn::features {
namespace {

// The string as it stands in one language, or nothing.
std::optional<std::u16string> StringIn(const efi::HiiStringProtocol& hii, efi::HiiHandle handle, efi::StringId token,
                                       const std::string& language) {
  uintptr_t size = 0;
  // A zero size with no buffer probes for the length; any answer but "buffer too small" means
  // there is no string to compare.
  if (hii.GetString(&hii, language.c_str(), handle, token, nullptr, &size, nullptr) != status::kBufferTooSmall)
    return std::nullopt;
  std::u16string text(size / sizeof(char16_t), u'\0');
  if (efi::IsError(hii.GetString(&hii, language.c_str(), handle, token, text.data(), &size, nullptr)))
    return std::nullopt;
  // The reported size can include the terminator, so the text is cut at the first NUL; otherwise
  // equal texts would compare as different.
  text.resize(std::u16string_view(text.c_str()).size());
  return text;
}

}  // namespace

efi::Status HiiSetStringText(efi::HiiHandle handle, efi::StringId token, std::u16string_view text) {
  const engine::HiiProtocols& protocols = engine::Hii();
  if (protocols.string == nullptr) return status::kNotFound;
  const efi::HiiStringProtocol& hii = *protocols.string;
  handle = engine::ResolveHiiHandle(handle);
  const std::u16string terminated(text);
  for (const std::string& language : engine::HiiPackageLanguageList(handle)) {
    // A language without the string yields nothing, which never equals the text, so it is written.
    if (StringIn(hii, handle, token, language) == terminated) continue;
    const efi::Status set = hii.SetString(&hii, handle, token, language.c_str(), terminated.c_str(), nullptr);
    if (efi::IsError(set)) return set;
  }
  return status::kSuccess;
}

efi::Status HiiGetStringToBuffer(efi::HiiHandle handle, efi::StringId token, std::u16string& buffer) {
  uintptr_t size = buffer.capacity() * sizeof(char16_t);
  // The whole capacity is made addressable before the firmware writes into it; the final resize
  // sets the real length.
  buffer.resize(buffer.capacity());
  efi::Status got = engine::HiiGetStringBest(handle, token, size, buffer.empty() ? nullptr : buffer.data());
  if (got == status::kBufferTooSmall) {
    buffer.clear();
    buffer.shrink_to_fit();
    // The size comes from outside: a string package that claims more than can be had is refused.
    if (size / sizeof(char16_t) > buffer.max_size()) return status::kOutOfResources;
    // The size is in bytes: 50 bytes give 25 characters, plus one spare.
    buffer.resize(size / sizeof(char16_t) + 1);
    got = engine::HiiGetStringBest(handle, token, size, buffer.data());
  }
  if (efi::IsError(got)) {
    buffer.clear();
    return got;
  }
  buffer.resize(std::u16string_view(buffer.c_str()).size());
  return got;
}

}  // namespace vorn::features
