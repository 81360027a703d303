#include "netupdate/ppp/pppoe_protocol.h"

#include "netupdate/client/client_protocols.h"
#include "netupdate/ppp/pppoe_service.h"

namespace vorn::ppp {
namespace {

// The interface hands the context back as an opaque pointer; one session at a time.
std::unique_ptr<PppoeService> gService;

PppoeService* FromContext(void* context) {
  return context != nullptr && context == gService.get() ? gService.get() : nullptr;
}

efi::Status EFIAPI PppoeInit(net::VornPppoeProtocol* self, efi::Handle controller, void** context, void* config) {
  if (self == nullptr || context == nullptr || config == nullptr) return efi::status::kInvalidParameter;
  gService.reset();
  auto service = PppoeService::Create(self->imageHandle, controller, *static_cast<PppoeConfig*>(config));
  if (!service) return service.status();
  gService = std::move(*service);
  *context = gService.get();
  return efi::status::kSuccess;
}

efi::Status EFIAPI Discovery(net::VornPppoeProtocol*, void* context) {
  PppoeService* service = FromContext(context);
  if (service == nullptr) return efi::status::kInvalidParameter;
  return service->Discover().status();
}

efi::Status EFIAPI Session(net::VornPppoeProtocol*, void* context, efi::Ipv4Address* local, efi::Ipv4Address* dns) {
  PppoeService* service = FromContext(context);
  if (service == nullptr || local == nullptr || dns == nullptr) return efi::status::kInvalidParameter;
  return service->RunSession(*local, *dns).status();
}

efi::Status EFIAPI Stop(net::VornPppoeProtocol*, void* context) {
  PppoeService* service = FromContext(context);
  if (service == nullptr) return efi::status::kInvalidParameter;
  return service->Stop().status();
}

}  // namespace

void EnablePppoeClient() {
  auto& record = net::ClientProtocolRecords().pppoe;
  record.PPPOEInit = PppoeInit;
  record.Discovery = Discovery;
  record.Session = Session;
  record.PPPOE_Stop = Stop;
}

}  // namespace vorn::ppp
