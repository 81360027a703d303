// The board's IPv4 path over PPPoE: while the setup driver publishes an open session, the network
// devices' frame interface carries the firmware stack's IPv4 inside it and answers the stack's ARP
// questions locally; everything else, the driver's own PPPoE frames included, passes unchanged.
// It wraps the devices for as long as the object lives.
#pragma once

#include <array>
#include <vector>

#include "board/pppoe_frames.h"
#include "platform/base/result.h"
#include "platform/uefi/protocols/simple_network.h"

namespace vorn::board {

class PppoeShim {
 public:
  PppoeShim() = default;
  ~PppoeShim() { Uninstall(); }
  PppoeShim(const PppoeShim&) = delete;
  PppoeShim& operator=(const PppoeShim&) = delete;

  // Wraps every network device there is now; EFI_NOT_FOUND without one. One shim at a time.
  Result<void> Install();
  void Uninstall();

 private:
  // A frame sent in a session frame's place, until the device gives its buffer back.
  struct TransmitSlot {
    std::array<uint8_t, kLargestSessionFrame> frame{};
    void* callerBuffer = nullptr;
    bool busy = false;
  };
  struct LocalFrame {
    std::array<uint8_t, kEthernetHeaderSize + 46> bytes{};
    size_t size = 0;
  };
  static constexpr size_t kTransmitSlots = 8;
  static constexpr size_t kLocalFrames = 4;
  static constexpr size_t kReturnedBuffers = 16;

  // One wrapped device: its own operations and the frames in flight.
  struct Device {
    efi::SimpleNetworkProtocol* snp = nullptr;
    decltype(efi::SimpleNetworkProtocol::GetStatus) getStatus = nullptr;
    decltype(efi::SimpleNetworkProtocol::Transmit) transmit = nullptr;
    decltype(efi::SimpleNetworkProtocol::Receive) receive = nullptr;
    std::array<TransmitSlot, kTransmitSlots> slots{};
    std::array<LocalFrame, kLocalFrames> local{};  // ARP answers waiting to be received, in order
    size_t localCount = 0;
    std::array<void*, kReturnedBuffers> returned{};  // buffers to give back through GetStatus
    size_t returnedCount = 0;
  };

  static Device* DeviceOf(efi::SimpleNetworkProtocol* snp);
  static std::optional<SessionLink> OpenSession();
  static efi::Status EFIAPI GetStatus(efi::SimpleNetworkProtocol* self, uint32_t* interruptStatus, void** txBuffer);
  static efi::Status EFIAPI Transmit(efi::SimpleNetworkProtocol* self, uintptr_t headerSize, uintptr_t bufferSize,
                                     void* buffer, efi::MacAddress* source, efi::MacAddress* destination,
                                     uint16_t* protocol);
  static efi::Status EFIAPI Receive(efi::SimpleNetworkProtocol* self, uintptr_t* headerSize, uintptr_t* bufferSize,
                                    void* buffer, efi::MacAddress* source, efi::MacAddress* destination,
                                    uint16_t* protocol);
  static efi::Status TransmitInSession(Device& device, const SessionLink& link, MutableBytes frame, void* buffer);
  static bool ReceiveLocal(Device& device, uintptr_t* headerSize, uintptr_t* bufferSize, void* buffer,
                           efi::MacAddress* source, efi::MacAddress* destination, uint16_t* protocol,
                           efi::Status& status);
  static void GiveBack(Device& device, void* buffer);

  std::vector<Device> devices_;
};

}  // namespace vorn::board
