// The setup variables whose index in the setup data's variable list has a fixed meaning. The
// engine addresses setup variables by index; the setup data places these records at these indexes
// and fills the indexes below kFixedSetupVariables that have no meaning yet.
#pragma once

#include <cstdint>

namespace vorn::engine {

enum class SetupVariable : uint32_t {
  Setup = 0,  // the board's main setup variable
  PlatformLanguage = 1,
  BootTimeout = 2,  // u16 seconds
  UserDefaults = 3,
  EntryList = 4,    // {u16 count, entries} of a special list
  EngineSetup = 5,  // the engine's own: passwords and the quiet-boot mode
  DriveSecurity = 6,
  BootOrder = 7,
  LegacyDeviceOrder = 8,
  BootOptionDelete = 9,
  BootOptionCount = 11,
  BootNowCount = 12,
  LegacyGroupDeviceCount = 15,
  DynamicPageCount = 18,
  DriverOptionCount = 22,
  DriverOrder = 23,
  DriverOptionDelete = 25,
};

constexpr uint32_t Index(SetupVariable variable) { return static_cast<uint32_t>(variable); }

// Variables the engine keeps for itself (counts, selections, lists). Setting them is not an edit
// of the user's: it marks nothing as changed and runs no after-set hook.
constexpr bool IsEngineInternal(uint32_t index) {
  return index == 4 || (index >= 9 && index <= 15) || (index >= 17 && index <= 20) || index == 22 ||
         (index >= 24 && index <= 30);
}

// Other drivers' variable stores are appended above this many records.
inline constexpr uint32_t kFixedSetupVariables = 55;

}  // namespace vorn::engine
