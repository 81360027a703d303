// A network device for the client's host tests: UDP4 and TCP4 service bindings whose children
// answer from scripted peers. Every Poll lets a millisecond of virtual time pass, as polling a real
// stack does, so that the client's time limits run out.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/firmware.h"
#include "platform/uefi/protocols/network.h"
#include "tests/firmware/machine.h"

namespace vorn::net::testing {

using Packet = std::vector<uint8_t>;

// What the HTTP peer does with one request.
struct HttpReply {
  std::vector<std::string> segments;  // sent in this order, split to the receiver's buffer
  bool closeAfter = false;            // the server closes once they are sent
  bool dropWhenIdle = false;          // the server closes, unannounced, once the client has them all
};

class FakeNetwork {
 public:
  // The DNS peer: an answer to the query, or nothing for silence.
  std::function<std::optional<Packet>(Bytes query)> dns = [](Bytes) { return std::nullopt; };
  // The HTTP peer; an empty reply without a close is a server that stays silent.
  std::function<HttpReply(const std::string& request)> http = [](const std::string&) { return HttpReply{}; };

  std::vector<std::string> requests;
  std::vector<efi::Ipv4Address> dnsServers;  // the server of each UDP configuration, in order
  int connects = 0;
  int recycled = 0;
  int liveChildren = 0;
  // Whether GetModeData shows a connection the server dropped as closed, or (as when the close
  // arrives just after the client asked) still as established.
  bool reportsDrop = true;

  explicit FakeNetwork(testfw::Machine& machine) : machine_(machine) {
    udpBinding_.network = this;
    tcpBinding_.network = this;
    machine_.Install(&device_, efi::kUdp4ServiceBindingProtocolGuid, &udpBinding_.face);
    machine_.Install(&device_, efi::kTcp4ServiceBindingProtocolGuid, &tcpBinding_.face);
    recycle_ = fw::CreateEvent(efi::event_type::kNotifySignal, efi::tpl::kCallback, CountRecycle, &recycled).value();
  }
  ~FakeNetwork() {
    machine_.Uninstall(device_, efi::kUdp4ServiceBindingProtocolGuid, &udpBinding_.face);
    machine_.Uninstall(device_, efi::kTcp4ServiceBindingProtocolGuid, &tcpBinding_.face);
  }

  efi::Handle Device() const { return device_; }

 private:
  struct Udp {
    efi::Udp4Protocol face;
    FakeNetwork* network;
    efi::Handle handle = nullptr;
    efi::Udp4CompletionToken* pending = nullptr;
    std::deque<Packet> inbox;
    Packet current;
    efi::Udp4ReceiveData rxData{};
  };
  struct Tcp {
    efi::Tcp4Protocol face;
    FakeNetwork* network;
    efi::Handle handle = nullptr;
    bool connected = false;
    bool peerClosing = false;
    bool peerClosed = false;
    bool dropWhenIdle = false;
    bool dropped = false;  // the stack refuses to send or receive on it
    std::string request;
    std::deque<std::string> outgoing;
    efi::Tcp4IoToken* pending = nullptr;
  };
  template <typename Child>
  struct Binding {
    efi::ServiceBindingProtocol face{Create, Destroy};
    FakeNetwork* network = nullptr;
    std::vector<std::unique_ptr<Child>> children;

    static efi::Status EFIAPI Create(efi::ServiceBindingProtocol* self, efi::Handle* handle) {
      auto* binding = reinterpret_cast<Binding*>(self);
      auto child = std::make_unique<Child>(Child{.face = Face(Child{}), .network = binding->network});
      const efi::Guid& guid = std::is_same_v<Child, Udp> ? efi::kUdp4ProtocolGuid : efi::kTcp4ProtocolGuid;
      binding->network->machine_.Install(&child->handle, guid, &child->face);
      *handle = child->handle;
      binding->children.push_back(std::move(child));
      ++binding->network->liveChildren;
      return efi::status::kSuccess;
    }
    static efi::Status EFIAPI Destroy(efi::ServiceBindingProtocol* self, efi::Handle handle) {
      auto* binding = reinterpret_cast<Binding*>(self);
      for (auto it = binding->children.begin(); it != binding->children.end(); ++it) {
        if ((*it)->handle != handle) continue;
        const efi::Guid& guid = std::is_same_v<Child, Udp> ? efi::kUdp4ProtocolGuid : efi::kTcp4ProtocolGuid;
        binding->network->machine_.Uninstall(handle, guid, &(*it)->face);
        binding->children.erase(it);
        --binding->network->liveChildren;
        return efi::status::kSuccess;
      }
      return efi::status::kInvalidParameter;
    }
  };

