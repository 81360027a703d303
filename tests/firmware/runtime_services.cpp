#include "tests/firmware/fault.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/service_tables.h"
#include "tests/firmware/variable_store.h"

namespace vorn::testfw {
namespace {

using efi::Status;

VariableStore& Variables() { return CurrentMachine().Variables(); }
SystemServices& Services() { return CurrentMachine().Services(); }

Status EFIAPI GetTime(efi::Time* time, efi::TimeCapabilities* capabilities) {
  return Services().GetTime(time, capabilities);
}
Status EFIAPI SetTime(const efi::Time* time) { return Services().SetTime(time); }
// The board has no wake-up alarm, which real machines are allowed to lack.
Status EFIAPI GetWakeupTime(efi::Boolean*, efi::Boolean*, efi::Time*) { return efi::status::kUnsupported; }
Status EFIAPI SetWakeupTime(efi::Boolean, const efi::Time*) { return efi::status::kUnsupported; }
Status EFIAPI SetVirtualAddressMap(uintptr_t, uintptr_t, uint32_t, efi::MemoryDescriptor*) {
  Fault("SetVirtualAddressMap belongs to the operating system");
  return efi::status::kUnsupported;
}
Status EFIAPI ConvertPointer(uintptr_t, void**) {
  Fault("ConvertPointer belongs to the operating system");
  return efi::status::kUnsupported;
}

Status EFIAPI GetVariable(const efi::Char16* name, const efi::Guid* vendor, uint32_t* attributes, uintptr_t* size,
                          void* data) {
  return Variables().Get(name, vendor, attributes, size, data);
}
Status EFIAPI GetNextVariableName(uintptr_t* size, efi::Char16* name, efi::Guid* vendor) {
  return Variables().GetNextName(size, name, vendor);
}
Status EFIAPI SetVariable(const efi::Char16* name, const efi::Guid* vendor, uint32_t attributes, uintptr_t size,
                          const void* data) {
  return Variables().Set(name, vendor, attributes, size, data);
}
Status EFIAPI QueryVariableInfo(uint32_t attributes, uint64_t* maximumStorage, uint64_t* remaining,
                                uint64_t* maximumVariableSize) {
  return Variables().QueryInfo(attributes, maximumStorage, remaining, maximumVariableSize);
}

Status EFIAPI GetNextHighMonotonicCount(uint32_t* high) {
  if (high == nullptr) return efi::status::kInvalidParameter;
  *high = uint32_t(Services().NextMonotonicCount() >> 32);
  return efi::status::kSuccess;
}
void EFIAPI ResetSystem(efi::ResetType type, Status status, uintptr_t size, const void* data) {
  Services().Reset(type, status, size, data);
}
Status EFIAPI UpdateCapsule(efi::CapsuleHeader**, uintptr_t, efi::PhysicalAddress) { return efi::status::kUnsupported; }
Status EFIAPI QueryCapsuleCapabilities(efi::CapsuleHeader**, uintptr_t, uint64_t*, efi::ResetType*) {
  return efi::status::kUnsupported;
}

}  // namespace

void FillRuntimeServices(efi::RuntimeServices& table) {
  table = efi::RuntimeServices{};
  table.GetTime = GetTime;
  table.SetTime = SetTime;
  table.GetWakeupTime = GetWakeupTime;
  table.SetWakeupTime = SetWakeupTime;
  table.SetVirtualAddressMap = SetVirtualAddressMap;
  table.ConvertPointer = ConvertPointer;
  table.GetVariable = GetVariable;
  table.GetNextVariableName = GetNextVariableName;
  table.SetVariable = SetVariable;
  table.GetNextHighMonotonicCount = GetNextHighMonotonicCount;
  table.ResetSystem = ResetSystem;
  table.UpdateCapsule = UpdateCapsule;
  table.QueryCapsuleCapabilities = QueryCapsuleCapabilities;
  table.QueryVariableInfo = QueryVariableInfo;
  constexpr uint64_t kRuntimeServicesSignature = 0x56524553544E5552;  // "RUNTSERV"
  SealTable(table.header, kRuntimeServicesSignature, sizeof table);
}

}  // namespace vorn::testfw
