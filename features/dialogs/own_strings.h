// Run-time texts of the dialogs in the driver's own string package: a text set under a token in
// every language of the package (a new string when the token is 0), and a text read back.
#pragma once

#include <string>
#include <string_view>

#include "platform/uefi/protocols/hii.h"

namespace vorn::features {

// Sets the text under `token` in every language of the driver's package, adding a string when
// the token is 0 (or names no string); the token the text stands under, 0 when it could not be
// stored. A string that already reads so is not written again.
efi::StringId OwnStringSet(efi::StringId token, std::u16string_view text);
// The string of the driver's package in the current language; empty when there is none.
std::u16string OwnString(efi::StringId token);

}  // namespace vorn::features
