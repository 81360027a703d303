// PCI I/O: a PCI function as its bus driver publishes it. The engine reads configuration space
// through it and asks where the function sits; only those members are typed.
#pragma once

#include "platform/uefi/base.h"

namespace efi {

inline constexpr Guid kPciIoProtocolGuid = {
    0x4CF5B200, 0x68B8, 0x4CA5, {0x9E, 0xEC, 0xB2, 0x3E, 0x3F, 0x50, 0x02, 0x9A}};

enum class PciIoWidth : uint32_t { Uint8 = 0, Uint16 = 1, Uint32 = 2, Uint64 = 3 };

struct PciIoProtocol;
struct PciIoConfigAccess {
  Status EFIAPI (*Read)(PciIoProtocol* self, PciIoWidth width, uint32_t offset, uintptr_t count, void* buffer);
  Status EFIAPI (*Write)(PciIoProtocol* self, PciIoWidth width, uint32_t offset, uintptr_t count, void* buffer);
};

struct PciIoProtocol {
  void* pollMem;
  void* pollIo;
  void* mem[2];
  void* io[2];
  PciIoConfigAccess pci;
  void* copyMem;
  void* map;
  void* unmap;
  void* allocateBuffer;
  void* freeBuffer;
  void* flush;
  Status EFIAPI (*GetLocation)(PciIoProtocol* self, uintptr_t* segment, uintptr_t* bus, uintptr_t* device,
                               uintptr_t* function);
  void* attributes;
  void* getBarAttributes;
  void* setBarAttributes;
  uint64_t romSize;
  void* romImage;
};
static_assert(offsetof(PciIoProtocol, pci) == 48);
static_assert(offsetof(PciIoProtocol, GetLocation) == 112);

// Configuration space offsets the engine reads.
namespace pci_config {
inline constexpr uint32_t kVendorDevice = 0x00;  // u32: vendor in the low half, device in the high
inline constexpr uint32_t kClassCode = 0x08;     // u32: revision, programming interface, sub-class, class
}  // namespace pci_config

}  // namespace efi
