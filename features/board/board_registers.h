// The board's processor and chipset registers as the board screens reach them: configuration
// space through ECAM and the processor's system-management-network (SMN) window in the host
// bridge. On the reference board the board application simulates this address range.
#pragma once

#include <cstdint>

#include "platform/hw/hardware.h"

namespace vorn::features::board_registers {

inline constexpr uint64_t kEcamBase = 0xF8000000;

inline constexpr hw::PciAddress kHostBridge{0, 0, 0};
inline constexpr uint16_t kSmnIndex = 0xB8;
inline constexpr uint16_t kSmnData = 0xBC;
// The family-15h memory controller's functions: F1 (address map) and F2 (DRAM controller).
inline constexpr hw::PciAddress kAddressMap{0, 0x18, 1};
inline constexpr hw::PciAddress kDramController{0, 0x18, 2};

inline uint32_t Read32(hw::PciAddress function, uint16_t offset) { return hw::PciRead32(kEcamBase, function, offset); }
inline void Write32(hw::PciAddress function, uint16_t offset, uint32_t value) {
  hw::PciWrite32(kEcamBase, function, offset, value);
}
// A byte of configuration space, from the dword around it.
inline uint8_t Read8(hw::PciAddress function, uint16_t offset) {
  constexpr uint16_t kDwordMask = 3;
  return uint8_t(Read32(function, uint16_t(offset & ~kDwordMask)) >> (8 * (offset & kDwordMask)));
}
inline uint32_t SmnRead(uint32_t address) {
  Write32(kHostBridge, kSmnIndex, address);
  return Read32(kHostBridge, kSmnData);
}

}  // namespace vorn::features::board_registers
