// Languages of string packages: the platform language with its "en-US" fallback, the choice of a
// package language for a wanted one, and string reads that try the preferred languages in turn.
// Language codes are ASCII, lists are ';'-separated, as the HII String protocol speaks them.
#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/uefi/protocols/hii.h"

namespace vorn::engine {

inline constexpr std::string_view kFallbackLanguage = "en-US";

// The "PlatformLang" variable, read again when `refresh` is set or nothing was read yet;
// "en-US" when it cannot be read.
std::string GetPlatformLanguage(bool refresh);

// The entry of `supported` that the first matching candidate picks: an entry matches a candidate
// when they agree from the first character until the candidate ends or, past at least one agreeing
// character, the candidate reaches a '-'. An exact match wins over partial ones; among partial
// matches the last is kept. A candidate ends at its first ';', so a whole list may be a candidate
// (its first language). Nothing when no candidate matches.
std::optional<std::string> GetBestSupportedLanguage(std::string_view supported,
                                                    std::span<const std::string_view> candidates);
inline std::optional<std::string> GetBestSupportedLanguage(std::string_view supported,
                                                           std::initializer_list<std::string_view> candidates) {
  return GetBestSupportedLanguage(supported, std::span(candidates.begin(), candidates.size()));
}

// The package's languages, ';'-separated.
std::optional<std::string> HiiGetPackageLanguages(efi::HiiHandle handle);
// The same languages one by one (none when the package cannot say); the engine's package may be
// named by EnginePackage().
std::vector<std::string> HiiPackageLanguageList(efi::HiiHandle handle);

// GetString in each language of the list in turn while the answer is EFI_INVALID_LANGUAGE; the
// last answer. `size` is in bytes, in and out, as GetString's.
efi::Status HiiGetStringFromLanguageList(std::string_view languages, efi::HiiHandle handle, efi::StringId token,
                                         uintptr_t& size, efi::Char16* buffer);

// The string in the platform language (read again), else "en-US", else the package's first
// language, else any language of the package.
efi::Status HiiGetStringBest(efi::HiiHandle handle, efi::StringId token, uintptr_t& size, efi::Char16* buffer);

// As HiiGetStringBest with `preferred` tried first, and the platform language as first read.
efi::Status HiiGetStringInLanguage(efi::HiiHandle handle, efi::StringId token, std::string_view preferred,
                                   uintptr_t& size, efi::Char16* buffer);

}  // namespace vorn::engine
