// What happens once when setup is entered: the setup-enter signal that other drivers wait for, the
// setup-entry hook and the front end's video mode; and the engine's version and title lines,
// written with the firmware's version and build year in every language of its package.
#pragma once

#include <cstdint>

namespace vorn::engine {

// The firmware version the version line shows (2.17.1246) and the build year (BCD, so that a
// hexadecimal placeholder prints it as written).
struct FirmwareVersion {
  uint32_t major = 2;
  uint32_t minor = 0x17;
  uint32_t build = 0x1246;
};
inline constexpr FirmwareVersion kFirmwareVersion{};
inline constexpr char kBuildYear[] = "2018";
uint16_t BuildYearBcd();

// Runs once per boot; later calls do nothing.
void SetupEnterNotify();

// Formats the version line and the setup title line in each language of the engine's package,
// stopping at the first language that lacks one.
void VersionStringsFormat();

// Hands the boot manager the setup-enter signal and the text layout choice, which it runs before
// its boot menu and after a boot from setup returns.
void SetupEnterBootLink();

}  // namespace vorn::engine
