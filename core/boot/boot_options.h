// The engine's copy of the firmware's boot options (Boot####) and driver options (Driver####):
// two tables of records loaded from the variables once per POST, the rebuild of "BootOrder" and
// "DriverOrder" that follows, the placeholder numbers that stand for "Disabled" slots in the cached
// orders, and the lookups the rest of the boot manager uses.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"
#include "platform/services/device_path.h"

namespace vorn::engine {

// One device of a BBS option's legacy group.
struct LegacyDeviceEntry {
  static constexpr size_t kNameLength = 50;  // characters, without the terminator
  uint16_t bbsIndex = 0;
  std::u16string name;
};

enum class OptionKind : uint8_t { Boot, Driver };

struct BootOptionRecord {
  uint16_t number = 0;
  uint32_t attributes = 0;  // bits other than active and hidden are kept and written back unchanged
  std::u16string description;
  std::vector<uint8_t> devicePath;  // the option's whole file path list
  std::vector<uint8_t> optionalData;
  // BBS options only: the group in the "LegacyDevOrder" value and its devices.
  uint16_t legacyGroupOffset = 0;
  uint16_t legacyDeviceCount = 0;
  std::vector<LegacyDeviceEntry> legacyDevices;

  bool IsActive() const;
  bool IsHidden() const;
  // A BBS option stands for a group of legacy devices of one BBS device type.
  bool IsBbs() const;
  // The first path of the list, checked when the record was made.
  fw::DevicePathView Path() const;
  const efi::DevicePathProtocol* PathPointer() const { return Path().get(); }
};

// Both tables, owned by the boot manager for the whole run.
struct BootOptionTables {
  std::vector<BootOptionRecord> boot;
  std::vector<BootOptionRecord> driver;
  uint16_t bootPlaceholder = kNoPlaceholder;
  uint16_t driverPlaceholder = kNoPlaceholder;
  // Options deleted in setup, in the order they went, with the place each left in its table; kept
  // until the deletion is saved or discarded.
  struct DeletedOption {
    OptionKind kind;
    size_t index;
    BootOptionRecord record;
  };
  std::vector<DeletedOption> deleted;

  static constexpr uint16_t kNoPlaceholder = 0xFFFF;

  // The BBS option whose group the legacy-device page shows; may be left pointing at a record of
  // tables loaded before, so it is checked against the boot table before use.
  const BootOptionRecord* selectedLegacyGroup = nullptr;

  std::vector<BootOptionRecord>& Table(OptionKind kind) { return kind == OptionKind::Boot ? boot : driver; }
  uint16_t Placeholder(OptionKind kind) const { return kind == OptionKind::Boot ? bootPlaceholder : driverPlaceholder; }
};

BootOptionTables& EngineBootOptions();

// One kind's records and placeholder, as the cached-order edits and the save see them.
struct OptionTable {
  std::vector<BootOptionRecord>& records;
  uint16_t placeholder;

  // The first record with that number, or null.
  BootOptionRecord* Find(uint16_t number) const;
  // Whether the record is one of this table's (the pointer may belong to no table at all).
  bool Contains(const BootOptionRecord* record) const;
};
OptionTable OptionTableOf(OptionKind kind);

// The value of "BootFlow" that asks for a fast boot.
inline constexpr uint32_t kBootFlowFastBoot = 7;

// Builds both tables and the key-option table, sets the placeholders and (except in fast boot)
// rebuilds "BootOrder" and "DriverOrder". Fails with the collation lookup's status when the
// firmware has no Unicode Collation protocol.
Result<void> BootOptionsLoad();

// The record's parts from the load option's bytes: fails when they are malformed.
Result<BootOptionRecord> BootOptionRecordFrom(uint16_t number, Bytes loadOption);

BootOptionRecord* BootOptionFind(uint16_t number);
BootOptionRecord* DriverOptionFind(uint16_t number);
BootOptionRecord* OptionFind(OptionKind kind, uint16_t number);

// The name a boot menu shows: a BBS option's group name, else the description.
std::u16string BootOptionDisplayName(const BootOptionRecord& option);

// One entry for every device of a BBS option and one for every other option, hidden ones too.
uint16_t BootNowEntryCount();

void BootOrderRebuild();
void DriverOrderRebuild();

// Moves the hidden options of the order behind the others, which keep their relative order.
void OrderMoveHiddenLast(OptionKind kind, std::span<uint16_t> order);

// "Boot####" or "Driver####" of a number.
std::u16string OptionVariableName(OptionKind kind, uint16_t number);

}  // namespace vorn::engine
