/*
 * Implements the UEFI boot services as thin functions over the current machine: events, timers and
 * task priority go to its event queue, memory to its pool, handles and interfaces to its protocol
 * database, images to its image set and the rest mostly to its services object. The functions hold
 * no state of their own. Many of them first check the task priority and report a fault when the
 * caller runs too high. FillBootServices puts them all into a table and seals it with a checksum,
 * which must come last.
 */
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/firmware/event_queue.h"
#include "tests/firmware/fault.h"
#include "tests/firmware/images.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/pool_allocator.h"
#include "tests/firmware/protocol_database.h"
#include "tests/firmware/service_tables.h"

namespace vorn::testfw {
namespace {

using efi::Boolean;
using efi::Event;
using efi::Guid;
using efi::Handle;
using efi::Status;
using efi::Tpl;

// The machine is looked up on every call and not stored, so a filled table always acts on
// whichever machine is current.
EventQueue& Events() { return CurrentMachine().Events(); }
ProtocolDatabase& Protocols() { return CurrentMachine().Protocols(); }
PoolAllocator& Pool() { return CurrentMachine().Pool(); }

// Reports the call as a fault and also gives the caller a proper status, so the code under test
// sees a refusal if Fault returns.
Status Unsupported(const char* service) {
  Fault(std::string(service) + " is not provided by the in-memory firmware");
  return efi::status::kUnsupported;
}

// Memory, event and protocol services take the firmware's own lock at TPL_NOTIFY, so calling them
// from higher up would lower the priority under the caller: real firmware asserts.
void RequireNotifyOrLower(const char* service) {
  // TPL_NOTIFY itself is allowed: a call at 8 or 16 passes, one at 31 is a fault. The check
  // returns nothing, so the service goes on if Fault returns.
  if (Events().CurrentTpl() > efi::tpl::kNotify)
    Fault(std::string(service) + " was called at TPL " + std::to_string(Events().CurrentTpl()) + ", above TPL_NOTIFY");
}

// ---- Task priority and memory --------------------------------------------------------------------

Tpl EFIAPI RaiseTpl(Tpl level) { return Events().Raise(level); }
void EFIAPI RestoreTpl(Tpl level) { Events().Restore(level); }

Status EFIAPI AllocatePages(efi::AllocateType type, efi::MemoryType memoryType, uintptr_t pages,
                            efi::PhysicalAddress* memory) {
  RequireNotifyOrLower("AllocatePages");
  return Pool().AllocatePages(type, memoryType, pages, memory);
}
Status EFIAPI FreePages(efi::PhysicalAddress memory, uintptr_t pages) {
  RequireNotifyOrLower("FreePages");
  return Pool().FreePages(memory, pages);
}
Status EFIAPI GetMemoryMap(uintptr_t* size, efi::MemoryDescriptor* map, uintptr_t* key, uintptr_t* descriptorSize,
                           uint32_t* version) {
  return Pool().MemoryMap(size, map, key, descriptorSize, version);
}
Status EFIAPI AllocatePool(efi::MemoryType type, uintptr_t size, void** buffer) {
  RequireNotifyOrLower("AllocatePool");
  return Pool().Allocate(type, size, buffer);
}
Status EFIAPI FreePool(void* buffer) {
  RequireNotifyOrLower("FreePool");
  return Pool().Free(buffer);
}

// ---- Events -------------------------------------------------------------------------------------

Status EFIAPI CreateEvent(uint32_t type, Tpl tpl, efi::EventNotify notify, void* context, Event* event) {
  RequireNotifyOrLower("CreateEvent");
  // Both ways of creating an event end in the same Create. The null group makes this one an event
  // without a group.
  return Events().Create(type, tpl, notify, context, nullptr, event);
}
Status EFIAPI CreateEventEx(uint32_t type, Tpl tpl, efi::EventNotify notify, const void* context, const Guid* group,
                            Event* event) {
  RequireNotifyOrLower("CreateEventEx");
  return Events().Create(type, tpl, notify, context, group, event);
}
// UEFI allows setting a timer and signalling an event above TPL_NOTIFY, so neither has the
// priority check. The trigger counts units of 100 ns: 10,000 is one millisecond.
Status EFIAPI SetTimer(Event event, efi::TimerDelay type, uint64_t trigger) {
  return Events().SetTimer(event, type, trigger);
}
Status EFIAPI WaitForEvent(uintptr_t count, Event* events, uintptr_t* index) {
  return Events().Wait(count, events, index);
}
Status EFIAPI SignalEvent(Event event) { return Events().Signal(event); }
Status EFIAPI CloseEvent(Event event) {
  RequireNotifyOrLower("CloseEvent");
  return Events().Close(event);
}
Status EFIAPI CheckEvent(Event event) { return Events().Check(event); }

// ---- Protocols ----------------------------------------------------------------------------------

Status EFIAPI InstallProtocolInterface(Handle* handle, const Guid* protocol, efi::InterfaceType type, void* interface) {
  RequireNotifyOrLower("InstallProtocolInterface");
  // Native is the one interface type UEFI defines. Anything else is refused before the database is
  // touched.
  if (type != efi::InterfaceType::Native) return efi::status::kInvalidParameter;
  return Protocols().Install(handle, protocol, interface);
}
Status EFIAPI ReinstallProtocolInterface(Handle handle, const Guid* protocol, void* oldInterface, void* newInterface) {
  return Protocols().Reinstall(handle, protocol, oldInterface, newInterface);
}
Status EFIAPI UninstallProtocolInterface(Handle handle, const Guid* protocol, void* interface) {
  RequireNotifyOrLower("UninstallProtocolInterface");
  return Protocols().Uninstall(handle, protocol, interface);
}
Status EFIAPI HandleProtocol(Handle handle, const Guid* protocol, void** interface) {
  return Protocols().HandleProtocol(handle, protocol, interface);
}
Status EFIAPI RegisterProtocolNotify(const Guid* protocol, Event event, void** registration) {
  return Protocols().RegisterNotify(protocol, event, registration);
}
// The size is in bytes and is both read and written through the pointer, whereas
// LocateHandleBuffer below reports a number of handles.
Status EFIAPI LocateHandle(efi::LocateSearchType type, const Guid* protocol, void* key, uintptr_t* size,
                           Handle* buffer) {
  return Protocols().LocateHandle(type, protocol, key, size, buffer);
}
Status EFIAPI LocateDevicePath(const Guid* protocol, efi::DevicePathProtocol** path, Handle* device) {
  return Protocols().LocateDevicePath(protocol, path, device);
}
// The list of configuration tables hangs off the system table, so the machine's own system table
// is handed over to be updated.
Status EFIAPI InstallConfigurationTable(const Guid* guid, void* table) {
  Machine& machine = CurrentMachine();
  return machine.Services().InstallConfigurationTable(guid, table, *machine.System());
}
Status EFIAPI OpenProtocol(Handle handle, const Guid* protocol, void** interface, Handle agent, Handle controller,
                           uint32_t attributes) {
  return Protocols().Open(handle, protocol, interface, agent, controller, attributes);
}
Status EFIAPI CloseProtocol(Handle handle, const Guid* protocol, Handle agent, Handle controller) {
  return Protocols().CloseOpen(handle, protocol, agent, controller);
}
Status EFIAPI OpenProtocolInformation(Handle handle, const Guid* protocol, efi::OpenProtocolInformationEntry** entries,
                                      uintptr_t* count) {
  return Protocols().OpenInformation(handle, protocol, entries, count);
}
Status EFIAPI ProtocolsPerHandle(Handle handle, Guid*** protocols, uintptr_t* count) {
  return Protocols().ProtocolsPerHandle(handle, protocols, count);
}
Status EFIAPI LocateHandleBuffer(efi::LocateSearchType type, const Guid* protocol, void* key, uintptr_t* count,
                                 Handle** buffer) {
  return Protocols().LocateHandleBuffer(type, protocol, key, count, buffer);
}
Status EFIAPI LocateProtocol(const Guid* protocol, void* registration, void** interface) {
  return Protocols().LocateProtocol(protocol, registration, interface);
}

// The pairs of a variadic call, up to the null GUID that ends them.
using InterfacePairs = std::vector<std::pair<const Guid*, void*>>;
// Reads a GUID first and its interface only if that GUID is not null, because the terminator has
// no partner. The arguments a, x, b, y, null give the pairs (a, x) and (b, y) in that order. A
// null interface does not end the list. Without the closing null the loop would read past the
// caller's arguments.
InterfacePairs TakePairs(__builtin_ms_va_list& args) {
  InterfacePairs pairs;
  for (;;) {
    // The analyzer does not know that __builtin_ms_va_start began the list.
    const auto* guid = __builtin_va_arg(args, const Guid*);  // NOLINT(clang-analyzer-valist.Uninitialized)
    if (guid == nullptr) return pairs;
    void* interface = __builtin_va_arg(args, void*);
    pairs.emplace_back(guid, interface);
  }
}

Status EFIAPI InstallMultipleProtocolInterfaces(Handle* handle, ...) {
  // EFIAPI functions use the Microsoft calling convention on x64. An ordinary va_list follows the
  // convention of the host, which on Linux looks for the arguments elsewhere, so the ms variants
  // are needed in both variadic services.
  __builtin_ms_va_list args;
  __builtin_ms_va_start(args, handle);
  // The whole list is gathered before the database sees any of it, so InstallMultiple gets the
  // pairs as one request.
  const InterfacePairs pairs = TakePairs(args);
  __builtin_ms_va_end(args);
  RequireNotifyOrLower("InstallMultipleProtocolInterfaces");
  return Protocols().InstallMultiple(handle, pairs);
}
Status EFIAPI UninstallMultipleProtocolInterfaces(Handle handle, ...) {
  __builtin_ms_va_list args;
  __builtin_ms_va_start(args, handle);
  const InterfacePairs pairs = TakePairs(args);
  __builtin_ms_va_end(args);
  return Protocols().UninstallMultiple(handle, pairs);
}

// ---- Images -------------------------------------------------------------------------------------

ImageSet& Images() { return CurrentMachine().Images(); }

Status EFIAPI LoadImage(Boolean bootPolicy, Handle parent, efi::DevicePathProtocol* path, void* buffer, uintptr_t size,
                        Handle* image) {
  RequireNotifyOrLower("LoadImage");
  // Boolean is a byte in UEFI, so any value other than 0 counts as true.
  return Images().Load(bootPolicy != 0, parent, path, buffer, size, image);
}
Status EFIAPI StartImage(Handle image, uintptr_t* exitDataSize, efi::Char16** exitData) {
  // Stricter than the other checks: starting an image is meant for TPL_APPLICATION alone, so a
  // call from an event callback at TPL_CALLBACK is already a fault.
  if (Events().CurrentTpl() > efi::tpl::kApplication) Fault("StartImage was called above TPL_APPLICATION");
  return Images().Start(image, exitDataSize, exitData);
}
Status EFIAPI Exit(Handle image, Status status, uintptr_t exitDataSize, efi::Char16* exitData) {
  return Images().Exit(image, status, exitDataSize, exitData);
}
Status EFIAPI UnloadImage(Handle image) { return Images().Unload(image); }
// The machine has no state for life after boot services, so a call is reported through Unsupported
// whatever the handle and map key are.
Status EFIAPI ExitBootServices(Handle, uintptr_t) { return Unsupported("ExitBootServices"); }

// ---- Miscellaneous ------------------------------------------------------------------------------

Status EFIAPI GetNextMonotonicCount(uint64_t* count) {
  if (count == nullptr) return efi::status::kInvalidParameter;
  *count = CurrentMachine().Services().NextMonotonicCount();
  return efi::status::kSuccess;
}
Status EFIAPI Stall(uintptr_t microseconds) {
  // The stall goes to the event queue, which also keeps the timers, so the passing of time is
  // handled in one place.
  Events().Stall(microseconds);
  return efi::status::kSuccess;
}
// Only the timeout is passed on. The watchdog code and its data are dropped.
Status EFIAPI SetWatchdogTimer(uintptr_t timeout, uint64_t, uintptr_t, efi::Char16*) {
  return CurrentMachine().Services().SetWatchdog(timeout);
}
Status EFIAPI ConnectController(Handle controller, Handle*, efi::DevicePathProtocol*, Boolean recursive) {
  // An unknown handle is refused here, before the services object sees it. The driver list and the
  // remaining device path play no part in the connection.
  if (!Protocols().IsHandle(controller)) return efi::status::kInvalidParameter;
  return CurrentMachine().Services().Connect(controller, recursive != 0);
}
// Nothing is disconnected: the answer depends only on whether the controller is a known handle.
Status EFIAPI DisconnectController(Handle controller, Handle, Handle) {
  return Protocols().IsHandle(controller) ? efi::status::kSuccess : efi::status::kInvalidParameter;
}
Status EFIAPI CalculateCrc32(const void* data, uintptr_t size, uint32_t* crc) {
  // A size of zero is an error for the service, although Crc32 itself accepts it and would return
  // 0.
  if (data == nullptr || size == 0 || crc == nullptr) return efi::status::kInvalidParameter;
  *crc = Crc32(data, size);
  return efi::status::kSuccess;
}
void EFIAPI CopyMem(void* destination, const void* source, uintptr_t length) {
  // CopyMem allows source and destination to overlap, which memcpy does not. The test for zero is
  // there because the C library functions want valid pointers even when there is nothing to copy,
  // and SetMem has it for the same reason.
  if (length != 0) std::memmove(destination, source, length);
}
void EFIAPI SetMem(void* buffer, uintptr_t size, uint8_t value) {
  if (size != 0) std::memset(buffer, value, size);
}

}  // namespace

// The common CRC-32, one bit at a time: it starts from all ones and inverts the result. The nine
// characters "123456789" give 0xCBF43926, and empty input gives 0.
uint32_t Crc32(const void* data, size_t size) {
  constexpr uint32_t kPolynomial = 0xEDB88320;  // IEEE 802.3, bit-reversed
  uint32_t crc = 0xFFFFFFFF;
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) {
    crc ^= bytes[i];
    // Subtracting the low bit from zero makes a mask without a branch: a 1 becomes 0xFFFFFFFF and
    // lets the polynomial through, a 0 stays 0 and leaves just the shift.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (kPolynomial & (0u - (crc & 1)));
  }
  return ~crc;
}

