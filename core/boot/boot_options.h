// The engine's copy of the firmware's boot options (Boot####) and driver options (Driver####): one
// record an option in two tables, loaded at POST and then read by the whole boot manager, and the
// two placeholder numbers that stand for a "Disabled" slot in the cached orders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorn::engine {

namespace load_option_attribute {
inline constexpr uint32_t kActive = 0x00000001;
inline constexpr uint32_t kHidden = 0x00000008;
}  // namespace load_option_attribute

// No option has this number until the tables are loaded; the loader lowers a placeholder below the
// numbers in use.
inline constexpr uint16_t kInitialPlaceholder = 0xFFFF;

// One legacy device of a BBS option's group, with the name the boot lists show.
struct LegacyDeviceEntry {
  uint16_t bbsIndex = 0;
  std::u16string name;
};

struct BootOptionRecord {
  uint16_t number = 0;
  uint32_t attributes = 0;  // load_option_attribute; the other bits are kept and written back
  std::u16string description;
  std::vector<uint8_t> devicePath;  // the option's whole file path list
  std::vector<uint8_t> optionalData;
  // BBS options only: the group's place in LegacyDevOrder and its devices.
  uint16_t legacyGroupOffset = 0;
  uint16_t legacyDeviceCount = 0;
  std::vector<LegacyDeviceEntry> legacyDevices;

  bool Active() const { return (attributes & load_option_attribute::kActive) != 0; }
  bool Hidden() const { return (attributes & load_option_attribute::kHidden) != 0; }
  // A BBS option stands for a group of legacy devices: its path starts with a BBS node.
  bool IsBbs() const;
};

enum class OptionKind : uint8_t { Boot, Driver };

struct OptionTable {
  std::vector<BootOptionRecord> records;
  uint16_t placeholder = kInitialPlaceholder;

  // The first record with that number, or null.
  BootOptionRecord* Find(uint16_t number);
  bool Contains(const BootOptionRecord* record) const;
};

struct BootOptionTables {
  OptionTable boot;
  OptionTable driver;
  // The BBS option whose group the legacy-device page shows; may be left pointing at a record of
  // tables loaded before, so it is checked against the boot table before use.
  const BootOptionRecord* selectedLegacyGroup = nullptr;

  OptionTable& Of(OptionKind kind) { return kind == OptionKind::Boot ? boot : driver; }
};

BootOptionTables& EngineBootOptions();

BootOptionRecord* BootOptionFind(uint16_t number);
BootOptionRecord* DriverOptionFind(uint16_t number);

}  // namespace vorn::engine
