// The system table and the boot and runtime service tables, member for member in the order the
// firmware lays them out. Everything the driver asks of the firmware goes through these tables.
#pragma once

#include "platform/uefi/base.h"

namespace efi {

struct SimpleTextInputProtocol;
struct SimpleTextOutputProtocol;
struct DevicePathProtocol;
struct CapsuleHeader;

enum class AllocateType : uint32_t { AnyPages, MaxAddress, Address };

enum class MemoryType : uint32_t {
  Reserved,
  LoaderCode,
  LoaderData,
  BootServicesCode,
  BootServicesData,
  RuntimeServicesCode,
  RuntimeServicesData,
  Conventional,
  Unusable,
  AcpiReclaim,
  AcpiNvs,
  MemoryMappedIo,
  MemoryMappedIoPortSpace,
  PalCode,
  Persistent,
};

// One entry of the memory map. Walk a map by the descriptor size GetMemoryMap reports, which may
// be larger than this structure.
struct MemoryDescriptor {
  MemoryType type;
  uint32_t pad;
  PhysicalAddress physicalStart;
  VirtualAddress virtualStart;
  uint64_t numberOfPages;
  uint64_t attribute;
};
static_assert(sizeof(MemoryDescriptor) == 40);
inline constexpr uint32_t kMemoryDescriptorVersion = 1;

enum class TimerDelay : uint32_t { Cancel, Periodic, Relative };

enum class InterfaceType : uint32_t { Native };

enum class LocateSearchType : uint32_t { AllHandles, ByRegisterNotify, ByProtocol };

enum class ResetType : uint32_t { Cold, Warm, Shutdown, PlatformSpecific };

namespace event_type {
inline constexpr uint32_t kTimer = 0x80000000;
inline constexpr uint32_t kRuntime = 0x40000000;
inline constexpr uint32_t kNotifyWait = 0x00000100;
inline constexpr uint32_t kNotifySignal = 0x00000200;
inline constexpr uint32_t kSignalExitBootServices = 0x00000201;
inline constexpr uint32_t kSignalVirtualAddressChange = 0x60000202;
}  // namespace event_type

// Event groups that CreateEventEx names instead of the two signal types above.
inline constexpr Guid kEventGroupExitBootServicesGuid = {
    0x27ABF055, 0xB1B8, 0x4C26, {0x80, 0x48, 0x74, 0x8F, 0x37, 0xBA, 0xA2, 0xDF}};
inline constexpr Guid kEventGroupVirtualAddressChangeGuid = {
    0x13FA7698, 0xC831, 0x49C7, {0x87, 0xEA, 0x8F, 0x43, 0xFC, 0xC2, 0x51, 0x96}};

namespace open_protocol {
inline constexpr uint32_t kByHandleProtocol = 0x01;
inline constexpr uint32_t kGetProtocol = 0x02;
inline constexpr uint32_t kTestProtocol = 0x04;
inline constexpr uint32_t kByChildController = 0x08;
inline constexpr uint32_t kByDriver = 0x10;
inline constexpr uint32_t kExclusive = 0x20;
}  // namespace open_protocol

namespace variable_attribute {
inline constexpr uint32_t kNonVolatile = 0x01;
inline constexpr uint32_t kBootServiceAccess = 0x02;
inline constexpr uint32_t kRuntimeAccess = 0x04;
inline constexpr uint32_t kHardwareErrorRecord = 0x08;
inline constexpr uint32_t kTimeBasedAuthenticatedWrite = 0x20;
inline constexpr uint32_t kAppendWrite = 0x40;
}  // namespace variable_attribute

using EventNotify = void EFIAPI (*)(Event event, void* context);

struct OpenProtocolInformationEntry {
  Handle agentHandle;
  Handle controllerHandle;
  uint32_t attributes;
  uint32_t openCount;
};

struct BootServices {
  TableHeader header;

  Tpl EFIAPI (*RaiseTpl)(Tpl newTpl);
  void EFIAPI (*RestoreTpl)(Tpl oldTpl);