// The header must be the first member of its table and size must cover the whole table, because
// the checksum runs over that many bytes from the header on. Any later change to the table makes
// the checksum wrong until it is sealed again.
void SealTable(efi::TableHeader& header, uint64_t signature, size_t size) {
  // The major version is in the upper half and the minor version times ten in the lower: 2.7
  // becomes 0x00020046.
  constexpr uint32_t kRevision = (2u << 16) | 70;  // 2.7
  header.signature = signature;
  header.revision = kRevision;
  header.headerSize = uint32_t(size);
  // The checksum covers its own field, so that field has to be zero while it is computed. Whoever
  // verifies the table sets it to zero in the same way.
  header.crc32 = 0;
  header.reserved = 0;
  header.crc32 = Crc32(&header, size);
}

void FillBootServices(efi::BootServices& table) {
  // Clears everything first, so a slot that is not assigned below is null instead of holding an
  // old pointer. These zeros also go into the checksum.
  table = efi::BootServices{};
  table.RaiseTpl = RaiseTpl;
  table.RestoreTpl = RestoreTpl;
  table.AllocatePages = AllocatePages;
  table.FreePages = FreePages;
  table.GetMemoryMap = GetMemoryMap;
  table.AllocatePool = AllocatePool;
  table.FreePool = FreePool;
  table.CreateEvent = CreateEvent;
  table.SetTimer = SetTimer;
  table.WaitForEvent = WaitForEvent;
  table.SignalEvent = SignalEvent;
  table.CloseEvent = CloseEvent;
  table.CheckEvent = CheckEvent;
  table.InstallProtocolInterface = InstallProtocolInterface;
  table.ReinstallProtocolInterface = ReinstallProtocolInterface;
  table.UninstallProtocolInterface = UninstallProtocolInterface;
  table.HandleProtocol = HandleProtocol;
  table.RegisterProtocolNotify = RegisterProtocolNotify;
  table.LocateHandle = LocateHandle;
  table.LocateDevicePath = LocateDevicePath;
  table.InstallConfigurationTable = InstallConfigurationTable;
  table.LoadImage = LoadImage;
  table.StartImage = StartImage;
  table.Exit = Exit;
  table.UnloadImage = UnloadImage;
  table.ExitBootServices = ExitBootServices;
  table.GetNextMonotonicCount = GetNextMonotonicCount;
  table.Stall = Stall;
  table.SetWatchdogTimer = SetWatchdogTimer;
  table.ConnectController = ConnectController;
  table.DisconnectController = DisconnectController;
  table.OpenProtocol = OpenProtocol;
  table.CloseProtocol = CloseProtocol;
  table.OpenProtocolInformation = OpenProtocolInformation;
  table.ProtocolsPerHandle = ProtocolsPerHandle;
  table.LocateHandleBuffer = LocateHandleBuffer;
  table.LocateProtocol = LocateProtocol;
  table.InstallMultipleProtocolInterfaces = InstallMultipleProtocolInterfaces;
  table.UninstallMultipleProtocolInterfaces = UninstallMultipleProtocolInterfaces;
  table.CalculateCrc32 = CalculateCrc32;
  table.CopyMem = CopyMem;
  table.SetMem = SetMem;
  table.CreateEventEx = CreateEventEx;
  // The number is stored with its lowest byte first: 0x42 is "B", so the text reads forwards in
  // memory.
  constexpr uint64_t kBootServicesSignature = 0x56524553544F4F42;  // "BOOTSERV"
  // Has to stay after the last assignment, since every function pointer above is part of the
  // checksum.
  SealTable(table.header, kBootServicesSignature, sizeof table);
}

}  // namespace vorn::testfw
