// A network device with Managed Network and IPv4 service bindings whose frames go to a scripted
// PPPoE concentrator, for host tests of the PPPoE client on the firmware's interfaces. Like the
// firmware's, a child only receives the EtherType its configuration lets through.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "platform/services/firmware.h"
#include "tests/firmware/machine.h"
#include "tests/netupdate/fake_concentrator.h"

namespace vorn::ppp::testing {

class FakeMnpDevice {
 public:
  // On a handle of its own, or beside the other service bindings of `device`; with IPv4 or without.
  FakeMnpDevice(testfw::Machine& machine, FakeConcentrator& peer, efi::Handle device = nullptr, bool withIp4 = true)
      : machine_(machine), peer_(peer), device_(device), withIp4_(withIp4) {
    binding_.device = this;
    ip4Binding_.device = this;
    machine_.Install(&device_, efi::kManagedNetworkServiceBindingProtocolGuid, &binding_.face);
    if (withIp4_) machine_.Install(&device_, efi::kIp4ServiceBindingProtocolGuid, &ip4Binding_.face);
  }
  ~FakeMnpDevice() {
    if (withIp4_) machine_.Uninstall(device_, efi::kIp4ServiceBindingProtocolGuid, &ip4Binding_.face);
    machine_.Uninstall(device_, efi::kManagedNetworkServiceBindingProtocolGuid, &binding_.face);
  }

  efi::Handle Device() const { return device_; }
  int liveChildren = 0;
  int liveIp4Children = 0;
  int recycled = 0;
  // The EtherType filter of each configuration, in order; a reset is not listed.
  std::vector<uint16_t> filters;
  bool receivePending() const { return child_ && child_->pending != nullptr; }

 private:
  struct Child {
    efi::ManagedNetworkProtocol face{ModeData, Configure, nullptr, nullptr, Transmit, Receive, Cancel, Poll};
    FakeMnpDevice* device = nullptr;
    efi::Handle handle = nullptr;
    efi::ManagedNetworkCompletionToken* pending = nullptr;
    std::deque<Frame> inbox;
    Frame current;
    efi::ManagedNetworkReceiveData rx{};
    uint16_t filter = 0;
  };
  struct Binding {
    efi::ServiceBindingProtocol face{Create, Destroy};
    FakeMnpDevice* device = nullptr;
  };
  struct Ip4Binding {
    efi::ServiceBindingProtocol face{CreateIp4, DestroyIp4};
    FakeMnpDevice* device = nullptr;
  };
  // Stands for the IPv4 instance: the client holds it and never calls it.
  struct Ip4Child {
    uint64_t face = 0;
    efi::Handle handle = nullptr;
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
  static efi::Status EFIAPI CreateIp4(efi::ServiceBindingProtocol* self, efi::Handle* handle) {
    auto* device = reinterpret_cast<Ip4Binding*>(self)->device;
    device->ip4Child_ = std::make_unique<Ip4Child>();
    device->machine_.Install(&device->ip4Child_->handle, efi::kIp4ProtocolGuid, &device->ip4Child_->face);
    *handle = device->ip4Child_->handle;
    ++device->liveIp4Children;
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI DestroyIp4(efi::ServiceBindingProtocol* self, efi::Handle handle) {
    auto* device = reinterpret_cast<Ip4Binding*>(self)->device;
    if (!device->ip4Child_ || device->ip4Child_->handle != handle) return efi::status::kInvalidParameter;
    device->machine_.Uninstall(handle, efi::kIp4ProtocolGuid, &device->ip4Child_->face);
    device->ip4Child_.reset();
    --device->liveIp4Children;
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
    if (config != nullptr) {
      Of(self)->filter = config->protocolTypeFilter;
      Of(self)->device->filters.push_back(config->protocolTypeFilter);
    }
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
    // Frames the filter does not let through never reach the child.
    while (!child.inbox.empty() && child.filter != 0 && EtherType(child.inbox.front()) != child.filter)
      child.inbox.pop_front();
    if (child.pending == nullptr || child.inbox.empty()) return efi::status::kSuccess;
    child.current = std::move(child.inbox.front());
    child.inbox.pop_front();
    child.rx = {};
    child.rx.recycleEvent = child.device->recycle_.get();
    child.rx.headerLength = 14;
    child.rx.addressLength = 6;
    child.rx.packetLength = uint32_t(child.current.size());
    child.rx.dataLength = uint32_t(child.current.size() - 14);
    child.rx.protocolType = EtherType(child.current);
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
  static uint16_t EtherType(const Frame& frame) { return ReadNet16(Bytes(frame).subspan(12)); }
  static void EFIAPI CountRecycle(efi::Event, void* counter) { ++*static_cast<int*>(counter); }

  testfw::Machine& machine_;
  FakeConcentrator& peer_;
  efi::Handle device_ = nullptr;
  bool withIp4_ = true;
  Binding binding_;
  Ip4Binding ip4Binding_;
  std::unique_ptr<Child> child_;
  std::unique_ptr<Ip4Child> ip4Child_;
  fw::EventHandle recycle_ =
      fw::CreateEvent(efi::event_type::kNotifySignal, efi::tpl::kCallback, CountRecycle, &recycled).value();
};

}  // namespace vorn::ppp::testing
