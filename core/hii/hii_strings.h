// Strings of HII packages as the engine reads and writes them: by token, in the language asked
// for or the platform's, with the engine's fallback chain; and strings set or added in one or in
// every language of a package.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/hii/hii_protocols.h"

namespace vorn::engine {

// The token that stands for "no string": a failed set or add, a title that is not there.
inline constexpr efi::StringId kNoStringToken = 0xFFFF;

// A copy of the string `token` of the package (EnginePackage() for the engine's own) in
// `language`, else in the platform language as first read, else through the package's best
// language, "DEFAULT_LANGUAGE_CODE" and then "en-US". Nothing when it cannot be read; an empty text
// when the firmware confirms the string exists in no language.
std::optional<std::u16string> HiiStringGet(efi::HiiHandle handle, efi::StringId token,
                                           std::optional<std::u16string_view> language = std::nullopt);

// The string `token` read through HiiGetStringBest into a caller's buffer (its size in bytes in
// and out, as the HII String protocol's).
efi::Status HiiGetStringToBuffer(efi::HiiHandle handle, efi::StringId token, uintptr_t& size, efi::Char16* buffer);

// Sets string `token`, or adds a new one when the token is 0, in the package language that best
// matches `language`. The token set or added, or kNoStringToken.
efi::StringId HiiSetOrAddString(efi::HiiHandle handle, efi::StringId token, std::u16string_view language,
                                std::u16string_view text);

// Adds the text under one new token in every one of `languages` (ASCII codes, the first one
// first). When a language refuses, everything starts again under a new token with that language
// first; kNoStringToken when every attempt fails.
efi::StringId HiiAddStringAllLanguages(efi::HiiHandle handle, std::u16string_view text,
                                       std::span<const std::string> languages);

}  // namespace vorn::engine