  Status EFIAPI (*AllocatePages)(AllocateType type, MemoryType memoryType, uintptr_t pages, PhysicalAddress* memory);
  Status EFIAPI (*FreePages)(PhysicalAddress memory, uintptr_t pages);
  Status EFIAPI (*GetMemoryMap)(uintptr_t* mapSize, MemoryDescriptor* map, uintptr_t* mapKey, uintptr_t* descriptorSize,
                                uint32_t* descriptorVersion);
  Status EFIAPI (*AllocatePool)(MemoryType poolType, uintptr_t size, void** buffer);
  Status EFIAPI (*FreePool)(void* buffer);

  Status EFIAPI (*CreateEvent)(uint32_t type, Tpl notifyTpl, EventNotify notify, void* context, Event* event);
  Status EFIAPI (*SetTimer)(Event event, TimerDelay type, uint64_t triggerTime);
  Status EFIAPI (*WaitForEvent)(uintptr_t count, Event* events, uintptr_t* index);
  Status EFIAPI (*SignalEvent)(Event event);
  Status EFIAPI (*CloseEvent)(Event event);
  Status EFIAPI (*CheckEvent)(Event event);

  Status EFIAPI (*InstallProtocolInterface)(Handle* handle, const Guid* protocol, InterfaceType type, void* interface);
  Status EFIAPI (*ReinstallProtocolInterface)(Handle handle, const Guid* protocol, void* oldInterface,
                                              void* newInterface);
  Status EFIAPI (*UninstallProtocolInterface)(Handle handle, const Guid* protocol, void* interface);
  Status EFIAPI (*HandleProtocol)(Handle handle, const Guid* protocol, void** interface);
  void* reserved;
  Status EFIAPI (*RegisterProtocolNotify)(const Guid* protocol, Event event, void** registration);
  Status EFIAPI (*LocateHandle)(LocateSearchType searchType, const Guid* protocol, void* searchKey,
                                uintptr_t* bufferSize, Handle* buffer);
  Status EFIAPI (*LocateDevicePath)(const Guid* protocol, DevicePathProtocol** devicePath, Handle* device);
  Status EFIAPI (*InstallConfigurationTable)(const Guid* guid, void* table);

  Status EFIAPI (*LoadImage)(Boolean bootPolicy, Handle parentImage, DevicePathProtocol* devicePath, void* sourceBuffer,
                             uintptr_t sourceSize, Handle* imageHandle);
  Status EFIAPI (*StartImage)(Handle imageHandle, uintptr_t* exitDataSize, Char16** exitData);
  Status EFIAPI (*Exit)(Handle imageHandle, Status exitStatus, uintptr_t exitDataSize, Char16* exitData);
  Status EFIAPI (*UnloadImage)(Handle imageHandle);
  Status EFIAPI (*ExitBootServices)(Handle imageHandle, uintptr_t mapKey);

  Status EFIAPI (*GetNextMonotonicCount)(uint64_t* count);
  Status EFIAPI (*Stall)(uintptr_t microseconds);
  Status EFIAPI (*SetWatchdogTimer)(uintptr_t timeout, uint64_t watchdogCode, uintptr_t dataSize, Char16* watchdogData);

  Status EFIAPI (*ConnectController)(Handle controller, Handle* driverImage, DevicePathProtocol* remainingDevicePath,
                                     Boolean recursive);
  Status EFIAPI (*DisconnectController)(Handle controller, Handle driverImage, Handle childHandle);

  Status EFIAPI (*OpenProtocol)(Handle handle, const Guid* protocol, void** interface, Handle agent, Handle controller,
                                uint32_t attributes);
  Status EFIAPI (*CloseProtocol)(Handle handle, const Guid* protocol, Handle agent, Handle controller);
  Status EFIAPI (*OpenProtocolInformation)(Handle handle, const Guid* protocol, OpenProtocolInformationEntry** entries,
                                           uintptr_t* count);

