#include "netupdate/client/tcp_exchange.h"

#include "netupdate/client/client_trace.h"
#include "netupdate/client/deadline.h"

namespace vorn::net {
namespace {

constexpr uint8_t kTimeToLive = 128;
constexpr efi::Tcp4Option kOptions = {
    .receiveBufferSize = 0xFFFF,
    .sendBufferSize = 0xFFFF,
    .maxSynBackLog = 5,
    .connectionTimeout = 15,
    .dataRetries = 12,
    .finTimeout = 2,
    .timeWaitTimeout = 1,
    .keepAliveProbes = 6,
    .keepAliveTime = 7200,
    .keepAliveInterval = 30,
    .enableNagle = true,
};

void EFIAPI MarkDone(efi::Event, void* context) { *static_cast<volatile bool*>(context) = true; }

}  // namespace

Result<void> TcpExchange::Open(efi::Handle device, const efi::Ip4IpConfigData* routes) {
  Close();
  auto binding = fw::HandleProtocol<efi::ServiceBindingProtocol>(device, efi::kTcp4ServiceBindingProtocolGuid);
  if (!binding) {
    Trace("Locate Tcp4 Binding Protocol Fail\n");
    return Fail(binding.status());
  }
  binding_ = *binding;
  efi::Handle child = nullptr;
  const efi::Status created = binding_->CreateChild(binding_, &child);
  if (efi::IsError(created)) {
    Trace("Create Tcp Instance Fail\n");
    return Fail(created);
  }
  child_ = child;
  void* tcp = nullptr;
  const efi::Status opened =
      fw::Boot().OpenProtocol(child_, &efi::kTcp4ProtocolGuid, &tcp, image_, child_, efi::open_protocol::kByDriver);
  if (efi::IsError(opened)) {
    Trace("Open Tcp Protocol Fail\n");
    Close();
    return Fail(opened);
  }
  tcp_ = static_cast<efi::Tcp4Protocol*>(tcp);
  if (auto events = CreateEvents(); !events) {
    Trace("Initialize Instance Data Fail\n");
    Close();
    return events;
  }
  if (auto configured = Configure(); !configured) {
    Trace("Configure Instance Fail\n");
    Close();
    return configured;
  }
  if (routes != nullptr) {
    if (auto added = AddRoutes(*routes); !added) {
      Trace("HTTP add route table fail\n");
      Close();
      return added;
    }
  }
  return Ok();
}

Result<void> TcpExchange::CreateEvents() {
  constexpr uint32_t kSignal = efi::event_type::kNotifySignal;
  auto make = [](volatile bool& flag) {
    return fw::CreateEvent(kSignal, efi::tpl::kCallback, MarkDone, const_cast<bool*>(&flag));
  };
  auto connect = make(connectDone_);
  auto tx = make(txDone_);
  auto rx = make(rxDone_);
  auto close = make(closeDone_);
  if (!connect || !tx || !rx || !close) {
    Trace("InitializeInstanceData() error, close events\n");
    return Fail(status::kOutOfResources);
  }
  connectEvent_ = std::move(*connect);
  txEvent_ = std::move(*tx);
  rxEvent_ = std::move(*rx);
  closeEvent_ = std::move(*close);
  connectToken_.completionToken = {.event = connectEvent_.get(), .status = status::kNotReady};
  txToken_ = {.completionToken = {.event = txEvent_.get(), .status = status::kNotReady},
              .packet = {.txData = &txData_}};
  rxToken_ = {.completionToken = {.event = rxEvent_.get(), .status = status::kNotReady},
              .packet = {.rxData = &rxData_}};
  closeToken_ = {.completionToken = {.event = closeEvent_.get(), .status = status::kNotReady}, .abortOnClose = false};
  return Ok();
}

Result<void> TcpExchange::Configure() {
  options_ = kOptions;
  const efi::Tcp4ConfigData config = {
      .typeOfService = 0,
      .timeToLive = kTimeToLive,
      .accessPoint = {.useDefaultAddress = false,
                      .stationAddress = endpoints_.station,
                      .subnetMask = endpoints_.subnetMask,
                      .stationPort = 0,
                      .remoteAddress = endpoints_.server,
                      .remotePort = endpoints_.serverPort,
                      .activeFlag = true},
      .controlOption = &options_,
  };
  const efi::Status configured = tcp_->Configure(tcp_, &config);
  if (efi::IsError(configured)) {
    Trace("TCP Configure Fail\n");
    return Fail(configured);
  }
  return Ok();
}

Result<void> TcpExchange::AddRoutes(const efi::Ip4IpConfigData& config) {
  for (uint32_t i = 0; i < config.routeTableSize && config.routeTable != nullptr; ++i) {
    const efi::Ip4RouteTable& route = config.routeTable[i];
    if (route.gatewayAddress == efi::Ipv4Address{}) continue;
    const efi::Status added = tcp_->Routes(tcp_, false, &route.subnetAddress, &route.subnetMask, &route.gatewayAddress);
    if (efi::IsError(added) && added != status::kAccessDenied) {
      Trace("TCP Add Route Fail, Status = %r\n", added);
      return Fail(added);
    }
  }
  return Ok();
}

Result<void> TcpExchange::Wait(volatile bool& flag, uint64_t limit100ns) {
  auto deadline = TRY(Deadline::Create());
  TRY(deadline.Arm(limit100ns));
  while (!flag) {
    if (deadline.Expired()) return Fail(status::kTimeout);
    tcp_->Poll(tcp_);
  }
  flag = false;
  return Ok();
}

Result<void> TcpExchange::Connect() {
  if (tcp_ == nullptr) return Fail(status::kNotStarted);
  connectDone_ = false;
  connectToken_.completionToken.status = status::kNotReady;
  const efi::Status started = tcp_->Connect(tcp_, &connectToken_);
  if (efi::IsError(started)) {
    Trace("Connect to Server Fail\n");
    return Fail(started);
  }
  if (auto waited = Wait(connectDone_, kTcpConnectWait100ns); !waited) {
    tcp_->Cancel(tcp_, &connectToken_.completionToken);
    Trace("Connect to Flag Fail=%r\n", waited.status());
    return waited;
  }
  if (efi::IsError(connectToken_.completionToken.status)) {
    Trace("Connect to Flag Fail=%r\n", connectToken_.completionToken.status);
    return Fail(connectToken_.completionToken.status);
  }
  connected_ = true;
  return Ok();
}

Result<void> TcpExchange::Send(Bytes data) {
  if (tcp_ == nullptr || !connected_) return Fail(status::kNotStarted);
  txData_ = {.push = true,
             .urgent = false,
             .dataLength = uint32_t(data.size()),
             .fragmentCount = 1,
             .fragmentTable = {
                 {.fragmentLength = uint32_t(data.size()), .fragmentBuffer = const_cast<uint8_t*>(data.data())}}};
  txDone_ = false;
  txToken_.completionToken.status = status::kNotReady;
  TRY_STATUS(tcp_->Transmit(tcp_, &txToken_));
  txArmed_ = true;
  // The completion is awaited here, so that none arrives late to spoil the next request.
  const auto waited = Wait(txDone_, kTcpIdleWait100ns);
  if (!waited) {
    tcp_->Cancel(tcp_, &txToken_.completionToken);
    txArmed_ = false;
    return waited;
  }
  txArmed_ = false;
  return Check(txToken_.completionToken.status);
}

Result<void> TcpExchange::ReceiveUntil(const Sink& sink) {
  if (tcp_ == nullptr || !connected_) return Fail(status::kNotStarted);
  for (;;) {
    rxData_ = {.urgentFlag = false,
               .dataLength = uint32_t(segment_.size()),
               .fragmentCount = 1,
               .fragmentTable = {{.fragmentLength = uint32_t(segment_.size()), .fragmentBuffer = segment_.data()}}};
    rxDone_ = false;
    rxToken_.completionToken.status = status::kNotReady;
    const efi::Status armed = tcp_->Receive(tcp_, &rxToken_);
    if (efi::IsError(armed)) {
      if (armed == efi::status::kConnectionFin) connected_ = false;
      return Fail(armed);
    }
    rxArmed_ = true;
    if (auto waited = Wait(rxDone_, kTcpIdleWait100ns); !waited) {
      tcp_->Cancel(tcp_, &rxToken_.completionToken);
      rxArmed_ = false;
      return waited;
    }
    rxArmed_ = false;
    const efi::Status received = rxToken_.completionToken.status;
    if (efi::IsError(received)) {
      if (received == efi::status::kConnectionFin || received == efi::status::kConnectionReset) connected_ = false;
      return Fail(received);
    }
    const size_t length = std::min<size_t>(rxData_.dataLength, segment_.size());
    if (!TRY(sink(Bytes(segment_.data(), length)))) return Ok();
  }
}

bool TcpExchange::StillEstablished() {
  if (tcp_ == nullptr || !connected_) return false;
  if (tcp_->GetModeData == nullptr) return true;
  uint32_t state = 0;
  if (efi::IsError(tcp_->GetModeData(tcp_, &state, nullptr, nullptr, nullptr, nullptr))) return true;
  if (efi::Tcp4ConnectionState(state) == efi::Tcp4ConnectionState::Established) return true;
  connected_ = false;
  return false;
}

void TcpExchange::CancelArmed() {
  if (tcp_ == nullptr) return;
  if (rxArmed_) tcp_->Cancel(tcp_, &rxToken_.completionToken);
  if (txArmed_) tcp_->Cancel(tcp_, &txToken_.completionToken);
  rxArmed_ = txArmed_ = false;
}

void TcpExchange::Close() {
  if (tcp_ != nullptr) {
    CancelArmed();
    if (connected_) {
      closeDone_ = false;
      closeToken_.completionToken.status = status::kNotReady;
      closeToken_.abortOnClose = false;
      if (!efi::IsError(tcp_->Close(tcp_, &closeToken_)) && !Wait(closeDone_, kTcpCloseWait100ns)) {
        tcp_->Cancel(tcp_, &closeToken_.completionToken);
      }
      connected_ = false;
    }
    tcp_->Configure(tcp_, nullptr);
    const efi::Status closed = fw::Boot().CloseProtocol(child_, &efi::kTcp4ProtocolGuid, image_, child_);
    if (efi::IsError(closed)) Trace("gBS->CloseProtocol(Tcp4) = %r\n", closed);
    tcp_ = nullptr;
  }
  if (child_ != nullptr && binding_ != nullptr) {
    const efi::Status destroyed = binding_->DestroyChild(binding_, child_);
    if (efi::IsError(destroyed)) Trace("TcpSb->DestroyChild() = %r\n", destroyed);
  }
  child_ = nullptr;
  binding_ = nullptr;
  connectEvent_.Close();
  txEvent_.Close();
  rxEvent_.Close();
  closeEvent_.Close();
}

}  // namespace vorn::net
