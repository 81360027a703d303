// The engine's built-in colour set: the fifteen text attributes that the colour-scheme hook's
// default handler hands out. The text browser may rewrite entries while it builds a frame and put
// them back afterwards, so the set is state, not a constant.
#pragma once

#include <array>
#include <cstdint>

#include "core/hooks/hook_table.h"

namespace vorn::engine {

using ColorSet = std::array<uint8_t, kColorEntries>;

// The values the set starts with, entry 1 first.
inline constexpr ColorSet kDefaultColors = {0x70, 0x08, 0x70, 0x01, 0x70, 0x0F, 0x70, 0x01,
                                            0x70, 0x0F, 0x01, 0x10, 0x0F, 0x0F, 0x10};

// The set in force; entry n is element n - 1.
ColorSet& EngineColors();

// HOOK_COLOR_SCHEME's handler: writes the set's byte behind every pointer the caller gave; 0.
uint64_t ColorSchemeDefaults(const ColorSchemeRequest& colors);

}  // namespace vorn::engine
