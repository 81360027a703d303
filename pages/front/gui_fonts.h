// The front end's three font files, looked for in every firmware volume at start-up; a label
// names the one it wants by file GUID (the first found serves the others).
#pragma once

#include <array>

#include "platform/uefi/base.h"

namespace vorn::pages {

inline constexpr efi::Guid kGuiFontA = {0x10131007, 0x9EDD, 0x469F, {0xA0, 0x7A, 0x6D, 0x87, 0x5C, 0x1F, 0xF8, 0x5F}};
inline constexpr efi::Guid kGuiFontB = {0x5C617E2E, 0xB148, 0x41C2, {0xA6, 0xBA, 0x88, 0x6B, 0xC6, 0xA0, 0x94, 0x20}};
inline constexpr efi::Guid kGuiFontC = {0xF1D5B606, 0xABF8, 0x4DD1, {0x93, 0xF3, 0x16, 0x5E, 0xFB, 0x07, 0xC8, 0xA1}};
inline constexpr std::array kGuiFontFiles = {kGuiFontA, kGuiFontB, kGuiFontC};

// Reads the fonts into the toolkit's font table (a missing one is left out); the bytes are kept
// until GuiFontsRelease.
void LoadGuiFonts();
void GuiFontsRelease();

}  // namespace vorn::pages
