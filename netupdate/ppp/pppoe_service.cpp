#include "netupdate/ppp/pppoe_service.h"

#include <algorithm>
#include <cstring>

#include "netupdate/client/client_protocols.h"
#include "netupdate/client/client_settings.h"
#include "netupdate/client/client_trace.h"
#include "netupdate/client/random_id.h"

namespace vorn::ppp {
namespace {

// A frame in flight, freed with its token when the transmit completes.
struct Transmission {
  efi::ManagedNetworkCompletionToken token{};
  efi::ManagedNetworkTransmitData data{};
  Frame frame;
  fw::EventHandle done;
};

// The longest any wait may last, beyond every resend budget, should a timer never fire.
constexpr uint64_t kWaitLimitMicroseconds = 120'000'000;
// Between looks the network is polled; a millisecond keeps the loop light on the firmware.
constexpr uint64_t kPollPauseMicroseconds = 1000;
// A Managed Network filter of 0 lets every EtherType through.
constexpr uint16_t kEveryEtherType = 0;

// ConfigPtr names the service it asks for; nothing writes through the pointer.
uint8_t gServiceNameBytes[] = {'B', 'I', 'O', 'S'};
static_assert(sizeof gServiceNameBytes == kServiceName.size());

std::string_view Field(const char (&field)[kLoginFieldSize]) {
  return std::string_view(field, strnlen(field, kLoginFieldSize));
}

uint32_t DrawMagic() { return net::MakeRandomId(); }

}  // namespace

Result<std::unique_ptr<PppoeService>> PppoeService::Create(efi::Handle image, efi::Handle controller,
                                                           PppoeConfig& config) {
  if (controller == nullptr) return Fail(efi::status::kInvalidParameter);
  // A field without its NUL is longer than the link accepts.
  const auto name = Field(config.loginName), password = Field(config.loginPassword);
  auto credentials = MakeCredentials(name, password);
  if (!credentials || name.size() == kLoginFieldSize || password.size() == kLoginFieldSize) {
    net::Trace("PPPoE login or password too long\n");
    return Fail(efi::status::kInvalidParameter);
  }
  std::unique_ptr<PppoeService> service(new PppoeService(image, config));
  if (auto opened = service->OpenChild(controller); !opened) {
    net::Trace("PPPOE Environment Init Fail = %r\n", opened.status());
    return Fail(opened.status());
  }
  efi::ManagedNetworkConfigData current{};
  efi::SimpleNetworkMode mode{};
  const efi::Status read = service->mnp_->GetModeData(service->mnp_, &current, &mode);
  if (efi::IsError(read)) {
    net::Trace("Get Underlayer Mode(SnpMode) Fail = %r\n", read);
    return Fail(read);
  }
  service->mediaHeaderSize_ = mode.mediaHeaderSize;
  Mac own;
  std::copy_n(mode.currentAddress.addr, own.size(), own.begin());

  config.serviceName = gServiceNameBytes;
  config.serviceNameLength = uint32_t(sizeof gServiceNameBytes);
  config.configRequestLength = 14;
  config.mru = kMaxPppFrame;
  config.useAccm = 0;
  config.useMru = 1;
  config.loginNameLength = uint8_t(name.size());
  config.passwordLength = uint8_t(password.size());

  LinkSettings link;
  link.proposed.peer = config.peerAddress;
  link.proposed.primaryDns = config.primaryDns;
  link.proposed.secondaryDns = config.secondaryDns;
  link.fallbackDns = net::kFallbackDnsServer;
  link.freshMagic = DrawMagic;
  service->session_ =
      std::make_unique<PppoeSession>(static_cast<FrameSink&>(*service), own, std::move(*credentials), link);
  if (auto timer = service->StartTimer(); !timer) {
    net::Trace("Init create Callback event = %r\n", timer.status());
    return Fail(timer.status());
  }
  net::Trace("PPPOE Environment Success\n");
  return service;
}

Result<void> PppoeService::OpenChild(efi::Handle controller) {
  auto binding =
      fw::HandleProtocol<efi::ServiceBindingProtocol>(controller, efi::kManagedNetworkServiceBindingProtocolGuid);
  if (!binding) {
    net::Trace("Locate Mnp Service Binding Fail = %r\n", binding.status());
    return Fail(binding.status());
  }
  binding_ = *binding;
  efi::Handle child = nullptr;
  const efi::Status created = binding_->CreateChild(binding_, &child);
  if (efi::IsError(created)) {
    net::Trace("Create Mnp Child Fail= %r\n", created);
    return Fail(created);
  }
  child_ = child;
  void* mnp = nullptr;
  const efi::Status opened = fw::Boot().OpenProtocol(child_, &efi::kManagedNetworkProtocolGuid, &mnp, image_, child_,
                                                     efi::open_protocol::kByDriver);
  if (efi::IsError(opened)) {
    net::Trace("Open Mnp Protocol Fail= %r\n", opened);
    return Fail(opened);
  }
  mnp_ = static_cast<efi::ManagedNetworkProtocol*>(mnp);
  TRY(OpenIp4Child(controller));
  if (auto configured = Configure(ether::kDiscovery); !configured) {
    net::Trace("Include Mnp Configuration Table Fail = %r\n", configured.status());
    return configured;
  }
  return Ok();
}

// The device's IPv4 instance is held by the client while it runs, though never configured here.
Result<void> PppoeService::OpenIp4Child(efi::Handle controller) {
  auto binding = fw::HandleProtocol<efi::ServiceBindingProtocol>(controller, efi::kIp4ServiceBindingProtocolGuid);
  if (!binding) {
    net::Trace("Locate Ip Service Binding Protocol Fail= %r\n", binding.status());
    return Fail(binding.status());
  }
  ip4Binding_ = *binding;
  efi::Handle child = nullptr;
  const efi::Status created = ip4Binding_->CreateChild(ip4Binding_, &child);
  if (efi::IsError(created)) {
    net::Trace("Create Ip Child Handle Fail = %r\n", created);
    return Fail(created);
  }
  ip4Child_ = child;
  void* ip4 = nullptr;
  const efi::Status opened = fw::Boot().OpenProtocol(ip4Child_, &efi::kIp4ProtocolGuid, &ip4, image_, ip4Child_,
                                                     efi::open_protocol::kByDriver);
  if (efi::IsError(opened)) {
    net::Trace("Open Ip Protocol Fail= %r\n", opened);
    return Fail(opened);
  }
  ip4Open_ = true;
  return Ok();
}

// Discovery takes PPPoE discovery frames alone. A session takes every EtherType: its data comes as
// 0x8864, but the PADT that ends it comes as 0x8863.
Result<void> PppoeService::Configure(uint16_t etherType) {
  const efi::ManagedNetworkConfigData config = {
      .protocolTypeFilter = etherType,
      .enableUnicastReceive = true,
      .enableBroadcastReceive = true,
      .flushQueuesOnReset = true,
  };
  return Result<void>::FromStatus(mnp_->Configure(mnp_, &config));
}

void PppoeService::EnterSessionMode() {
  if (auto configured = Configure(kEveryEtherType); !configured)
    net::Trace("Mnp Configuration Data Fail = %r\n", configured.status());
}

Result<void> PppoeService::StartTimer() {
  auto timer =
      fw::CreateEvent(efi::event_type::kTimer | efi::event_type::kNotifySignal, efi::tpl::kCallback, OnTick, this);
  if (!timer) {
    net::Trace("CreateEvent() = %r\n", timer.status());
    return Fail(timer.status());
  }
  timer_ = std::move(*timer);
  const efi::Status set = fw::Boot().SetTimer(timer_.get(), efi::TimerDelay::Periodic, kPppoeTimerPeriod);
  if (efi::IsError(set)) net::Trace("Set Timer Error, %r\n", set);
  return Result<void>::FromStatus(set);
}

Result<void> PppoeService::ArmReceive() {
  if (!receiveEvent_) {
    receiveEvent_ = TRY(fw::CreateEvent(efi::event_type::kNotifySignal, efi::tpl::kCallback, OnReceive, this));
    receiveToken_.event = receiveEvent_.get();
  }
  receiveToken_.status = efi::status::kNotReady;
  receiveToken_.packet.rxData = nullptr;
  const efi::Status armed = mnp_->Receive(mnp_, &receiveToken_);
  receiving_ = !efi::IsError(armed);
  return Result<void>::FromStatus(armed);
}

void EFIAPI PppoeService::OnTick(efi::Event, void* context) {
  auto* self = static_cast<PppoeService*>(context);
  self->now_ += kPppoeTimerPeriod;
  self->session_->Tick(self->now_);
}

void EFIAPI PppoeService::OnReceive(efi::Event, void* context) {
  auto* self = static_cast<PppoeService*>(context);
  self->receiving_ = false;
  efi::ManagedNetworkReceiveData* rx = self->receiveToken_.packet.rxData;
  if (efi::IsError(self->receiveToken_.status) || rx == nullptr) {
    net::Trace("Mnp error, Status=%r.\n", self->receiveToken_.status);
    return;
  }
  // Rebuilt from MNP's fields: the addresses are the media's, the data what follows the header.
  // In a session the device lets every EtherType through; only PPPoE's two are ours.
  const bool pppoe = rx->protocolType == ether::kDiscovery || rx->protocolType == ether::kSession;
  const size_t addressSize = std::min<size_t>(rx->addressLength, sizeof(Mac));
  if (pppoe && rx->destinationAddress != nullptr && rx->sourceAddress != nullptr && addressSize == sizeof(Mac)) {
    Frame frame;
    frame.reserve(kEthernetHeaderSize + rx->dataLength);
    PutBytes(frame, Bytes(static_cast<const uint8_t*>(rx->destinationAddress), sizeof(Mac)));
    PutBytes(frame, Bytes(static_cast<const uint8_t*>(rx->sourceAddress), sizeof(Mac)));
    PutNet16(frame, rx->protocolType);
    PutBytes(frame, Bytes(static_cast<const uint8_t*>(rx->packetData), rx->dataLength));
    const bool discovering = self->session_->State() != PppoeState::Session;
    self->session_->Receive(frame, self->now_);
    if (discovering && self->session_->State() == PppoeState::Session) self->EnterSessionMode();
  }
  if (rx->recycleEvent != nullptr) fw::Boot().SignalEvent(rx->recycleEvent);
  if (auto armed = self->ArmReceive(); !armed) net::Trace("Mnp Receive = %r\n", armed.status());
}

void EFIAPI PppoeService::OnTransmitted(efi::Event, void* context) {
  // The event belongs to the record: closing it here is the last use.
  delete static_cast<Transmission*>(context);
}

void PppoeService::SendFrame(Bytes frame) {
  auto sending = std::make_unique<Transmission>();
  sending->frame.assign(frame.begin(), frame.end());
  auto done = fw::CreateEvent(efi::event_type::kNotifySignal, efi::tpl::kCallback, OnTransmitted, sending.get());
  if (!done) return;
  sending->done = std::move(*done);
  sending->token.event = sending->done.get();
  sending->token.status = efi::status::kNotReady;
  sending->data.headerLength = uint16_t(mediaHeaderSize_);
  sending->data.dataLength = uint32_t(sending->frame.size() - std::min<size_t>(mediaHeaderSize_, frame.size()));
  sending->data.fragmentCount = 1;
  sending->data.fragmentTable[0] = {uint32_t(sending->frame.size()), sending->frame.data()};
  sending->token.packet.txData = &sending->data;
  const efi::Status sent = mnp_->Transmit(mnp_, &sending->token);
  if (efi::IsError(sent)) {
    net::Trace("Mnp Transmit Fail\n");
    return;  // freed here
  }
  (void)sending.release();  // by OnTransmitted
}

template <typename Done>
void PppoeService::WaitUntil(Done done) {
  for (uint64_t waited = 0; waited < kWaitLimitMicroseconds; waited += kPollPauseMicroseconds) {
    {
      fw::TplGuard callbacks(efi::tpl::kCallback);
      if (done()) return;
    }
    mnp_->Poll(mnp_);
    fw::Stall(kPollPauseMicroseconds);
  }
}

Result<void> PppoeService::Discover() {
  efi::Status result = efi::status::kSuccess;
  {
    fw::TplGuard callbacks(efi::tpl::kCallback);
    session_->StartDiscovery();
  }
  if (receiving_) {
    net::Trace("EFI ALREADY STARTED\n");
    result = efi::status::kAlreadyStarted;
  } else if (auto armed = ArmReceive(); !armed) {
    net::Trace("Mnp Receive = %r\n", armed.status());
    return Fail(armed.status());
  }
  WaitUntil([&] { return session_->State() == PppoeState::Session || session_->Failure() != LinkFailure::None; });
  if (session_->State() != PppoeState::Session) {
    net::Trace("Discovery fail\n");
    return Fail(efi::status::kUnsupported);
  }
  return Result<void>::FromStatus(result);
}

Result<void> PppoeService::RunSession(efi::Ipv4Address& local, efi::Ipv4Address& dns) {
  if (session_->State() != PppoeState::Session || session_->Link() == nullptr) return Fail(efi::status::kNotReady);
  WaitUntil([&] {
    const LinkPhase phase = session_->Link()->Phase();
    return phase == LinkPhase::Up || phase == LinkPhase::Failed || session_->State() != PppoeState::Session;
  });
  const PppLink& link = *session_->Link();
  if (link.Phase() != LinkPhase::Up) {
    switch (session_->Failure()) {
      case LinkFailure::Pap: net::Trace("PAP_FAIL\n"); return Fail(efi::status::kInvalidParameter);
      case LinkFailure::Chap: net::Trace("CHAP_FAIL\n"); return Fail(efi::status::kInvalidParameter);
      case LinkFailure::Ipcp: net::Trace("IPCP_FAIL\n"); return Fail(efi::status::kUnsupported);
      default: net::Trace("LCP_FAIL\n"); return Fail(efi::status::kUnsupported);
    }
  }
  local = link.LocalAddress();
  dns = link.Dns();
  if (auto published = Publish(); !published) {
    net::Trace("Init_MnpConfig = %r\n", published.status());
    return published;
  }
  return Ok();
}

Result<void> PppoeService::Publish() {
  auto found = fw::LocateProtocol<net::VornPppoeData>(net::kVornPppoeDataGuid);
  net::VornPppoeData* data = nullptr;
  if (found) {
    data = *found;
  } else if (found.status() == efi::status::kNotFound) {
    // Memory handed to other drivers is plain pool, kept for as long as the firmware runs.
    data = static_cast<net::VornPppoeData*>(TRY(fw::PoolAllocateZero(sizeof(net::VornPppoeData))));
    efi::Handle handle = image_;
    const efi::Status installed =
        fw::Boot().InstallProtocolInterface(&handle, &net::kVornPppoeDataGuid, efi::InterfaceType::Native, data);
    net::Trace("VornPppoeData InstallProtocolInterface Status=%r\n", installed);
    if (efi::IsError(installed)) {
      fw::PoolFree(data);
      return Fail(installed);
    }
  } else {
    net::Trace("VornPppoeData LocateProtocol fail Status=%r\n", found.status());
    return Fail(found.status());
  }
  const Mac& own = session_->OwnMac();
  const Mac& server = session_->ServerMac();
  std::copy(own.begin(), own.end(), data->ownMac);
  std::copy(server.begin(), server.end(), data->serverMac);
  data->etherType = ether::kSession;
  data->versionType = kPppoeVersionType;
  data->code = uint8_t(PppoeCode::Session);
  data->sessionId[0] = uint8_t(session_->SessionId() >> 8);
  data->sessionId[1] = uint8_t(session_->SessionId());
  data->pppProtocol = protocol::kIpv4;
  data->sessionUp = 1;
  return Ok();
}

void PppoeService::MarkDown() {
  if (auto found = fw::LocateProtocol<net::VornPppoeData>(net::kVornPppoeDataGuid)) (*found)->sessionUp = 0;
}

Result<void> PppoeService::Stop() {
  MarkDown();
  if (auto mode = Configure(ether::kDiscovery); !mode) {
    net::Trace("Change Discovery Mode = %r\n", mode.status());
    return mode;
  }
  Shutdown();
  return Ok();
}

void PppoeService::Shutdown() {
  {
    fw::TplGuard callbacks(efi::tpl::kCallback);
    session_->Terminate();
  }
  if (receiving_) mnp_->Cancel(mnp_, &receiveToken_);
  receiving_ = false;
  receiveEvent_ = {};
  if (timer_) fw::Boot().SetTimer(timer_.get(), efi::TimerDelay::Cancel, 0);
  timer_ = {};
}

PppoeService::~PppoeService() {
  if (mnp_ != nullptr) {
    // Whoever reads VornPppoeData must not go on sending into a session nobody holds.
    if (session_) {
      MarkDown();
      Shutdown();
    }
    mnp_->Configure(mnp_, nullptr);
    fw::Boot().CloseProtocol(child_, &efi::kManagedNetworkProtocolGuid, image_, child_);
  }
  if (child_ != nullptr) binding_->DestroyChild(binding_, child_);
  if (ip4Open_) fw::Boot().CloseProtocol(ip4Child_, &efi::kIp4ProtocolGuid, image_, ip4Child_);
  if (ip4Child_ != nullptr) ip4Binding_->DestroyChild(ip4Binding_, ip4Child_);
}

}  // namespace vorn::ppp
