#include "core/hii/hii_strings.h"

#include <cstring>
#include <vector>

#include "core/hii/hii_state.h"
#include "core/hii/languages.h"
#include "core/util/text.h"
#include "platform/services/variables.h"
#include "platform/uefi/protocols/misc.h"

namespace vorn::engine {
namespace {

// The name of a language code that no package carries; asked for before "en-US" all the same.
constexpr std::string_view kDefaultLanguageCode = "DEFAULT_LANGUAGE_CODE";
// Room for the platform language as first read, terminator included.
constexpr size_t kLanguageCacheSize = 40;
// The first guess at a package's language list.
constexpr size_t kLanguageListGuess = 4096;
// A string can be asked for its size with a buffer this large.
constexpr size_t kSizeProbeBytes = sizeof(efi::Char16);

std::optional<std::string> LanguageFor(std::optional<std::u16string_view> asked) {
  if (asked) return WideToAsciiDuplicate(*asked);
  auto& cache = detail::Hii().cachedPlatformLang;
  if (!cache.empty()) return cache;
  auto value = fw::VariableReadAlloc(u"PlatformLang", efi::kGlobalVariableGuid);
  if (!value) return std::nullopt;
  std::string language(reinterpret_cast<const char*>(value->data.get()));
  // A value too long for the cache is used this once and not kept.
  cache = language.size() < kLanguageCacheSize ? language : std::string();
  return language;
}

std::u16string TextOf(const efi::Char16* buffer, uintptr_t size) {
  const size_t units = size / sizeof(efi::Char16);
  size_t length = 0;
  while (length < units && buffer[length] != 0) ++length;
  return std::u16string(buffer, length);
}

// The package's language list, or nothing when it has none.
std::optional<std::string> PackageLanguages(efi::HiiStringProtocol& strings, efi::HiiHandle handle) {
  uintptr_t size = kLanguageListGuess;
  auto buffer = fw::PoolNew<char>(size + 1);
  if (!buffer) return std::nullopt;
  efi::Status s = strings.GetLanguages(&strings, handle, buffer->get(), &size);
  if (s == status::kBufferTooSmall) {
    buffer = fw::PoolNew<char>(size + 1);
    if (!buffer) return std::nullopt;
    s = strings.GetLanguages(&strings, handle, buffer->get(), &size);
  }
  if (efi::IsError(s) || buffer->get()[0] == 0) return std::nullopt;
  return std::string(buffer->get(), strnlen(buffer->get(), size));
}

}  // namespace

std::optional<std::u16string> HiiStringGet(efi::HiiHandle handle, efi::StringId token,
                                           std::optional<std::u16string_view> language) {
  if (!HiiLocateProtocols()) return std::nullopt;
  auto used = LanguageFor(language);
  if (!used) return std::nullopt;
  handle = ResolveHiiHandle(handle);

  uintptr_t size = 0;
  fw::PoolPtr<efi::Char16> probe;
  efi::Status s = HiiGetStringInLanguage(handle, token, *used, size, nullptr);
  if (s == status::kInvalidParameter) {
    // Some string stores want a buffer before they tell the size.
    auto block = fw::PoolNew<efi::Char16>(kSizeProbeBytes);
    if (!block) return std::nullopt;
    probe = std::move(*block);
    s = HiiGetStringInLanguage(handle, token, *used, size, probe.get());
  }

  if (efi::IsError(s) && size == 0) {
    // Not in that language: the default code, then English, asked of the store directly.
    auto& strings = *Hii().string;
    const std::string tried = *used;
    used = std::string(kDefaultLanguageCode);
    s = strings.GetString(&strings, used->c_str(), handle, token, probe.get(), &size, nullptr);
    if (efi::IsError(s) && size == 0) {
      if (tried == kFallbackLanguage) return probe ? std::optional<std::u16string>(u"") : std::nullopt;
      used = std::string(kFallbackLanguage);
      s = strings.GetString(&strings, used->c_str(), handle, token, probe.get(), &size, nullptr);
      if (efi::IsError(s) && size == 0) return probe ? std::optional<std::u16string>(u"") : std::nullopt;
    }
  }

  auto buffer = fw::PoolNew<efi::Char16>(size);
  if (!buffer) return std::nullopt;
  if (efi::IsError(HiiGetStringInLanguage(handle, token, *used, size, buffer->get()))) return std::nullopt;
  return TextOf(buffer->get(), size);
}

efi::Status HiiGetStringToBuffer(efi::HiiHandle handle, efi::StringId token, uintptr_t& size, efi::Char16* buffer) {
  return HiiGetStringBest(ResolveHiiHandle(handle), token, size, buffer);
}

efi::StringId HiiSetOrAddString(efi::HiiHandle handle, efi::StringId token, std::u16string_view language,
                                std::u16string_view text) {
  if (!HiiLocateProtocols()) return kNoStringToken;
  handle = ResolveHiiHandle(handle);
  auto& strings = *Hii().string;
  const auto languages = PackageLanguages(strings, handle);
  if (!languages) return kNoStringToken;
  const auto best = GetBestSupportedLanguage(*languages, {WideToAsciiDuplicate(language)});
  if (!best) return kNoStringToken;

  const std::u16string terminated(text);
  if (token != 0) {
    if (efi::IsError(strings.SetString(&strings, handle, token, best->c_str(), terminated.c_str(), nullptr)))
      return kNoStringToken;
    return token;
  }
  efi::StringId added = 0;
  if (efi::IsError(strings.NewString(&strings, handle, &added, best->c_str(), nullptr, terminated.c_str(), nullptr)))
    return kNoStringToken;
  return added;
}

efi::StringId HiiAddStringAllLanguages(efi::HiiHandle handle, std::u16string_view text,
                                       std::span<const std::string> languages) {
  if (languages.empty() || !HiiLocateProtocols()) return kNoStringToken;
  handle = ResolveHiiHandle(handle);
  auto& strings = *Hii().string;
  const std::u16string terminated(text);

  // Each language leads one attempt at most, so that the search ends.
  std::vector<bool> led(languages.size(), false);
  size_t first = 0;
  for (;;) {
    led[first] = true;
    efi::StringId token = 0;
    std::optional<size_t> refused;
    if (efi::IsError(strings.NewString(&strings, handle, &token, languages[first].c_str(), nullptr, terminated.c_str(),
                                       nullptr))) {
      refused = first;
    } else {
      for (size_t i = 0; i < languages.size() && !refused; ++i) {
        if (i == first) continue;
        if (efi::IsError(strings.SetString(&strings, handle, token, languages[i].c_str(), terminated.c_str(), nullptr)))
          refused = i;
      }
      if (!refused) return token;
    }
    // The refusing language leads next; when it already has, the next one that has not.
    size_t next = *refused;
    for (size_t step = 0; step < languages.size() && led[next]; ++step) next = (next + 1) % languages.size();
    if (led[next]) return kNoStringToken;
    first = next;
  }
}

}  // namespace vorn::engine