  static void EFIAPI CountRecycle(efi::Event, void* counter) { ++*static_cast<int*>(counter); }

  static void Complete(efi::Event event, efi::Status& slot, efi::Status status) {
    slot = status;
    fw::Boot().SignalEvent(event);
  }

  // ---- UDP4 ----
  static Udp* Of(efi::Udp4Protocol* self) { return reinterpret_cast<Udp*>(self); }
  static efi::Udp4Protocol Face(Udp) {
    return {UdpModeData, UdpConfigure, nullptr, UdpRoutes, UdpTransmit, UdpReceive, UdpCancel, UdpPoll};
  }
  static efi::Status EFIAPI UdpModeData(efi::Udp4Protocol*, efi::Udp4ConfigData* config, void*, void*, void*) {
    if (config != nullptr) config->stationPort = 49152;
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI UdpConfigure(efi::Udp4Protocol* self, const efi::Udp4ConfigData* config) {
    if (config != nullptr) Of(self)->network->dnsServers.push_back(config->remoteAddress);
    if (config == nullptr && Of(self)->pending != nullptr) {
      Complete(Of(self)->pending->event, Of(self)->pending->status, efi::status::kAborted);
      Of(self)->pending = nullptr;
    }
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI UdpRoutes(efi::Udp4Protocol*, efi::Boolean, const efi::Ipv4Address*,
                                      const efi::Ipv4Address*, const efi::Ipv4Address*) {
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI UdpTransmit(efi::Udp4Protocol* self, efi::Udp4CompletionToken* token) {
    const auto& fragment = token->packet.txData->fragmentTable[0];
    const Bytes query(static_cast<const uint8_t*>(fragment.fragmentBuffer), fragment.fragmentLength);
    if (auto answer = Of(self)->network->dns(query)) Of(self)->inbox.push_back(*answer);
    Complete(token->event, token->status, efi::status::kSuccess);
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI UdpReceive(efi::Udp4Protocol* self, efi::Udp4CompletionToken* token) {
    if (Of(self)->pending != nullptr) return efi::status::kAccessDenied;
    Of(self)->pending = token;
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI UdpCancel(efi::Udp4Protocol* self, efi::Udp4CompletionToken* token) {
    if (Of(self)->pending != token) return efi::status::kNotFound;
    Of(self)->pending = nullptr;
    Complete(token->event, token->status, efi::status::kAborted);
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI UdpPoll(efi::Udp4Protocol* self) {
    Udp& udp = *Of(self);
    udp.network->machine_.Advance(fw::Milliseconds(1));
    if (udp.pending == nullptr || udp.inbox.empty()) return efi::status::kSuccess;
    udp.current = std::move(udp.inbox.front());
    udp.inbox.pop_front();
    udp.rxData = {};
    udp.rxData.recycleSignal = udp.network->recycle_.get();
    udp.rxData.dataLength = uint32_t(udp.current.size());
    udp.rxData.fragmentCount = 1;
    udp.rxData.fragmentTable[0] = {uint32_t(udp.current.size()), udp.current.data()};
    efi::Udp4CompletionToken* token = std::exchange(udp.pending, nullptr);
    token->packet.rxData = &udp.rxData;
    Complete(token->event, token->status, efi::status::kSuccess);
    return efi::status::kSuccess;
  }

  // ---- TCP4 ----
  static Tcp* Of(efi::Tcp4Protocol* self) { return reinterpret_cast<Tcp*>(self); }
  static efi::Tcp4Protocol Face(Tcp) {
    return {TcpModeData, TcpConfigure, TcpRoutes, TcpConnect, nullptr,
            TcpTransmit, TcpReceive,   TcpClose,  TcpCancel,  TcpPoll};
  }
  static efi::Status EFIAPI TcpModeData(efi::Tcp4Protocol* self, uint32_t* state, efi::Tcp4ConfigData*, void*, void*,
                                        void*) {
    const Tcp& tcp = *Of(self);
    const bool open = tcp.connected && !(tcp.dropped && tcp.network->reportsDrop);
    if (state != nullptr)
      *state = uint32_t(open ? efi::Tcp4ConnectionState::Established : efi::Tcp4ConnectionState::Closed);
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI TcpConfigure(efi::Tcp4Protocol* self, const efi::Tcp4ConfigData* config) {
    if (config == nullptr && Of(self)->pending != nullptr) {
      Complete(Of(self)->pending->completionToken.event, Of(self)->pending->completionToken.status,
               efi::status::kAborted);
      Of(self)->pending = nullptr;
    }
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI TcpRoutes(efi::Tcp4Protocol*, efi::Boolean, const efi::Ipv4Address*,
                                      const efi::Ipv4Address*, const efi::Ipv4Address*) {
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI TcpConnect(efi::Tcp4Protocol* self, efi::Tcp4ConnectionToken* token) {
    Tcp& tcp = *Of(self);
    tcp = Tcp{.face = tcp.face, .network = tcp.network, .handle = tcp.handle, .connected = true};
    ++tcp.network->connects;
    Complete(token->completionToken.event, token->completionToken.status, efi::status::kSuccess);
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI TcpTransmit(efi::Tcp4Protocol* self, efi::Tcp4IoToken* token) {
    Tcp& tcp = *Of(self);
    if (tcp.dropped) return efi::status::kAccessDenied;
    if (tcp.peerClosed) return efi::status::kConnectionFin;
    const auto& fragment = token->packet.txData->fragmentTable[0];
    tcp.request.append(static_cast<const char*>(fragment.fragmentBuffer), fragment.fragmentLength);
    if (tcp.request.find("\r\n\r\n") != std::string::npos) {
      tcp.network->requests.push_back(tcp.request);
      HttpReply reply = tcp.network->http(tcp.request);
      tcp.request.clear();
      for (auto& segment : reply.segments) tcp.outgoing.push_back(std::move(segment));
      tcp.peerClosing = reply.closeAfter;
      tcp.dropWhenIdle = reply.dropWhenIdle;
    }
    Complete(token->completionToken.event, token->completionToken.status, efi::status::kSuccess);
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI TcpReceive(efi::Tcp4Protocol* self, efi::Tcp4IoToken* token) {
    Tcp& tcp = *Of(self);
    if (tcp.dropped) return efi::status::kAccessDenied;
    if (tcp.peerClosed) return efi::status::kConnectionFin;
    if (tcp.pending != nullptr) return efi::status::kAccessDenied;
    tcp.pending = token;
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI TcpClose(efi::Tcp4Protocol* self, efi::Tcp4CloseToken* token) {
    Of(self)->connected = false;
    Complete(token->completionToken.event, token->completionToken.status, efi::status::kSuccess);
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI TcpCancel(efi::Tcp4Protocol* self, efi::Tcp4CompletionToken* token) {
    Tcp& tcp = *Of(self);
    if (tcp.pending == nullptr || &tcp.pending->completionToken != token) return efi::status::kNotFound;
    tcp.pending = nullptr;
    Complete(token->event, token->status, efi::status::kAborted);
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI TcpPoll(efi::Tcp4Protocol* self) {
    Tcp& tcp = *Of(self);
    tcp.network->machine_.Advance(fw::Milliseconds(1));
    if (tcp.pending == nullptr) return efi::status::kSuccess;
    efi::Tcp4IoToken* token = tcp.pending;
    if (!tcp.outgoing.empty()) {
      std::string& front = tcp.outgoing.front();
      auto& fragment = token->packet.rxData->fragmentTable[0];
      const size_t size = std::min<size_t>(front.size(), fragment.fragmentLength);
      std::memcpy(fragment.fragmentBuffer, front.data(), size);
      token->packet.rxData->dataLength = uint32_t(size);
      front.erase(0, size);
      if (front.empty()) tcp.outgoing.pop_front();
      if (tcp.outgoing.empty() && tcp.dropWhenIdle) tcp.dropped = true;
      tcp.pending = nullptr;
      Complete(token->completionToken.event, token->completionToken.status, efi::status::kSuccess);
    } else if (tcp.peerClosing) {
      tcp.peerClosed = true;
      tcp.pending = nullptr;
      Complete(token->completionToken.event, token->completionToken.status, efi::status::kConnectionFin);
    }
    return efi::status::kSuccess;
  }

  testfw::Machine& machine_;
  efi::Handle device_ = nullptr;
  Binding<Udp> udpBinding_;
  Binding<Tcp> tcpBinding_;
  fw::EventHandle recycle_;
};

}  // namespace vorn::net::testing
