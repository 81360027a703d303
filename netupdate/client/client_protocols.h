// The five protocol interfaces of the update client, as the update screens call them: the wired
// link, the PPPoE link, name resolution, HTTP with the update index, and the download. Their
// records are laid out word by word as the interface fixes them; the operations return UEFI
// statuses, and a caller treats a status that is not an error as success (the one warning is
// kDnsResponseRejected, which no caller may take for an address).
#pragma once

#include "netupdate/client/dns_client.h"
#include "netupdate/client/http_client.h"
#include "platform/uefi/protocols/network.h"
#include "platform/uefi/protocols/pppoe_session.h"

namespace vorn::net {

inline constexpr efi::Guid kVornCableProtocolGuid = {
    0xAD5308BB, 0x8507, 0x4A42, {0xA9, 0x17, 0x45, 0x37, 0x0E, 0xDB, 0xCF, 0xFB}};
inline constexpr efi::Guid kVornPppoeProtocolGuid = {
    0x22F737C9, 0xF55B, 0x4DAF, {0xAC, 0x4E, 0xD7, 0x5E, 0xB6, 0x0F, 0xE6, 0x5A}};
inline constexpr efi::Guid kVornDnsProtocolGuid = {
    0x523E5D4F, 0x0EEA, 0x44E3, {0x95, 0x13, 0xD1, 0x5B, 0x92, 0xD2, 0x0F, 0x96}};
inline constexpr efi::Guid kVornHttpProtocolGuid = {
    0x91B026B9, 0x6411, 0x4E82, {0x84, 0x26, 0x3A, 0xB1, 0x7C, 0x27, 0xFC, 0x56}};
inline constexpr efi::Guid kVornDownloadProtocolGuid = {
    0xF43B7AC1, 0xF230, 0x4037, {0xB2, 0x08, 0x09, 0x5D, 0x64, 0x85, 0x8C, 0xB6}};
inline constexpr const efi::Guid& kVornPppoeDataGuid = efi::kVornPppoeDataGuid;

struct VornCableProtocol {
  efi::Handle imageHandle;
  efi::Status EFIAPI (*DeviceHandle)(VornCableProtocol* self, uintptr_t* count, efi::Handle** buffer);
  efi::Status EFIAPI (*Start)(VornCableProtocol* self, efi::Handle controller, efi::Ip4IpConfigData* ipConfig);
  efi::Status EFIAPI (*Stop)(VornCableProtocol* self);
};
static_assert(sizeof(VornCableProtocol) == 4 * sizeof(void*));

// The PPPoE client fills the four session operations (they answer EFI_UNSUPPORTED until then).
struct VornPppoeProtocol {
  efi::Handle imageHandle;
  efi::Handle controllerHandle;
  efi::Status EFIAPI (*DeviceHandle)(VornPppoeProtocol* self, uintptr_t* count, efi::Handle** buffer);
  efi::Status EFIAPI (*PPPOEInit)(VornPppoeProtocol* self, efi::Handle controller, void** context, void* config);
  efi::Status EFIAPI (*Discovery)(VornPppoeProtocol* self, void* context);
  efi::Status EFIAPI (*Session)(VornPppoeProtocol* self, void* context, efi::Ipv4Address* localAddress,
                                efi::Ipv4Address* dnsAddress);
  efi::Status EFIAPI (*PPPOE_Stop)(VornPppoeProtocol* self, void* context);
};
static_assert(sizeof(VornPppoeProtocol) == 7 * sizeof(void*));

struct VornDnsProtocol {
  efi::Handle imageHandle;
  efi::Handle controllerHandle;
  efi::Status EFIAPI (*DNSDeviceHandle)(VornDnsProtocol* self, uintptr_t* count, efi::Handle** buffer);
  efi::Status EFIAPI (*DNSInit)(VornDnsProtocol* self, DnsClient** state, const efi::Ipv4Address* subnetMask);
  efi::Status EFIAPI (*DNSConnect)(VornDnsProtocol* self, efi::Handle device, efi::Ip4IpConfigData* ipConfig,
                                   DnsClient* state);
  efi::Status EFIAPI (*GetIPbyName)(VornDnsProtocol* self, DnsClient* state, const char* name);
  efi::Status EFIAPI (*DNS_GetIdxIPbyName)(VornDnsProtocol* self, DnsClient* state);
};
static_assert(sizeof(VornDnsProtocol) == 7 * sizeof(void*));

struct VornHttpProtocol {
  efi::Handle imageHandle;
  efi::Handle controllerHandle;
  HttpClient* clientState;  // stored by the link bring-up after a successful HTTPConnect
  efi::Status EFIAPI (*DeviceHandle)(VornHttpProtocol* self, uintptr_t* count, efi::Handle** buffer);
  efi::Status EFIAPI (*StrToIPv4)(const efi::Char16* text, efi::Ipv4Address* address);
  efi::Status EFIAPI (*HTTPInit)(VornHttpProtocol* self, HttpClient** state, const efi::Ipv4Address* stationAddress,
                                 const efi::Ipv4Address* subnetMask);
  efi::Status EFIAPI (*HTTPConnect)(VornHttpProtocol* self, efi::Handle device, efi::Ip4IpConfigData* ipConfig,
                                    HttpClient* state);
  efi::Status EFIAPI (*GET_Idx)(VornHttpProtocol* self, HttpClient* state, const char* host, const char* path);
  void* reserved;
  efi::Status EFIAPI (*HttpDisconnect)(VornHttpProtocol* self, HttpClient* state);
};
static_assert(sizeof(VornHttpProtocol) == 10 * sizeof(void*));

struct VornDownloadProtocol {
  HttpClient* clientState;  // the same as the HTTP interface's
  efi::Status EFIAPI (*Download_File)(VornDownloadProtocol* self, const char* host, const char* path,
                                      efi::Boolean unzip, efi::Boolean copyToUsb, void** rom, uint64_t* romSize);
  efi::Status EFIAPI (*GetDownloadProgress)(VornDownloadProtocol* self, uint64_t* total, uint64_t* received);
};
static_assert(sizeof(VornDownloadProtocol) == 3 * sizeof(void*));

// What the system publishes on its image handle while a PPP session is up.
using VornPppoeData = efi::VornPppoeData;

// The interface records the client installs; the PPPoE client sets its operations in `pppoe`
// before the first installation.
struct ClientRecords {
  VornCableProtocol cable;
  VornPppoeProtocol pppoe;
  VornDnsProtocol dns;
  VornHttpProtocol http;
  VornDownloadProtocol download;
};
ClientRecords& ClientProtocolRecords();

// The interfaces as opened on the client handle.
struct ClientInterfaces {
  efi::Handle handle = nullptr;
  VornCableProtocol* cable = nullptr;
  VornPppoeProtocol* pppoe = nullptr;
  VornDnsProtocol* dns = nullptr;
  VornHttpProtocol* http = nullptr;
  VornDownloadProtocol* download = nullptr;
};

// Installs the five interfaces on the client handle (made the first time; later calls find them
// installed), writes their handle words and opens each BY_DRIVER for `image`. The status is that
// of the last open; an interface already opened counts as opened.
Result<ClientInterfaces> InstallClient(efi::Handle image);

// Closes the clients' connections, takes the interfaces off their handle and forgets every
// address; the next InstallClient starts afresh.
void ReleaseClient();

}  // namespace vorn::net
