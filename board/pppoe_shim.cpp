#include "board/pppoe_shim.h"

#include <algorithm>
#include <cstring>

#include "platform/services/firmware.h"

namespace vorn::board {
namespace {

PppoeShim* activeShim = nullptr;

void PutMac(efi::MacAddress* to, const uint8_t* from) {
  if (to == nullptr) return;
  *to = {};
  std::memcpy(to, from, 6);
}

}  // namespace

Result<void> PppoeShim::Install() {
  if (activeShim != nullptr) return Fail(status::kAlreadyStarted);
  auto handles = TRY(fw::LocateHandles(efi::kSimpleNetworkProtocolGuid));
  // No device may call in while the table is being built.
  fw::TplGuard quiet(efi::tpl::kNotify);
  devices_.reserve(handles.size());
  for (efi::Handle handle : handles) {
    auto snp = fw::HandleProtocol<efi::SimpleNetworkProtocol>(handle, efi::kSimpleNetworkProtocolGuid);
    if (!snp) continue;
    Device& device = devices_.emplace_back();
    device.snp = *snp;
    device.getStatus = std::exchange((*snp)->GetStatus, GetStatus);
    device.transmit = std::exchange((*snp)->Transmit, Transmit);
    device.receive = std::exchange((*snp)->Receive, Receive);
  }
  if (devices_.empty()) return Fail(status::kNotFound);
  activeShim = this;
  return Ok();
}

void PppoeShim::Uninstall() {
  if (activeShim != this) return;
  fw::TplGuard quiet(efi::tpl::kNotify);
  for (Device& device : devices_) {
    device.snp->GetStatus = device.getStatus;
    device.snp->Transmit = device.transmit;
    device.snp->Receive = device.receive;
  }
  devices_.clear();
  activeShim = nullptr;
}

PppoeShim::Device* PppoeShim::DeviceOf(efi::SimpleNetworkProtocol* snp) {
  if (activeShim == nullptr) return nullptr;
  auto& devices = activeShim->devices_;
  auto found = std::find_if(devices.begin(), devices.end(), [&](const Device& d) { return d.snp == snp; });
  return found == devices.end() ? nullptr : &*found;
}

std::optional<SessionLink> PppoeShim::OpenSession() {
  auto record = fw::LocateProtocol<efi::VornPppoeData>(efi::kVornPppoeDataGuid);
  if (!record) return std::nullopt;
  return SessionOf(**record);
}

void PppoeShim::GiveBack(Device& device, void* buffer) {
  // A full list loses the oldest: the stack then sees one transmit that never completed.
  if (device.returnedCount == device.returned.size()) {
    std::move(device.returned.begin() + 1, device.returned.end(), device.returned.begin());
    --device.returnedCount;
  }
  device.returned[device.returnedCount++] = buffer;
}

efi::Status EFIAPI PppoeShim::GetStatus(efi::SimpleNetworkProtocol* self, uint32_t* interruptStatus, void** txBuffer) {
  Device* device = DeviceOf(self);
  if (device == nullptr) return efi::status::kDeviceError;
  void* recycled = nullptr;
  const efi::Status status = device->getStatus(self, interruptStatus, &recycled);
  if (efi::IsError(status)) return status;
  if (recycled != nullptr) {
    auto slot = std::find_if(device->slots.begin(), device->slots.end(),
                             [&](const TransmitSlot& s) { return s.busy && s.frame.data() == recycled; });
    if (slot != device->slots.end()) {
      slot->busy = false;
      recycled = slot->callerBuffer;
    }
    GiveBack(*device, recycled);
  }
  if (txBuffer != nullptr) {
    *txBuffer = nullptr;
    if (device->returnedCount > 0) {
      *txBuffer = device->returned[0];
      std::move(device->returned.begin() + 1, device->returned.begin() + device->returnedCount,
                device->returned.begin());
      --device->returnedCount;
    }
  }
  return status;
}

efi::Status EFIAPI PppoeShim::Transmit(efi::SimpleNetworkProtocol* self, uintptr_t headerSize, uintptr_t bufferSize,
                                       void* buffer, efi::MacAddress* source, efi::MacAddress* destination,
                                       uint16_t* protocol) {
  Device* device = DeviceOf(self);
  if (device == nullptr) return efi::status::kDeviceError;
  const auto link = OpenSession();
  if (!link || buffer == nullptr || bufferSize < kEthernetHeaderSize)
    return device->transmit(self, headerSize, bufferSize, buffer, source, destination, protocol);
  auto* frame = static_cast<uint8_t*>(buffer);
  if (headerSize != 0) {
    // The device would write this header; the frame has to be whole to be translated.
    if (headerSize != kEthernetHeaderSize || destination == nullptr || protocol == nullptr)
      return efi::status::kInvalidParameter;
    std::memcpy(frame, destination, 6);
    std::memcpy(frame + 6, source != nullptr ? static_cast<const void*>(source) : &self->mode->currentAddress, 6);
    frame[12] = uint8_t(*protocol >> 8);
    frame[13] = uint8_t(*protocol);
  }
  const auto type = EtherTypeOf(Bytes(frame, bufferSize));
  if (type != ether_type::kIpv4 && type != ether_type::kArp)  // NOLINT(misc-redundant-expression): two types
    return device->transmit(self, 0, bufferSize, buffer, nullptr, nullptr, nullptr);
  return TransmitInSession(*device, *link, MutableBytes(frame, bufferSize), buffer);
}

efi::Status PppoeShim::TransmitInSession(Device& device, const SessionLink& link, MutableBytes frame, void* buffer) {
  if (EtherTypeOf(frame) == ether_type::kArp) {
    if (device.localCount < device.local.size()) {
      LocalFrame& answer = device.local[device.localCount];
      if (const auto size = AnswerArp(frame, link, answer.bytes)) {
        answer.size = *size;
        ++device.localCount;
      }
    }
    // Nothing goes on the wire: the buffer is done with at once.
    GiveBack(device, buffer);
    return efi::status::kSuccess;
  }
  auto slot = std::find_if(device.slots.begin(), device.slots.end(), [](const TransmitSlot& s) { return !s.busy; });
  if (slot == device.slots.end()) return efi::status::kNotReady;
  const auto size = WrapIpv4(frame, link, slot->frame);
  if (!size) {
    // Too large for the session, or not IPv4 at all: lost, as on a real link.
    GiveBack(device, buffer);
    return efi::status::kSuccess;
  }
  const efi::Status sent = device.transmit(device.snp, 0, *size, slot->frame.data(), nullptr, nullptr, nullptr);
  if (!efi::IsError(sent)) {
    slot->busy = true;
    slot->callerBuffer = buffer;
  }
  return sent;
}

bool PppoeShim::ReceiveLocal(Device& device, uintptr_t* headerSize, uintptr_t* bufferSize, void* buffer,
                             efi::MacAddress* source, efi::MacAddress* destination, uint16_t* protocol,
                             efi::Status& status) {
  if (device.localCount == 0) return false;
  const LocalFrame& answer = device.local[0];
  if (*bufferSize < answer.size) {
    *bufferSize = answer.size;
    status = efi::status::kBufferTooSmall;
    return true;
  }
  std::memcpy(buffer, answer.bytes.data(), answer.size);
  *bufferSize = answer.size;
  if (headerSize != nullptr) *headerSize = kEthernetHeaderSize;
  PutMac(source, answer.bytes.data() + 6);
  PutMac(destination, answer.bytes.data());
  if (protocol != nullptr) *protocol = ether_type::kArp;
  std::move(device.local.begin() + 1, device.local.begin() + device.localCount, device.local.begin());
  --device.localCount;
  status = efi::status::kSuccess;
  return true;
}

efi::Status EFIAPI PppoeShim::Receive(efi::SimpleNetworkProtocol* self, uintptr_t* headerSize, uintptr_t* bufferSize,
                                      void* buffer, efi::MacAddress* source, efi::MacAddress* destination,
                                      uint16_t* protocol) {
  Device* device = DeviceOf(self);
  if (device == nullptr) return efi::status::kDeviceError;
  if (bufferSize == nullptr || buffer == nullptr) return efi::status::kInvalidParameter;
  efi::Status status = efi::status::kSuccess;
  if (ReceiveLocal(*device, headerSize, bufferSize, buffer, source, destination, protocol, status)) return status;
  status = device->receive(self, headerSize, bufferSize, buffer, source, destination, protocol);
  if (status != efi::status::kSuccess) return status;
  const auto link = OpenSession();
  if (!link) return status;
  const auto size = UnwrapIpv4(MutableBytes(static_cast<uint8_t*>(buffer), *bufferSize), *link);
  if (!size) return status;
  *bufferSize = *size;
  PutMac(source, link->server.data());
  PutMac(destination, link->own.data());
  if (protocol != nullptr) *protocol = ether_type::kIpv4;
  return status;
}

}  // namespace vorn::board
