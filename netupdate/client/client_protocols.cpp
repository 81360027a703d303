#include "netupdate/client/client_protocols.h"

#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "netupdate/client/cable_link.h"
#include "netupdate/client/client_settings.h"
#include "netupdate/client/client_trace.h"
#include "netupdate/client/ipv4_text.h"
#include "platform/services/firmware.h"

namespace vorn::net {
namespace {

// At most this many characters of a host name or path handed in are read.
constexpr size_t kAsciiArgumentLimit = 1024;

// The current clients: each init replaces (and closes) the one before.
std::unique_ptr<DnsClient> gDns;
std::unique_ptr<HttpClient> gHttp;
efi::Handle gClientHandle = nullptr;
efi::Handle gClientImage = nullptr;

// A NUL-terminated ASCII argument, or nothing when it is null or has no terminator in reach.
std::optional<std::string_view> AsciiArgument(const char* text) {
  if (text == nullptr) return std::nullopt;
  const void* end = std::memchr(text, 0, kAsciiArgumentLimit);
  if (end == nullptr) return std::nullopt;
  return std::string_view(text, static_cast<const char*>(end) - text);
}

efi::Status ServiceHandles(const efi::Guid& binding, uintptr_t* count, efi::Handle** buffer, const char* failure) {
  if (count == nullptr || buffer == nullptr) return status::kInvalidParameter;
  const efi::Status located =
      fw::Boot().LocateHandleBuffer(efi::LocateSearchType::ByProtocol, &binding, nullptr, count, buffer);
  if (efi::IsError(located)) Trace(failure, located);
  return located;
}

// ---- Cable -----------------------------------------------------------------------------------------

efi::Status EFIAPI CableDeviceHandle(VornCableProtocol*, uintptr_t* count, efi::Handle** buffer) {
  return ServiceHandles(efi::kDhcp4ServiceBindingProtocolGuid, count, buffer,
                        "Locate Handle Buffer support Ip4 Config2 = %r\n");
}

efi::Status EFIAPI CableStart(VornCableProtocol* self, efi::Handle controller, efi::Ip4IpConfigData* ipConfig) {
  if (self == nullptr || controller == nullptr || ipConfig == nullptr) {
    Trace("Cable_Init invalid parameters!\n");
    return status::kInvalidParameter;
  }
  return CableInit(self->imageHandle, controller, *ipConfig).status();
}

efi::Status EFIAPI CableStop(VornCableProtocol*) { return status::kSuccess; }

// ---- PPPoE (the session operations belong to the PPPoE client) -------------------------------------

efi::Status EFIAPI PppoeDeviceHandle(VornPppoeProtocol*, uintptr_t* count, efi::Handle** buffer) {
  return ServiceHandles(efi::kManagedNetworkServiceBindingProtocolGuid, count, buffer, "Locate Handle Buffer = %r\n");
}
efi::Status EFIAPI PppoeInitUnsupported(VornPppoeProtocol*, efi::Handle, void**, void*) { return status::kUnsupported; }
efi::Status EFIAPI PppoeStepUnsupported(VornPppoeProtocol*, void*) { return status::kUnsupported; }
efi::Status EFIAPI PppoeSessionUnsupported(VornPppoeProtocol*, void*, efi::Ipv4Address*, efi::Ipv4Address*) {
  return status::kUnsupported;
}

// ---- DNS -------------------------------------------------------------------------------------------

efi::Status EFIAPI DnsDeviceHandle(VornDnsProtocol*, uintptr_t* count, efi::Handle** buffer) {
  return ServiceHandles(efi::kUdp4ServiceBindingProtocolGuid, count, buffer, "DNS : Locate Handle Buffer = %r\n");
}

efi::Status EFIAPI DnsInit(VornDnsProtocol* self, DnsClient** state, const efi::Ipv4Address* subnetMask) {
  if (self == nullptr || state == nullptr || subnetMask == nullptr) return status::kInvalidParameter;
  // The caller's old state goes now, so that a failure leaves it holding nothing.
  *state = nullptr;
  gDns.reset();
  gDns.reset(new (std::nothrow)
                 DnsClient(self->imageHandle, self->controllerHandle, ClientDnsLinkSettings(), *subnetMask));
  if (gDns == nullptr) {
    Trace("Allocate memory fail\n");
    return status::kOutOfResources;
  }
  *state = gDns.get();
  return status::kSuccess;
}

efi::Status EFIAPI DnsConnect(VornDnsProtocol*, efi::Handle device, efi::Ip4IpConfigData* ipConfig, DnsClient* state) {
  if (device == nullptr || state == nullptr) return status::kInvalidParameter;
  return state->Connect(device, ipConfig).status();
}

efi::Status EFIAPI DnsGetIpByName(VornDnsProtocol*, DnsClient* state, const char* name) {
  const auto host = AsciiArgument(name);
  if (state == nullptr || !host) return status::kInvalidParameter;
  return state->Resolve(*host);
}

efi::Status EFIAPI DnsGetIndexIpByName(VornDnsProtocol*, DnsClient* state) {
  if (state == nullptr) return status::kInvalidParameter;
  return state->Resolve(kIndexServer);
}

// ---- HTTP ------------------------------------------------------------------------------------------

efi::Status EFIAPI HttpDeviceHandle(VornHttpProtocol*, uintptr_t* count, efi::Handle** buffer) {
  return ServiceHandles(efi::kTcp4ServiceBindingProtocolGuid, count, buffer, "Error: Locate Handle Buffer = %r\n");
}

efi::Status EFIAPI HttpStrToIpv4(const efi::Char16* text, efi::Ipv4Address* address) {
  if (text == nullptr || address == nullptr) return status::kSuccess;
  size_t length = 0;
  while (length < kIpv4TextLimit && text[length] != 0) ++length;
  if (const auto parsed = ParseIpv4(std::u16string_view(text, length))) *address = *parsed;
  return status::kSuccess;
}

efi::Status EFIAPI HttpInit(VornHttpProtocol* self, HttpClient** state, const efi::Ipv4Address* station,
                            const efi::Ipv4Address* mask) {
  if (self == nullptr || state == nullptr || station == nullptr || mask == nullptr) return status::kInvalidParameter;
  *state = nullptr;
  // The interfaces must not point at a client that is about to go.
  if (self->clientState == gHttp.get()) self->clientState = nullptr;
  if (ClientProtocolRecords().download.clientState == gHttp.get())
    ClientProtocolRecords().download.clientState = nullptr;
  gHttp.reset();
  gHttp.reset(new (std::nothrow) HttpClient(self->imageHandle, self->controllerHandle, *station, *mask));
  if (gHttp == nullptr) {
    Trace("Allocate memory fail\n");
    return status::kOutOfResources;
  }
  *state = gHttp.get();
  return status::kSuccess;
}

efi::Status EFIAPI HttpConnect(VornHttpProtocol*, efi::Handle device, efi::Ip4IpConfigData* ipConfig,
                               HttpClient* state) {
  if (device == nullptr || state == nullptr) return status::kInvalidParameter;
  return state->Connect(device, ipConfig).status();
}

efi::Status EFIAPI HttpGetIndex(VornHttpProtocol*, HttpClient* state, const char* host, const char* path) {
  const auto hostText = AsciiArgument(host);
  const auto pathText = AsciiArgument(path);
  if (state == nullptr || !hostText || !pathText) return kHttpPlainError;
  return state->GetIndex(*hostText, *pathText);
}

efi::Status EFIAPI HttpDisconnectMember(VornHttpProtocol*, HttpClient* state) {
  if (state == nullptr) return status::kInvalidParameter;
  return state->Disconnect();
}

// ---- Download --------------------------------------------------------------------------------------

efi::Status EFIAPI DownloadFile(VornDownloadProtocol* self, const char* host, const char* path, efi::Boolean unzip,
                                efi::Boolean copyToUsb, void** rom, uint64_t* romSize) {
  const auto pathText = AsciiArgument(path);
  if (!pathText) return status::kInvalidParameter;
  const auto hostText = AsciiArgument(host);
  if (self == nullptr || self->clientState == nullptr || !hostText) return status::kNotReady;
  return self->clientState->DownloadFile(*hostText, *pathText, unzip != 0, copyToUsb != 0, rom, romSize);
}

efi::Status EFIAPI GetDownloadProgress(VornDownloadProtocol*, uint64_t* total, uint64_t* received) {
  const DownloadProgress progress = CurrentDownloadProgress();
  if (total != nullptr) *total = progress.total;
  if (received != nullptr) *received = progress.received;
  return status::kSuccess;
}

ClientRecords gRecords = {
    .cable = {.imageHandle = nullptr, .DeviceHandle = CableDeviceHandle, .Start = CableStart, .Stop = CableStop},
    .pppoe = {.imageHandle = nullptr,
              .controllerHandle = nullptr,
              .DeviceHandle = PppoeDeviceHandle,
              .PPPOEInit = PppoeInitUnsupported,
              .Discovery = PppoeStepUnsupported,
              .Session = PppoeSessionUnsupported,
              .PPPOE_Stop = PppoeStepUnsupported},
    .dns = {.imageHandle = nullptr,
            .controllerHandle = nullptr,
            .DNSDeviceHandle = DnsDeviceHandle,
            .DNSInit = DnsInit,
            .DNSConnect = DnsConnect,
            .GetIPbyName = DnsGetIpByName,
            .DNS_GetIdxIPbyName = DnsGetIndexIpByName},
    .http = {.imageHandle = nullptr,
             .controllerHandle = nullptr,
             .clientState = nullptr,
             .DeviceHandle = HttpDeviceHandle,
             .StrToIPv4 = HttpStrToIpv4,
             .HTTPInit = HttpInit,
             .HTTPConnect = HttpConnect,
             .GET_Idx = HttpGetIndex,
             .reserved = nullptr,
             .HttpDisconnect = HttpDisconnectMember},
    .download = {.clientState = nullptr, .Download_File = DownloadFile, .GetDownloadProgress = GetDownloadProgress},
};

template <typename Interface>
efi::Status OpenInterface(efi::Handle handle, const efi::Guid& guid, efi::Handle image, Interface*& out) {
  void* interface = nullptr;
  efi::Status opened = fw::Boot().OpenProtocol(handle, &guid, &interface, image, handle, efi::open_protocol::kByDriver);
  // A second connection attempt finds its own open still in place.
  if (opened == status::kAlreadyStarted) opened = status::kSuccess;
  if (!efi::IsError(opened)) out = static_cast<Interface*>(interface);
  return opened;
}

}  // namespace

ClientRecords& ClientProtocolRecords() { return gRecords; }

Result<ClientInterfaces> InstallClient(efi::Handle image) {
  ClientRecords& records = gRecords;
  const efi::Status installed = fw::Boot().InstallMultipleProtocolInterfaces(
      &gClientHandle, &kVornDnsProtocolGuid, &records.dns, &kVornHttpProtocolGuid, &records.http,
      &kVornPppoeProtocolGuid, &records.pppoe, &kVornCableProtocolGuid, &records.cable, &kVornDownloadProtocolGuid,
      &records.download, nullptr);
  if (efi::IsError(installed) && gClientHandle == nullptr) return Fail(installed);
  records.pppoe.imageHandle = records.http.imageHandle = records.dns.imageHandle = image;
  records.pppoe.controllerHandle = records.http.controllerHandle = records.dns.controllerHandle = gClientHandle;
  records.cable.imageHandle = image;
  gClientImage = image;

  ClientInterfaces interfaces{.handle = gClientHandle};
  efi::Status last = OpenInterface(gClientHandle, kVornCableProtocolGuid, image, interfaces.cable);
  last = OpenInterface(gClientHandle, kVornPppoeProtocolGuid, image, interfaces.pppoe);
  last = OpenInterface(gClientHandle, kVornDnsProtocolGuid, image, interfaces.dns);
  last = OpenInterface(gClientHandle, kVornHttpProtocolGuid, image, interfaces.http);
  last = OpenInterface(gClientHandle, kVornDownloadProtocolGuid, image, interfaces.download);
  if (efi::IsError(last)) return Fail(last);
  return interfaces;
}

void ReleaseClient() {
  ClientRecords& records = gRecords;
  records.http.clientState = records.download.clientState = nullptr;
  gHttp.reset();
  gDns.reset();
  ForgetResolution();
  if (gClientHandle == nullptr) return;
  for (const efi::Guid* guid : {&kVornCableProtocolGuid, &kVornPppoeProtocolGuid, &kVornDnsProtocolGuid,
                                &kVornHttpProtocolGuid, &kVornDownloadProtocolGuid})
    fw::Boot().CloseProtocol(gClientHandle, guid, gClientImage, gClientHandle);
  fw::Boot().UninstallMultipleProtocolInterfaces(gClientHandle, &kVornDnsProtocolGuid, &records.dns,
                                                 &kVornHttpProtocolGuid, &records.http, &kVornPppoeProtocolGuid,
                                                 &records.pppoe, &kVornCableProtocolGuid, &records.cable,
                                                 &kVornDownloadProtocolGuid, &records.download, nullptr);
  gClientHandle = nullptr;
  gClientImage = nullptr;
}

}  // namespace vorn::net