  Status EFIAPI (*ProtocolsPerHandle)(Handle handle, Guid*** protocols, uintptr_t* count);
  Status EFIAPI (*LocateHandleBuffer)(LocateSearchType searchType, const Guid* protocol, void* searchKey,
                                      uintptr_t* count, Handle** buffer);
  Status EFIAPI (*LocateProtocol)(const Guid* protocol, void* registration, void** interface);
  // Both take a null-terminated list of (GUID*, interface) pairs.
  Status EFIAPI (*InstallMultipleProtocolInterfaces)(Handle* handle, ...);
  Status EFIAPI (*UninstallMultipleProtocolInterfaces)(Handle handle, ...);

  Status EFIAPI (*CalculateCrc32)(const void* data, uintptr_t size, uint32_t* crc32);
  void EFIAPI (*CopyMem)(void* destination, const void* source, uintptr_t length);
  void EFIAPI (*SetMem)(void* buffer, uintptr_t size, uint8_t value);
  Status EFIAPI (*CreateEventEx)(uint32_t type, Tpl notifyTpl, EventNotify notify, const void* context,
                                 const Guid* eventGroup, Event* event);
};
static_assert(offsetof(BootServices, AllocatePool) == 0x40);
static_assert(offsetof(BootServices, LocateProtocol) == 0x140);
static_assert(sizeof(BootServices) == 0x178);

struct RuntimeServices {
  TableHeader header;

  Status EFIAPI (*GetTime)(Time* time, TimeCapabilities* capabilities);
  Status EFIAPI (*SetTime)(const Time* time);
  Status EFIAPI (*GetWakeupTime)(Boolean* enabled, Boolean* pending, Time* time);
  Status EFIAPI (*SetWakeupTime)(Boolean enable, const Time* time);

  Status EFIAPI (*SetVirtualAddressMap)(uintptr_t mapSize, uintptr_t descriptorSize, uint32_t descriptorVersion,
                                        MemoryDescriptor* map);
  Status EFIAPI (*ConvertPointer)(uintptr_t debugDisposition, void** address);

  Status EFIAPI (*GetVariable)(const Char16* name, const Guid* vendor, uint32_t* attributes, uintptr_t* dataSize,
                               void* data);
  Status EFIAPI (*GetNextVariableName)(uintptr_t* nameSize, Char16* name, Guid* vendor);
  Status EFIAPI (*SetVariable)(const Char16* name, const Guid* vendor, uint32_t attributes, uintptr_t dataSize,
                               const void* data);

  Status EFIAPI (*GetNextHighMonotonicCount)(uint32_t* highCount);
  void EFIAPI (*ResetSystem)(ResetType type, Status resetStatus, uintptr_t dataSize, const void* data);

  Status EFIAPI (*UpdateCapsule)(CapsuleHeader** capsules, uintptr_t count, PhysicalAddress scatterGather);
  Status EFIAPI (*QueryCapsuleCapabilities)(CapsuleHeader** capsules, uintptr_t count, uint64_t* maximumSize,
                                            ResetType* resetType);
  Status EFIAPI (*QueryVariableInfo)(uint32_t attributes, uint64_t* maximumStorage, uint64_t* remaining,
                                     uint64_t* maximumVariableSize);
};
static_assert(offsetof(RuntimeServices, GetVariable) == 0x48);
static_assert(sizeof(RuntimeServices) == 0x88);

struct ConfigurationTable {
  Guid vendorGuid;
  void* vendorTable;
};

struct SystemTable {
  TableHeader header;
  Char16* firmwareVendor;
  uint32_t firmwareRevision;
  Handle consoleInHandle;
  SimpleTextInputProtocol* conIn;
  Handle consoleOutHandle;
  SimpleTextOutputProtocol* conOut;
  Handle standardErrorHandle;
  SimpleTextOutputProtocol* stdErr;
  RuntimeServices* runtimeServices;
  BootServices* bootServices;
  uintptr_t tableEntryCount;
  ConfigurationTable* configurationTable;
};
static_assert(offsetof(SystemTable, bootServices) == 0x60);
static_assert(sizeof(SystemTable) == 0x78);

using ImageEntryPoint = Status EFIAPI (*)(Handle imageHandle, SystemTable* systemTable);

}  // namespace efi
