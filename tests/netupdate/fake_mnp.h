// A network device with a Managed Network service binding whose frames go to a scripted PPPoE
// concentrator, for host tests of the PPPoE client on the firmware's interfaces.
#pragma once

#include <deque>
#include <memory>

#include "platform/services/firmware.h"
#include "tests/firmware/machine.h"
#include "tests/netupdate/fake_concentrator.h"

namespace vorn::ppp::testing {

class FakeMnpDevice {
 public:
  // On a handle of its own, or beside the other service bindings of `device`.
  FakeMnpDevice(testfw::Machine& machine, FakeConcentrator& peer, efi::Handle device = nullptr)
      : machine_(machine), peer_(peer), device_(device) {
    binding_.device = this;
    machine_.Install(&device_, efi::kManagedNetworkServiceBindingProtocolGuid, &binding_.face);
  }
  ~FakeMnpDevice() { machine_.Uninstall(device_, efi::kManagedNetworkServiceBindingProtocolGuid, &binding_.face); }

  efi::Handle Device() const { return device_; }
  int liveChildren = 0;
  int recycled = 0;

 private:
  struct Child {
    efi::ManagedNetworkProtocol face{ModeData, Configure, nullptr, nullptr, Transmit, Receive, Cancel, Poll};
    FakeMnpDevice* device = nullptr;
    efi::Handle handle = nullptr;
    efi::ManagedNetworkCompletionToken* pending = nullptr;
    std::deque<Frame> inbox;
    Frame current;
    efi::ManagedNetworkReceiveData rx{};
  };
  struct Binding {
    efi::ServiceBindingProtocol face{Create, Destroy};
    FakeMnpDevice* device = nullptr;
  };

  static Child* Of(efi::ManagedNetworkProtocol* self) { return reinterpret_cast<Child*>(self); }

  static efi::Status EFIAPI Create(efi::ServiceBindingProtocol* self, efi::Handle* handle) {
    auto* device = reinterpret_cast<Binding*>(self)->device;
    device->child_ = std::make_unique<Child>();
    device->child_->device = device;
    device->machine_.Install(&device->child_->handle, efi::kManagedNetworkProtocolGuid, &device->child_->face);
    *handle = device->child_->handle;
    ++device->liveChildren;
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI Destroy(efi::ServiceBindingProtocol* self, efi::Handle handle) {
    auto* device = reinterpret_cast<Binding*>(self)->device;
    if (!device->child_ || device->child_->handle != handle) return efi::status::kInvalidParameter;
    device->machine_.Uninstall(handle, efi::kManagedNetworkProtocolGuid, &device->child_->face);
    device->child_.reset();
    --device->liveChildren;
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI ModeData(efi::ManagedNetworkProtocol*, efi::ManagedNetworkConfigData*,
                                     efi::SimpleNetworkMode* mode) {
    *mode = {};
    mode->mediaHeaderSize = 14;
    std::copy(kClientMac.begin(), kClientMac.end(), mode->currentAddress.addr);
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI Configure(efi::ManagedNetworkProtocol* self, const efi::ManagedNetworkConfigData* config) {
    if (config == nullptr && Of(self)->pending != nullptr) {
      Of(self)->pending->status = efi::status::kAborted;
      fw::Boot().SignalEvent(Of(self)->pending->event);
      Of(self)->pending = nullptr;
    }
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI Transmit(efi::ManagedNetworkProtocol* self, efi::ManagedNetworkCompletionToken* token) {
    const auto& fragment = token->packet.txData->fragmentTable[0];
    const Bytes frame(static_cast<const uint8_t*>(fragment.fragmentBuffer), fragment.fragmentLength);
    for (Frame& reply : Of(self)->device->peer_.Answer(frame)) Of(self)->inbox.push_back(std::move(reply));
    token->status = efi::status::kSuccess;
    fw::Boot().SignalEvent(token->event);
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI Receive(efi::ManagedNetworkProtocol* self, efi::ManagedNetworkCompletionToken* token) {
    if (Of(self)->pending != nullptr) return efi::status::kAccessDenied;
    Of(self)->pending = token;
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI Cancel(efi::ManagedNetworkProtocol* self, efi::ManagedNetworkCompletionToken* token) {
    if (Of(self)->pending == nullptr || (token != nullptr && token != Of(self)->pending)) return efi::status::kNotFound;
    Of(self)->pending->status = efi::status::kAborted;
    fw::Boot().SignalEvent(Of(self)->pending->event);
    Of(self)->pending = nullptr;
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI Poll(efi::ManagedNetworkProtocol* self) {
    Child& child = *Of(self);
    if (child.pending == nullptr || child.inbox.empty()) return efi::status::kSuccess;
    child.current = std::move(child.inbox.front());
    child.inbox.pop_front();
    child.rx = {};
    child.rx.recycleEvent = child.device->recycle_.get();
    child.rx.headerLength = 14;
    child.rx.addressLength = 6;
    child.rx.packetLength = uint32_t(child.current.size());
    child.rx.dataLength = uint32_t(child.current.size() - 14);
    child.rx.protocolType = ReadNet16(Bytes(child.current).subspan(12));
    child.rx.destinationAddress = child.current.data();
    child.rx.sourceAddress = child.current.data() + 6;
    child.rx.mediaHeader = child.current.data();
    child.rx.packetData = child.current.data() + 14;
    auto* token = std::exchange(child.pending, nullptr);
    token->packet.rxData = &child.rx;
    token->status = efi::status::kSuccess;
    fw::Boot().SignalEvent(token->event);
    return efi::status::kSuccess;
  }
  static void EFIAPI CountRecycle(efi::Event, void* counter) { ++*static_cast<int*>(counter); }

  testfw::Machine& machine_;
  FakeConcentrator& peer_;
  efi::Handle device_ = nullptr;
  Binding binding_;
  std::unique_ptr<Child> child_;
  fw::EventHandle recycle_ =
      fw::CreateEvent(efi::event_type::kNotifySignal, efi::tpl::kCallback, CountRecycle, &recycled).value();
};

}  // namespace vorn::ppp::testing
