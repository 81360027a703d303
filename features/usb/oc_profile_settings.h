// The readable list of the current settings that Ctrl+F2 on the profile page writes beside the
// profiles: a UTF-16 text with a time stamp and one "prompt [value]" line for each question of
// the board's own forms, as the user would read it on the pages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorn::features {

// One line a listed question, in page order; a question on two pages is listed twice.
std::vector<std::u16string> OcProfileSettingLines();
// The file: a byte-order mark, the time stamp, then the lines, each ended by CR LF (no zero after
// the last). Empty when no question is listed.
std::vector<uint8_t> OcProfileSettingsText();

}  // namespace vorn::features
