#include "core/boot/boot_options.h"

#include <functional>

#include "platform/uefi/protocols/device_path.h"

namespace vorn::engine {
namespace {

// The BBS device path node; the type is compared without its bit 7.
constexpr uint8_t kBbsNodeType = 0x05;
constexpr uint8_t kBbsNodeSubType = 0x01;
constexpr uint8_t kNodeTypeMask = 0x7F;

}  // namespace

bool BootOptionRecord::IsBbs() const {
  return devicePath.size() >= sizeof(efi::DevicePathProtocol) && (devicePath[0] & kNodeTypeMask) == kBbsNodeType &&
         devicePath[1] == kBbsNodeSubType;
}

BootOptionRecord* OptionTable::Find(uint16_t number) {
  for (BootOptionRecord& record : records)
    if (record.number == number) return &record;
  return nullptr;
}

bool OptionTable::Contains(const BootOptionRecord* record) const {
  // Ordered through std::less: the pointer may belong to no table at all.
  const std::less<const BootOptionRecord*> before;
  return record != nullptr && !records.empty() && !before(record, records.data()) &&
         before(record, records.data() + records.size());
}

BootOptionTables& EngineBootOptions() {
  static BootOptionTables tables;
  return tables;
}

BootOptionRecord* BootOptionFind(uint16_t number) { return EngineBootOptions().boot.Find(number); }
BootOptionRecord* DriverOptionFind(uint16_t number) { return EngineBootOptions().driver.Find(number); }

}  // namespace vorn::engine
