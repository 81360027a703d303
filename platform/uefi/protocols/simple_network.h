// The simple network protocol: a network device's frame-level interface, which the firmware's
// managed network layer drives. The board wraps it to carry IPv4 inside a PPPoE session.
#pragma once

#include "platform/uefi/protocols/network.h"

namespace efi {

inline constexpr Guid kSimpleNetworkProtocolGuid = {
    0xA19832B9, 0xAC25, 0x11D3, {0x9A, 0x2D, 0x00, 0x90, 0x27, 0x3F, 0xC1, 0x4D}};

struct SimpleNetworkProtocol {
  using Unused = Status EFIAPI (*)(SimpleNetworkProtocol* self);
  uint64_t revision;
  Unused start;
  Unused stop;
  Status EFIAPI (*Initialize)(SimpleNetworkProtocol* self, uintptr_t extraRxBufferSize, uintptr_t extraTxBufferSize);
  Status EFIAPI (*Reset)(SimpleNetworkProtocol* self, Boolean extendedVerification);
  Unused shutdown;
  void* receiveFilters;
  void* stationAddress;
  void* statistics;
  void* mCastIpToMac;
  void* nvData;
  Status EFIAPI (*GetStatus)(SimpleNetworkProtocol* self, uint32_t* interruptStatus, void** txBuffer);
  // A non-zero header size asks the device to fill the media header from the last three arguments.
  Status EFIAPI (*Transmit)(SimpleNetworkProtocol* self, uintptr_t headerSize, uintptr_t bufferSize, void* buffer,
                            MacAddress* sourceAddress, MacAddress* destinationAddress, uint16_t* protocol);
  Status EFIAPI (*Receive)(SimpleNetworkProtocol* self, uintptr_t* headerSize, uintptr_t* bufferSize, void* buffer,
                           MacAddress* sourceAddress, MacAddress* destinationAddress, uint16_t* protocol);
  Event waitForPacket;
  SimpleNetworkMode* mode;
};
static_assert(offsetof(SimpleNetworkProtocol, GetStatus) == 88);
static_assert(offsetof(SimpleNetworkProtocol, mode) == 120);

}  // namespace efi
