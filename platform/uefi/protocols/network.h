// The firmware's IPv4 network stack as the update client uses it: service bindings that make
// children, DHCP4 for a lease, UDP4 for name queries, TCP4 for HTTP, and the GUIDs of the managed
// network, IPv4 and IPv4 configuration protocols whose handles are only listed or held.
#pragma once

#include <cstddef>

#include "platform/uefi/base.h"
#include "platform/uefi/system_table.h"

namespace efi {

// ---- GUIDs ---------------------------------------------------------------------------------------

inline constexpr Guid kDhcp4ServiceBindingProtocolGuid = {
    0x9D9A39D8, 0xBD42, 0x4A73, {0xA4, 0xD5, 0x8E, 0xE9, 0x4B, 0xE1, 0x13, 0x80}};
inline constexpr Guid kDhcp4ProtocolGuid = {
    0x8A219718, 0x4EF5, 0x4761, {0x91, 0xC8, 0xC0, 0xF0, 0x4B, 0xDA, 0x9E, 0x56}};
inline constexpr Guid kUdp4ServiceBindingProtocolGuid = {
    0x83F01464, 0x99BD, 0x45E5, {0xB3, 0x83, 0xAF, 0x63, 0x05, 0xD8, 0xE9, 0xE6}};
inline constexpr Guid kUdp4ProtocolGuid = {
    0x3AD9DF29, 0x4501, 0x478D, {0xB1, 0xF8, 0x7F, 0x7F, 0xE7, 0x0E, 0x50, 0xF3}};
inline constexpr Guid kTcp4ServiceBindingProtocolGuid = {
    0x00720665, 0x67EB, 0x4A99, {0xBA, 0xF7, 0xD3, 0xC3, 0x3A, 0x1C, 0x7C, 0xC9}};
inline constexpr Guid kTcp4ProtocolGuid = {
    0x65530BC7, 0xA359, 0x410F, {0xB0, 0x10, 0x5A, 0xAD, 0xC7, 0xEC, 0x2B, 0x62}};
inline constexpr Guid kManagedNetworkServiceBindingProtocolGuid = {
    0xF36FF770, 0xA7E1, 0x42CF, {0x9E, 0xD2, 0x56, 0xF0, 0xF2, 0x71, 0xF4, 0x4C}};
inline constexpr Guid kManagedNetworkProtocolGuid = {
    0x7AB33A91, 0xACE5, 0x4326, {0xB5, 0x72, 0xE7, 0xEE, 0x33, 0xD3, 0x9F, 0x16}};
inline constexpr Guid kIp4ServiceBindingProtocolGuid = {
    0xC51711E7, 0xB4BF, 0x404A, {0xBF, 0xB8, 0x0A, 0x04, 0x8E, 0xF1, 0xFF, 0xE4}};
inline constexpr Guid kIp4ProtocolGuid = {0x41D94CD2, 0x35B6, 0x455A, {0x82, 0x58, 0xD4, 0xE5, 0x13, 0x34, 0xAA, 0xDD}};
inline constexpr Guid kIp4Config2ProtocolGuid = {
    0x5B446ED1, 0xE30B, 0x4FAA, {0x87, 0x1A, 0x36, 0x54, 0xEC, 0xA3, 0x60, 0x80}};

// ---- Shared records ------------------------------------------------------------------------------

// An IPv4 address in network order: byte 0 is the first dotted number.
struct Ipv4Address {
  uint8_t addr[4];
  friend constexpr bool operator==(const Ipv4Address&, const Ipv4Address&) = default;
};
static_assert(sizeof(Ipv4Address) == 4);

struct MacAddress {
  uint8_t addr[32];
};
static_assert(sizeof(MacAddress) == 32);

struct Ip4RouteTable {
  Ipv4Address subnetAddress;
  Ipv4Address subnetMask;
  Ipv4Address gatewayAddress;
};
static_assert(sizeof(Ip4RouteTable) == 12);

// EFI_IP4_IPCONFIG_DATA: an interface's address, mask and routes.
struct Ip4IpConfigData {
  Ipv4Address stationAddress;
  Ipv4Address subnetMask;
  uint32_t routeTableSize;
  Ip4RouteTable* routeTable;
};
static_assert(sizeof(Ip4IpConfigData) == 24);
static_assert(offsetof(Ip4IpConfigData, routeTable) == 16);

struct ServiceBindingProtocol {
  Status EFIAPI (*CreateChild)(ServiceBindingProtocol* self, Handle* childHandle);
  Status EFIAPI (*DestroyChild)(ServiceBindingProtocol* self, Handle childHandle);
};

// Network-specific status codes.
namespace status {
inline constexpr Status kConnectionFin = Error(104);
inline constexpr Status kConnectionReset = Error(105);
inline constexpr Status kConnectionRefused = Error(106);
}  // namespace status

// ---- DHCP4 ---------------------------------------------------------------------------------------

enum class Dhcp4State : uint32_t {
  Stopped,
  Init,
  Selecting,
  Requesting,
  Bound,
  Renewing,
  Rebinding,
  InitReboot,
  Rebooting,
};

// The points of a DHCP session at which the driver calls the configured callback.
enum class Dhcp4Event : uint32_t {
  SendDiscover = 1,
  ReceivedOffer,
  SelectOffer,
  SendRequest,
  ReceivedAck,
  ReceivedNak,
  SendDecline,
  BoundCompleted,
  EnterRenewing,
  EnterRebinding,
  AddressLost,
  Fail,
};

struct Dhcp4Protocol;
// EFI_SUCCESS goes on; in the Selecting state it also takes the offer just received.
using Dhcp4Callback = Status EFIAPI (*)(Dhcp4Protocol* self, void* context, Dhcp4State state, Dhcp4Event event,
                                        void* packet, void** newPacket);

struct Dhcp4PacketOption {
  uint8_t opCode;
  uint8_t length;
  uint8_t data[1];
};

struct Dhcp4ConfigData {
  uint32_t discoverTryCount;
  uint32_t* discoverTimeout;
  uint32_t requestTryCount;
  uint32_t* requestTimeout;
  Ipv4Address clientAddress;
  Dhcp4Callback dhcp4Callback;
  void* callbackContext;
  uint32_t optionCount;
  Dhcp4PacketOption** optionList;
};
static_assert(sizeof(Dhcp4ConfigData) == 72);
static_assert(offsetof(Dhcp4ConfigData, optionList) == 64);

struct Dhcp4ModeData {
  Dhcp4State state;
  Dhcp4ConfigData configData;
  Ipv4Address clientAddress;
  MacAddress clientMacAddress;
  Ipv4Address serverAddress;
  Ipv4Address routerAddress;
  Ipv4Address subnetMask;
  uint32_t leaseTime;
  void* replyPacket;
};
static_assert(offsetof(Dhcp4ModeData, clientAddress) == 80);
static_assert(offsetof(Dhcp4ModeData, routerAddress) == 120);
static_assert(offsetof(Dhcp4ModeData, subnetMask) == 124);
static_assert(sizeof(Dhcp4ModeData) == 144);

struct Dhcp4Protocol {
  Status EFIAPI (*GetModeData)(Dhcp4Protocol* self, Dhcp4ModeData* modeData);
  Status EFIAPI (*Configure)(Dhcp4Protocol* self, const Dhcp4ConfigData* configData);
  Status EFIAPI (*Start)(Dhcp4Protocol* self, Event completionEvent);
  void* RenewRebind;
  void* Release;
  Status EFIAPI (*Stop)(Dhcp4Protocol* self);
  void* Build;
  void* TransmitReceive;
  void* Parse;
};

// ---- UDP4 ----------------------------------------------------------------------------------------

struct Udp4ConfigData {
  Boolean acceptBroadcast;
  Boolean acceptPromiscuous;
  Boolean acceptAnyPort;
  Boolean allowDuplicatePort;
  uint8_t typeOfService;
  uint8_t timeToLive;
  Boolean doNotFragment;
  uint32_t receiveTimeout;
  uint32_t transmitTimeout;
  Boolean useDefaultAddress;
  Ipv4Address stationAddress;
  Ipv4Address subnetMask;
  uint16_t stationPort;
  Ipv4Address remoteAddress;
  uint16_t remotePort;
};
static_assert(offsetof(Udp4ConfigData, receiveTimeout) == 8);
static_assert(offsetof(Udp4ConfigData, stationAddress) == 17);
static_assert(offsetof(Udp4ConfigData, stationPort) == 26);
static_assert(offsetof(Udp4ConfigData, remotePort) == 32);
static_assert(sizeof(Udp4ConfigData) == 36);

struct Udp4SessionData {
  Ipv4Address sourceAddress;
  uint16_t sourcePort;
  Ipv4Address destinationAddress;
  uint16_t destinationPort;
};
static_assert(sizeof(Udp4SessionData) == 12);

struct Udp4FragmentData {
  uint32_t fragmentLength;
  void* fragmentBuffer;
};
static_assert(sizeof(Udp4FragmentData) == 16);

struct Udp4TransmitData {
  Udp4SessionData* udpSessionData;
  Ipv4Address* gatewayAddress;
  uint32_t dataLength;
  uint32_t fragmentCount;
  Udp4FragmentData fragmentTable[1];
};
static_assert(sizeof(Udp4TransmitData) == 40);

struct Udp4ReceiveData {
  Time timeStamp;
  Event recycleSignal;
  Udp4SessionData udpSession;
  uint32_t dataLength;
  uint32_t fragmentCount;
  Udp4FragmentData fragmentTable[1];
};
static_assert(offsetof(Udp4ReceiveData, dataLength) == 36);
static_assert(offsetof(Udp4ReceiveData, fragmentTable) == 48);

struct Udp4CompletionToken {
  Event event;
  Status status;
  union {
    Udp4ReceiveData* rxData;
    Udp4TransmitData* txData;
  } packet;
};
static_assert(sizeof(Udp4CompletionToken) == 24);

struct Udp4Protocol {
  Status EFIAPI (*GetModeData)(Udp4Protocol* self, Udp4ConfigData* udpConfigData, void* ip4ModeData,
                               void* mnpConfigData, void* snpModeData);
  Status EFIAPI (*Configure)(Udp4Protocol* self, const Udp4ConfigData* udpConfigData);
  void* Groups;
  Status EFIAPI (*Routes)(Udp4Protocol* self, Boolean deleteRoute, const Ipv4Address* subnetAddress,
                          const Ipv4Address* subnetMask, const Ipv4Address* gatewayAddress);
  Status EFIAPI (*Transmit)(Udp4Protocol* self, Udp4CompletionToken* token);
  Status EFIAPI (*Receive)(Udp4Protocol* self, Udp4CompletionToken* token);
  Status EFIAPI (*Cancel)(Udp4Protocol* self, Udp4CompletionToken* token);
  Status EFIAPI (*Poll)(Udp4Protocol* self);
};

// ---- TCP4 ----------------------------------------------------------------------------------------

struct Tcp4AccessPoint {
  Boolean useDefaultAddress;
  Ipv4Address stationAddress;
  Ipv4Address subnetMask;
  uint16_t stationPort;
  Ipv4Address remoteAddress;
  uint16_t remotePort;
  Boolean activeFlag;
};
static_assert(offsetof(Tcp4AccessPoint, stationPort) == 10);
static_assert(offsetof(Tcp4AccessPoint, remotePort) == 16);
static_assert(sizeof(Tcp4AccessPoint) == 20);

// What GetModeData reports of a connection.
enum class Tcp4ConnectionState : uint32_t {
  Closed,
  Listen,
  SynSent,
  SynReceived,
  Established,
  FinWait1,
  FinWait2,
  Closing,
  TimeWait,
  CloseWait,
  LastAck,
};

struct Tcp4Option {
  uint32_t receiveBufferSize;
  uint32_t sendBufferSize;
  uint32_t maxSynBackLog;
  uint32_t connectionTimeout;
  uint32_t dataRetries;
  uint32_t finTimeout;
  uint32_t timeWaitTimeout;
  uint32_t keepAliveProbes;
  uint32_t keepAliveTime;
  uint32_t keepAliveInterval;
  Boolean enableNagle;
  Boolean enableTimeStamp;
  Boolean enableWindowScaling;
  Boolean enableSelectiveAck;
  Boolean enablePathMtuDiscovery;
};
static_assert(sizeof(Tcp4Option) == 48);

struct Tcp4ConfigData {
  uint8_t typeOfService;
  uint8_t timeToLive;
  Tcp4AccessPoint accessPoint;
  Tcp4Option* controlOption;
};
static_assert(offsetof(Tcp4ConfigData, accessPoint) == 2);
static_assert(offsetof(Tcp4ConfigData, controlOption) == 24);
static_assert(sizeof(Tcp4ConfigData) == 32);

struct Tcp4CompletionToken {
  Event event;
  Status status;
};

struct Tcp4ConnectionToken {
  Tcp4CompletionToken completionToken;
};

struct Tcp4FragmentData {
  uint32_t fragmentLength;
  void* fragmentBuffer;
};
static_assert(sizeof(Tcp4FragmentData) == 16);

struct Tcp4ReceiveData {
  Boolean urgentFlag;
  uint32_t dataLength;
  uint32_t fragmentCount;
  Tcp4FragmentData fragmentTable[1];
};
static_assert(offsetof(Tcp4ReceiveData, fragmentTable) == 16);

struct Tcp4TransmitData {
  Boolean push;
  Boolean urgent;
  uint32_t dataLength;
  uint32_t fragmentCount;
  Tcp4FragmentData fragmentTable[1];
};
static_assert(offsetof(Tcp4TransmitData, dataLength) == 4);
static_assert(offsetof(Tcp4TransmitData, fragmentTable) == 16);

struct Tcp4IoToken {
  Tcp4CompletionToken completionToken;
  union {
    Tcp4ReceiveData* rxData;
    Tcp4TransmitData* txData;
  } packet;
};
static_assert(sizeof(Tcp4IoToken) == 24);

struct Tcp4CloseToken {
  Tcp4CompletionToken completionToken;
  Boolean abortOnClose;
};
static_assert(sizeof(Tcp4CloseToken) == 24);

struct Tcp4Protocol {
  Status EFIAPI (*GetModeData)(Tcp4Protocol* self, uint32_t* tcp4State, Tcp4ConfigData* tcp4ConfigData,
                               void* ip4ModeData, void* mnpConfigData, void* snpModeData);
  Status EFIAPI (*Configure)(Tcp4Protocol* self, const Tcp4ConfigData* tcpConfigData);
  Status EFIAPI (*Routes)(Tcp4Protocol* self, Boolean deleteRoute, const Ipv4Address* subnetAddress,
                          const Ipv4Address* subnetMask, const Ipv4Address* gatewayAddress);
  Status EFIAPI (*Connect)(Tcp4Protocol* self, Tcp4ConnectionToken* connectionToken);
  void* Accept;
  Status EFIAPI (*Transmit)(Tcp4Protocol* self, Tcp4IoToken* token);
  Status EFIAPI (*Receive)(Tcp4Protocol* self, Tcp4IoToken* token);
  Status EFIAPI (*Close)(Tcp4Protocol* self, Tcp4CloseToken* closeToken);
  Status EFIAPI (*Cancel)(Tcp4Protocol* self, Tcp4CompletionToken* token);
  Status EFIAPI (*Poll)(Tcp4Protocol* self);
};

// ---- Managed Network (raw Ethernet frames) -------------------------------------------------------

struct ManagedNetworkConfigData {
  uint32_t receivedQueueTimeoutValue;
  uint32_t transmitQueueTimeoutValue;
  uint16_t protocolTypeFilter;  // 0: every EtherType
  Boolean enableUnicastReceive;
  Boolean enableMulticastReceive;
  Boolean enableBroadcastReceive;
  Boolean enablePromiscuousReceive;
  Boolean flushQueuesOnReset;
  Boolean enableReceiveTimestamps;
  Boolean disableBackgroundPolling;
};
static_assert(sizeof(ManagedNetworkConfigData) == 20);

// EFI_SIMPLE_NETWORK_MODE, as Managed Network's GetModeData fills it.
struct SimpleNetworkMode {
  uint32_t state;
  uint32_t hwAddressSize;
  uint32_t mediaHeaderSize;
  uint32_t maxPacketSize;
  uint32_t nvRamSize;
  uint32_t nvRamAccessSize;
  uint32_t receiveFilterMask;
  uint32_t receiveFilterSetting;
  uint32_t maxMCastFilterCount;
  uint32_t mCastFilterCount;
  MacAddress mCastFilter[16];
  MacAddress currentAddress;
  MacAddress broadcastAddress;
  MacAddress permanentAddress;
  uint8_t ifType;
  Boolean macAddressChangeable;
  Boolean multipleTxSupported;
  Boolean mediaPresentSupported;
  Boolean mediaPresent;
};
static_assert(offsetof(SimpleNetworkMode, currentAddress) == 552);
static_assert(sizeof(SimpleNetworkMode) == 656);

struct ManagedNetworkReceiveData {
  Time timestamp;
  Event recycleEvent;
  uint32_t packetLength;
  uint32_t headerLength;
  uint32_t addressLength;
  uint32_t dataLength;
  Boolean broadcastFlag;
  Boolean multicastFlag;
  Boolean promiscuousFlag;
  uint16_t protocolType;
  void* destinationAddress;
  void* sourceAddress;
  void* mediaHeader;
  void* packetData;
};
static_assert(offsetof(ManagedNetworkReceiveData, protocolType) == 44);
static_assert(sizeof(ManagedNetworkReceiveData) == 80);

struct ManagedNetworkFragmentData {
  uint32_t fragmentLength;
  void* fragmentBuffer;
};

struct ManagedNetworkTransmitData {
  MacAddress* destinationAddress;  // null: the fragments carry the media header
  MacAddress* sourceAddress;
  uint16_t protocolType;
  uint32_t dataLength;
  uint16_t headerLength;
  uint16_t fragmentCount;
  ManagedNetworkFragmentData fragmentTable[1];
};
static_assert(offsetof(ManagedNetworkTransmitData, fragmentTable) == 32);
static_assert(sizeof(ManagedNetworkTransmitData) == 48);

struct ManagedNetworkCompletionToken {
  Event event;
  Status status;
  union {
    ManagedNetworkReceiveData* rxData;
    ManagedNetworkTransmitData* txData;
  } packet;
};
static_assert(sizeof(ManagedNetworkCompletionToken) == 24);

struct ManagedNetworkProtocol {
  Status EFIAPI (*GetModeData)(ManagedNetworkProtocol* self, ManagedNetworkConfigData* mnpConfigData,
                               SimpleNetworkMode* snpModeData);
  Status EFIAPI (*Configure)(ManagedNetworkProtocol* self, const ManagedNetworkConfigData* mnpConfigData);
  Status EFIAPI (*McastIpToMac)(ManagedNetworkProtocol* self, Boolean ipv6Flag, const void* ipAddress,
                                MacAddress* macAddress);
  Status EFIAPI (*Groups)(ManagedNetworkProtocol* self, Boolean joinFlag, const MacAddress* macAddress);
  Status EFIAPI (*Transmit)(ManagedNetworkProtocol* self, ManagedNetworkCompletionToken* token);
  Status EFIAPI (*Receive)(ManagedNetworkProtocol* self, ManagedNetworkCompletionToken* token);
  Status EFIAPI (*Cancel)(ManagedNetworkProtocol* self, ManagedNetworkCompletionToken* token);
  Status EFIAPI (*Poll)(ManagedNetworkProtocol* self);
};

}  // namespace efi
