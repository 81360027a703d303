// Writes HII string packages: one a language, its strings under fixed tokens, skip blocks over the
// tokens a language leaves unused.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/uefi/protocols/hii.h"

namespace vorn::board {

struct TokenText {
  efi::StringId token;
  std::u16string_view text;
};

// `texts` in any order; of a token given twice the first text stands. `languageName` is the token of the text that
// names the language.
std::vector<uint8_t> StringPackage(std::string_view language, efi::StringId languageName,
                                   std::span<const TokenText> texts);

}  // namespace vorn::board
