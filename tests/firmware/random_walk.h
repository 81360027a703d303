// What the random walks over setup share: the key a walk presses and the groups of keys its tables
// are joined from (vorn::Join); the event count and seed come from the environment
// (VORN_WALK_EVENTS, VORN_WALK_SEED).
#pragma once

#include <array>
#include <cstdint>

#include "platform/base/join.h"
#include "platform/uefi/protocols/console.h"
#include "tests/firmware/environment.h"

namespace vorn::testfw {

struct WalkKey {
  uint16_t scanCode;
  char16_t character;
};

inline constexpr std::array<WalkKey, 4> kArrowKeys = {
    {{efi::scan::kUp, 0}, {efi::scan::kDown, 0}, {efi::scan::kLeft, 0}, {efi::scan::kRight, 0}}};
inline constexpr std::array<WalkKey, 4> kPageKeys = {
    {{efi::scan::kPageUp, 0}, {efi::scan::kPageDown, 0}, {efi::scan::kHome, 0}, {efi::scan::kEnd, 0}}};
// Keys that change a value or move along a row: Tab, plus, minus, space and a digit.
inline constexpr std::array<WalkKey, 5> kValueKeys = {{{0, u'\t'}, {0, u'+'}, {0, u'-'}, {0, u' '}, {0, u'5'}}};
inline constexpr std::array<WalkKey, 12> kFunctionKeys = {{
    {efi::scan::kF1, 0},
    {efi::scan::kF2, 0},
    {efi::scan::kF3, 0},
    {efi::scan::kF4, 0},
    {efi::scan::kF5, 0},
    {efi::scan::kF6, 0},
    {efi::scan::kF7, 0},
    {efi::scan::kF8, 0},
    {efi::scan::kF9, 0},
    {efi::scan::kF10, 0},
    {efi::scan::kF11, 0},
    {efi::scan::kF12, 0},
}};

}  // namespace vorn::testfw
