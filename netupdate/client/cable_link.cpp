#include "netupdate/client/cable_link.h"

#include "netupdate/client/client_trace.h"
#include "netupdate/client/deadline.h"
#include "platform/services/firmware.h"

namespace vorn::net {
namespace {

constexpr uint8_t kParameterRequestList = 55;
constexpr uint8_t kOptionSubnetMask = 1;
constexpr uint8_t kOptionRouter = 3;
constexpr uint8_t kOptionDnsServer = 6;
constexpr uint64_t kPollStepMicroseconds = 50'000;

// The one option of the request: which parameters the client wants.
struct ParameterRequest {
  uint8_t opCode = kParameterRequestList;
  uint8_t length = 3;
  uint8_t data[3] = {kOptionSubnetMask, kOptionRouter, kOptionDnsServer};
};
static_assert(sizeof(ParameterRequest) == 5);

void EFIAPI MarkDone(efi::Event, void* context) { *static_cast<volatile bool*>(context) = true; }

// Without a callback the firmware's DHCP client collects offers until the current try runs out
// (4 s, then 8 s) before it asks for one. A server that checks an address before offering it
// (for 3 s, as common servers do) answers after the first try, and the request then waits for
// the end of the second, past the lease wait. Taking the first offer asks for it at once.
efi::Status EFIAPI TakeFirstOffer(efi::Dhcp4Protocol*, void*, efi::Dhcp4State, efi::Dhcp4Event, void*, void**) {
  return status::kSuccess;
}

void TraceAddress(const efi::Ipv4Address& a) { Trace("    %d.%d.%d.%d\n", a.addr[0], a.addr[1], a.addr[2], a.addr[3]); }

// The DHCP4 child of one bring-up, destroyed with it.
class DhcpSession {
 public:
  DhcpSession(efi::Handle image, efi::Handle controller) : image_(image), controller_(controller) {}
  ~DhcpSession() {
    if (dhcp_ != nullptr) fw::Boot().CloseProtocol(child_, &efi::kDhcp4ProtocolGuid, image_, child_);
    if (child_ != nullptr && binding_ != nullptr) binding_->DestroyChild(binding_, child_);
  }
  DhcpSession(const DhcpSession&) = delete;
  DhcpSession& operator=(const DhcpSession&) = delete;

  Result<efi::Dhcp4Protocol*> Open() {
    void* binding = nullptr;
    efi::Status status = fw::Boot().OpenProtocol(controller_, &efi::kDhcp4ServiceBindingProtocolGuid, &binding, image_,
                                                 controller_, efi::open_protocol::kGetProtocol);
    if (!efi::IsError(status)) {
      binding_ = static_cast<efi::ServiceBindingProtocol*>(binding);
      status = binding_->CreateChild(binding_, &child_);
    }
    if (efi::IsError(status) || child_ == nullptr) {
      Trace("Cable_Init create service child fail -%r!\n", status);
      return Fail(efi::IsError(status) ? status : status::kLoadError);
    }
    void* dhcp = nullptr;
    status =
        fw::Boot().OpenProtocol(child_, &efi::kDhcp4ProtocolGuid, &dhcp, image_, child_, efi::open_protocol::kByDriver);
    if (efi::IsError(status) || dhcp == nullptr) {
      Trace("Cable_Init open protocol fail -%r!\n", status);
      return Fail(status::kLoadError);
    }
    dhcp_ = static_cast<efi::Dhcp4Protocol*>(dhcp);
    return dhcp_;
  }

 private:
  efi::Handle image_;
  efi::Handle controller_;
  efi::ServiceBindingProtocol* binding_ = nullptr;
  efi::Handle child_ = nullptr;
  efi::Dhcp4Protocol* dhcp_ = nullptr;
};

Result<void> StartAndWait(efi::Dhcp4Protocol* dhcp) {
  ParameterRequest request;
  efi::Dhcp4PacketOption* options[] = {reinterpret_cast<efi::Dhcp4PacketOption*>(&request)};
  efi::Dhcp4ConfigData config{};
  config.optionCount = 1;
  config.optionList = options;
  config.dhcp4Callback = TakeFirstOffer;
  efi::Status status = dhcp->Configure(dhcp, &config);
  if (efi::IsError(status)) {
    Trace("Cable_Init DHCP configurature fail -%r!\n", status);
    return Fail(status);
  }
  volatile bool done = false;
  auto event = fw::CreateEvent(efi::event_type::kNotifySignal, efi::tpl::kCallback, MarkDone, const_cast<bool*>(&done));
  if (!event) {
    Trace("Cable_Init create event fail -%r!\n", event.status());
    return Fail(event.status());
  }
  status = dhcp->Start(dhcp, event->get());
  if (efi::IsError(status) && status != status::kAlreadyStarted) {
    Trace("Cable_Init start fail -%r!\n", status);
    return Fail(status);
  }
  auto deadline = TRY(Deadline::Create());
  TRY(deadline.Arm(kDhcpWait100ns));
  while (!done) {
    if (deadline.Expired()) {
      dhcp->Stop(dhcp);
      Trace("Cable_Init timeout fail -%r!\n", status::kTimeout);
      return Fail(status::kTimeout);
    }
    fw::Stall(kPollStepMicroseconds);
  }
  return Ok();
}

}  // namespace

Result<void> CableInit(efi::Handle image, efi::Handle controller, efi::Ip4IpConfigData& config) {
  if (image == nullptr || controller == nullptr) {
    Trace("Cable_Init invalid parameters!\n");
    return Fail(status::kInvalidParameter);
  }
  DhcpSession session(image, controller);
  efi::Dhcp4Protocol* dhcp = TRY(session.Open());
  efi::Dhcp4ModeData mode{};
  TRY_STATUS(dhcp->GetModeData(dhcp, &mode));
  if (mode.state == efi::Dhcp4State::Bound) {
    Trace("Cable_Init DHCP already complete!\n");
  } else {
    TRY(StartAndWait(dhcp));
    TRY_STATUS(dhcp->GetModeData(dhcp, &mode));
  }
  if (mode.state != efi::Dhcp4State::Bound) {
    Trace("Cable_Init: the DHCP session ended unbound\n");
    return Fail(status::kNoMapping);
  }
  auto route = TRY(fw::PoolNew<efi::Ip4RouteTable>(sizeof(efi::Ip4RouteTable)));
  route->gatewayAddress = mode.routerAddress;
  config.stationAddress = mode.clientAddress;
  config.subnetMask = mode.subnetMask;
  config.routeTableSize = 1;
  // The route block belongs to the configuration from now on; a previous one stays with its owner.
  config.routeTable = route.release();
  Trace("Cable_Init start success:\n");
  TraceAddress(mode.clientAddress);
  TraceAddress(mode.subnetMask);
  TraceAddress(mode.routerAddress);
  return Ok();
}

}  // namespace vorn::net
