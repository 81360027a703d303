#include "netupdate/client/udp_exchange.h"

#include <algorithm>
#include <cstring>

#include "netupdate/client/client_trace.h"
#include "netupdate/client/deadline.h"

namespace vorn::net {
namespace {

constexpr uint8_t kTimeToLive = 64;

void EFIAPI MarkDone(efi::Event, void* context) { *static_cast<volatile bool*>(context) = true; }

bool HasGateway(const efi::Ip4RouteTable& route) { return route.gatewayAddress != efi::Ipv4Address{}; }

}  // namespace

Result<void> UdpExchange::Open(efi::Handle device) {
  Close();
  device_ = device;
  auto binding = fw::HandleProtocol<efi::ServiceBindingProtocol>(device, efi::kUdp4ServiceBindingProtocolGuid);
  if (!binding) {
    Trace("Locate Udp4 Binding Protocol Fail\n");
    return Fail(binding.status());
  }
  binding_ = *binding;
  efi::Handle child = nullptr;
  const efi::Status created = binding_->CreateChild(binding_, &child);
  if (efi::IsError(created)) {
    Trace("Create Udp Instance Fail\n");
    return Fail(created);
  }
  child_ = child;
  void* udp = nullptr;
  const efi::Status opened =
      fw::Boot().OpenProtocol(child_, &efi::kUdp4ProtocolGuid, &udp, image_, child_, efi::open_protocol::kByDriver);
  if (efi::IsError(opened)) {
    Trace("Open Udp Protocol Fail Status = %r\n", opened);
    Close();
    return Fail(opened);
  }
  udp_ = static_cast<efi::Udp4Protocol*>(udp);
  if (auto events = CreateEvents(); !events) {
    Trace("Initialize UDP4 Instance Data Fail\n");
    Close();
    return events;
  }
  if (auto configured = Configure(); !configured) {
    Trace("Configure UDP4 Instance Fail\n");
    Close();
    return configured;
  }
  return Ok();
}

Result<void> UdpExchange::CreateEvents() {
  constexpr uint32_t kSignal = efi::event_type::kNotifySignal;
  auto tx = fw::CreateEvent(kSignal, efi::tpl::kCallback, MarkDone, const_cast<bool*>(&txDone_));
  if (!tx) {
    Trace("CreateEvent TransmitCallback error, Status = %r\n", tx.status());
    return Fail(tx.status());
  }
  auto rx = fw::CreateEvent(kSignal, efi::tpl::kCallback, MarkDone, const_cast<bool*>(&rxDone_));
  if (!rx) {
    Trace("CreateEvent ReceiveCallback error, Status = %r\n", rx.status());
    return Fail(rx.status());
  }
  txEvent_ = std::move(*tx);
  rxEvent_ = std::move(*rx);
  txToken_ = {.event = txEvent_.get(), .status = status::kNotReady, .packet = {.txData = &txData_}};
  rxToken_ = {.event = rxEvent_.get(), .status = status::kNotReady, .packet = {.rxData = nullptr}};
  return Ok();
}

Result<void> UdpExchange::Configure() {
  const efi::Udp4ConfigData config = {
      .acceptBroadcast = true,
      .allowDuplicatePort = true,
      .timeToLive = kTimeToLive,
      .useDefaultAddress = false,
      .stationAddress = endpoints_.station,
      .subnetMask = endpoints_.subnetMask,
      .stationPort = 0,  // the driver picks one
      .remoteAddress = endpoints_.server,
      .remotePort = endpoints_.serverPort,
  };
  const efi::Status configured = udp_->Configure(udp_, &config);
  if (efi::IsError(configured)) {
    Trace("UDP Configure Fail\n");
    return Fail(configured);
  }
  // The session names the port the driver assigned.
  efi::Udp4ConfigData assigned{};
  TRY_STATUS(udp_->GetModeData(udp_, &assigned, nullptr, nullptr, nullptr));
  session_ = {.sourceAddress = endpoints_.station,
              .sourcePort = assigned.stationPort,
              .destinationAddress = endpoints_.server,
              .destinationPort = endpoints_.serverPort};
  return Ok();
}

Result<void> UdpExchange::AddRoutes(const efi::Ip4IpConfigData& config) {
  for (uint32_t i = 0; i < config.routeTableSize && config.routeTable != nullptr; ++i) {
    const efi::Ip4RouteTable& route = config.routeTable[i];
    if (!HasGateway(route)) continue;
    const efi::Status added = udp_->Routes(udp_, false, &route.subnetAddress, &route.subnetMask, &route.gatewayAddress);
    // A route the stack already holds is no failure.
    if (efi::IsError(added) && added != status::kAccessDenied) {
      Trace("Udp Add Route Fail, Status = %r\n", added);
      return Fail(added);
    }
  }
  return Ok();
}

Result<void> UdpExchange::WaitFor(volatile bool& flag, efi::Udp4CompletionToken& token) {
  auto deadline = TRY(Deadline::Create());
  TRY(deadline.Arm(kUdpWait100ns));
  while (!flag && token.status == status::kNotReady) {
    if (deadline.Expired()) return Fail(status::kTimeout);
    udp_->Poll(udp_);
  }
  return Ok();
}

Result<void> UdpExchange::Send(Bytes datagram) {
  if (udp_ == nullptr) return Fail(status::kNotStarted);
  if (txArmed_) {
    udp_->Cancel(udp_, &txToken_);
    txArmed_ = false;
  }
  txData_ = {.udpSessionData = &session_,
             .gatewayAddress = nullptr,
             .dataLength = uint32_t(datagram.size()),
             .fragmentCount = 1,
             .fragmentTable = {{.fragmentLength = uint32_t(datagram.size()),
                                .fragmentBuffer = const_cast<uint8_t*>(datagram.data())}}};
  txDone_ = false;
  txToken_.status = status::kNotReady;
  txToken_.packet.txData = &txData_;
  TRY_STATUS(udp_->Transmit(udp_, &txToken_));
  txArmed_ = true;
  const auto waited = WaitFor(txDone_, txToken_);
  if (!waited) {
    udp_->Cancel(udp_, &txToken_);
    txArmed_ = false;
    return waited;
  }
  txArmed_ = false;
  txDone_ = false;
  return Check(txToken_.status);
}

void UdpExchange::ReleaseReceived() {
  if (rxToken_.packet.rxData != nullptr && rxToken_.packet.rxData->recycleSignal != nullptr)
    fw::Boot().SignalEvent(rxToken_.packet.rxData->recycleSignal);
  rxToken_.packet.rxData = nullptr;
}

Result<Bytes> UdpExchange::Receive() {
  if (udp_ == nullptr) return Fail(status::kNotStarted);
  ReleaseReceived();
  rxDone_ = false;
  rxToken_.status = status::kNotReady;
  const efi::Status armed = udp_->Receive(udp_, &rxToken_);
  if (efi::IsError(armed)) {
    Trace("DNSReceive failed: %r\n", armed);
    return Fail(armed);
  }
  rxArmed_ = true;
  const auto waited = WaitFor(rxDone_, rxToken_);
  if (!waited) {
    udp_->Cancel(udp_, &rxToken_);
    rxArmed_ = false;
    ReleaseReceived();
    return Fail(waited.status());
  }
  rxArmed_ = false;
  rxDone_ = false;
  if (efi::IsError(rxToken_.status)) {
    ReleaseReceived();
    return Fail(rxToken_.status);
  }
  // Copied out of the stack's buffers, which go back to it at once.
  const efi::Udp4ReceiveData* data = rxToken_.packet.rxData;
  size_t size = 0;
  if (data != nullptr) {
    for (uint32_t i = 0; i < data->fragmentCount && i < 1; ++i) {
      const auto& fragment = data->fragmentTable[i];
      size = std::min<size_t>(fragment.fragmentLength, answer_.size());
      if (fragment.fragmentBuffer != nullptr) std::memcpy(answer_.data(), fragment.fragmentBuffer, size);
    }
  }
  ReleaseReceived();
  return Bytes(answer_.data(), size);
}

void UdpExchange::Close() {
  if (udp_ != nullptr) {
    if (txArmed_) udp_->Cancel(udp_, &txToken_);
    if (rxArmed_) udp_->Cancel(udp_, &rxToken_);
    txArmed_ = rxArmed_ = false;
    ReleaseReceived();
    udp_->Configure(udp_, nullptr);
    const efi::Status closed = fw::Boot().CloseProtocol(child_, &efi::kUdp4ProtocolGuid, image_, child_);
    if (efi::IsError(closed)) Trace("gBS->CloseProtocol(Udp4) = %r\n", closed);
    udp_ = nullptr;
  }
  if (child_ != nullptr && binding_ != nullptr) {
    const efi::Status destroyed = binding_->DestroyChild(binding_, child_);
    if (efi::IsError(destroyed)) Trace("UdpSb->DestroyChild() = %r\n", destroyed);
  }
  child_ = nullptr;
  binding_ = nullptr;
  txEvent_.Close();
  rxEvent_.Close();
}

}  // namespace vorn::net
