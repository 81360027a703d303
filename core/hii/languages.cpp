#include "core/hii/languages.h"

#include <algorithm>
#include <array>

#include "core/hii/hii_state.h"
#include "platform/services/variables.h"
#include "platform/uefi/protocols/misc.h"

namespace vorn::engine {
namespace {

constexpr char kListSeparator = ';';
constexpr size_t kMaxCandidates = 8;

Result<efi::HiiStringProtocol*> LibraryString() {
  return detail::LocateOnce(detail::Hii().libraryString, efi::kHiiStringProtocolGuid);
}

// A candidate ends at its first ';'.
std::string_view FirstOfList(std::string_view candidate) { return candidate.substr(0, candidate.find(kListSeparator)); }

enum class Match { None, Partial, Exact };

Match Compare(std::string_view entry, std::string_view candidate) {
  size_t agreed = 0;
  bool metDash = false;
  while (agreed < candidate.size() && agreed < entry.size() && entry[agreed] == candidate[agreed]) {
    if (candidate[agreed] == '-') metDash = true;
    ++agreed;
  }
  if (agreed == 0) return Match::None;
  if (agreed == candidate.size()) return Match::Exact;
  if (metDash || candidate[agreed] == '-') return Match::Partial;
  return Match::None;
}

std::optional<std::string_view> BestEntry(std::string_view supported, std::string_view candidate) {
  std::optional<std::string_view> remembered;
  size_t start = 0;
  while (start <= supported.size()) {
    const size_t end = std::min(supported.find(kListSeparator, start), supported.size());
    const std::string_view entry = supported.substr(start, end - start);
    const Match match = Compare(entry, candidate);
    if (match != Match::None) remembered = entry;
    if (match == Match::Exact) break;
    start = end + 1;
  }
  return remembered;
}

efi::Status ReadInBestLanguage(efi::HiiHandle handle, efi::StringId token, std::span<const std::string_view> preferred,
                               uintptr_t& size, efi::Char16* buffer) {
  auto strings = LibraryString();
  if (!strings) return status::kNotFound;
  const auto packageLanguages = HiiGetPackageLanguages(handle);
  if (!packageLanguages) return status::kNotFound;

  // The package's own list is the last candidate, so that its first language is the final fallback.
  std::array<std::string_view, kMaxCandidates> candidates{};
  size_t count = 0;
  for (std::string_view language : preferred.first(std::min(preferred.size(), kMaxCandidates - 1)))
    candidates[count++] = language;
  candidates[count++] = *packageLanguages;
  const auto language = GetBestSupportedLanguage(*packageLanguages, std::span(candidates.data(), count));
  if (!language) return status::kNotFound;

  efi::Status s = (*strings)->GetString(*strings, language->c_str(), handle, token, buffer, &size, nullptr);
  if (s == status::kInvalidLanguage) s = HiiGetStringFromLanguageList(*packageLanguages, handle, token, size, buffer);
  return s;
}

}  // namespace

std::string GetPlatformLanguage(bool refresh) {
  auto& state = detail::Hii();
  if (!state.platformLanguageRead || refresh) {
    state.platformLanguage.clear();
    auto value = fw::VariableReadAlloc(u"PlatformLang", efi::kGlobalVariableGuid);
    state.platformLanguage =
        value ? std::string(reinterpret_cast<const char*>(value->data.get())) : std::string(kFallbackLanguage);
    state.platformLanguageRead = true;
  }
  return state.platformLanguage;
}

std::optional<std::string> GetBestSupportedLanguage(std::string_view supported,
                                                    std::span<const std::string_view> candidates) {
  for (std::string_view candidate : candidates)
    if (auto entry = BestEntry(supported, FirstOfList(candidate))) return std::string(*entry);
  return std::nullopt;
}

std::optional<std::string> HiiGetPackageLanguages(efi::HiiHandle handle) {
  auto strings = LibraryString();
  if (!strings) return std::nullopt;
  uintptr_t size = 0;
  if ((*strings)->GetLanguages(*strings, handle, nullptr, &size) != status::kBufferTooSmall) return std::nullopt;
  auto buffer = fw::PoolNew<char>(size + 1);
  if (!buffer) return std::nullopt;
  if (efi::IsError((*strings)->GetLanguages(*strings, handle, buffer->get(), &size))) return std::nullopt;
  return std::string(buffer->get());
}

efi::Status HiiGetStringFromLanguageList(std::string_view languages, efi::HiiHandle handle, efi::StringId token,
                                         uintptr_t& size, efi::Char16* buffer) {
  auto strings = LibraryString();
  if (!strings) return strings.status();
  efi::Status s = status::kInvalidLanguage;
  size_t start = 0;
  while (start <= languages.size()) {
    const size_t end = std::min(languages.find(kListSeparator, start), languages.size());
    const std::string language(languages.substr(start, end - start));
    s = (*strings)->GetString(*strings, language.c_str(), handle, token, buffer, &size, nullptr);
    if (s != status::kInvalidLanguage || end == languages.size()) break;
    start = end + 1;
  }
  return s;
}

efi::Status HiiGetStringBest(efi::HiiHandle handle, efi::StringId token, uintptr_t& size, efi::Char16* buffer) {
  if (!LibraryString()) return status::kNotFound;
  const std::string platform = GetPlatformLanguage(true);
  const std::string_view preferred[] = {platform, kFallbackLanguage, kFallbackLanguage};
  return ReadInBestLanguage(handle, token, preferred, size, buffer);
}

efi::Status HiiGetStringInLanguage(efi::HiiHandle handle, efi::StringId token, std::string_view preferred,
                                   uintptr_t& size, efi::Char16* buffer) {
  if (!LibraryString()) return status::kNotFound;
  const std::string platform = GetPlatformLanguage(false);
  const std::string_view candidates[] = {preferred, platform, kFallbackLanguage, kFallbackLanguage};
  return ReadInBestLanguage(handle, token, candidates, size, buffer);
}

std::vector<std::string> HiiPackageLanguageList(efi::HiiHandle handle) {
  std::vector<std::string> languages;
  const auto list = HiiGetPackageLanguages(ResolveHiiHandle(handle));
  if (!list) return languages;
  size_t start = 0;
  while (start <= list->size()) {
    const size_t end = std::min(list->find(';', start), list->size());
    if (end > start) languages.push_back(list->substr(start, end - start));
    start = end + 1;
  }
  return languages;
}

}  // namespace vorn::engine
