// Smaller interfaces of the firmware: status codes, collation, component names, the DXE services
// table, ACPI tables, and the global GUIDs the driver names.
#pragma once

#include "platform/uefi/system_table.h"

namespace efi {

inline constexpr Guid kGlobalVariableGuid = {
    0x8BE4DF61, 0x93CA, 0x11D2, {0xAA, 0x0D, 0x00, 0xE0, 0x98, 0x03, 0x2B, 0x8C}};
inline constexpr Guid kStatusCodeRuntimeProtocolGuid = {
    0xD2B2B828, 0x0826, 0x48A7, {0xB3, 0xDF, 0x98, 0x3C, 0x00, 0x60, 0x24, 0xF0}};
inline constexpr Guid kStatusCodeDataTypeStringGuid = {
    0x92D11080, 0x496F, 0x4D95, {0xBE, 0x7E, 0x03, 0x74, 0x88, 0x38, 0x2B, 0x0A}};
inline constexpr Guid kUnicodeCollation2ProtocolGuid = {
    0xA4C751FC, 0x23AE, 0x4C3E, {0x92, 0xE9, 0x49, 0x64, 0xCF, 0x63, 0xF3, 0x49}};
inline constexpr Guid kUnicodeCollationProtocolGuid = {
    0x1D85CD7F, 0xF43D, 0x11D2, {0x9A, 0x0C, 0x00, 0x90, 0x27, 0x3F, 0xC1, 0x4D}};
inline constexpr Guid kComponentName2ProtocolGuid = {
    0x6A7A5CFF, 0xE8D9, 0x4F70, {0xBA, 0xDA, 0x75, 0xAB, 0x30, 0x25, 0xCE, 0x14}};
inline constexpr Guid kComponentNameProtocolGuid = {
    0x107A772C, 0xD5E1, 0x11D4, {0x9A, 0x46, 0x00, 0x90, 0x27, 0x3F, 0xC1, 0x4D}};
inline constexpr Guid kDiskIoProtocolGuid = {
    0xCE345171, 0xBA0B, 0x11D2, {0x8E, 0x4F, 0x00, 0xA0, 0xC9, 0x69, 0x72, 0x3B}};
inline constexpr Guid kBlockIoProtocolGuid = {
    0x964E5B21, 0x6459, 0x11D2, {0x8E, 0x39, 0x00, 0xA0, 0xC9, 0x69, 0x72, 0x3B}};
inline constexpr Guid kDxeServicesTableGuid = {
    0x05AD34BA, 0x6F02, 0x4214, {0x95, 0x2E, 0x4D, 0xA0, 0x39, 0x8E, 0x2B, 0xB9}};
inline constexpr Guid kAcpiTableProtocolGuid = {
    0xFFE06BDD, 0x6107, 0x46A6, {0x7B, 0xB2, 0x5A, 0x9C, 0x7E, 0xC5, 0x27, 0x5C}};
inline constexpr Guid kEventReadyToBootGuid = {
    0x7CE88FB3, 0x4BD7, 0x4679, {0x87, 0xA8, 0xA8, 0xD8, 0xDE, 0xE5, 0x0D, 0x2B}};

// Status code types and the data header that precedes a status code's payload.
namespace status_code {
inline constexpr uint32_t kProgressCode = 0x00000001;
inline constexpr uint32_t kErrorCode = 0x00000002;
inline constexpr uint32_t kDebugCode = 0x00000003;
inline constexpr uint32_t kErrorMajor = 0x80000000;
// The mask of the type field that holds one of the three codes above.
inline constexpr uint32_t kTypeMask = 0x000000FF;
// Value of a message that names no particular software class: EFI_SOFTWARE, unspecified.
inline constexpr uint32_t kSoftwareUnspecified = 0x03000000;
}  // namespace status_code

struct StatusCodeData {
  uint16_t headerSize;
  uint16_t size;
  Guid type;
};
static_assert(sizeof(StatusCodeData) == 20);

// The payload of a status code whose data type is kStatusCodeDataTypeStringGuid.
enum class StringType : uint32_t { Ascii = 0, Unicode = 1, Token = 2 };

struct StatusCodeStringData {
  StatusCodeData header;
  StringType stringType;
  union {
    const char* ascii;
    const Char16* unicode;
  } string;
};
static_assert(offsetof(StatusCodeStringData, stringType) == 20);
static_assert(offsetof(StatusCodeStringData, string) == 24);
static_assert(sizeof(StatusCodeStringData) == 32);

struct StatusCodeRuntimeProtocol {
  Status EFIAPI (*ReportStatusCode)(uint32_t type, uint32_t value, uint32_t instance, const Guid* callerId,
                                    const StatusCodeData* data);
};

// The status code router's listener registry: a registered callback sees every reported code.
inline constexpr Guid kRscHandlerProtocolGuid = {
    0x86212936, 0x0E76, 0x41C8, {0xA0, 0x3A, 0x2A, 0xF2, 0xFC, 0x1C, 0x39, 0xE2}};

using RscHandlerCallback = Status EFIAPI (*)(uint32_t type, uint32_t value, uint32_t instance, const Guid* callerId,
                                             const StatusCodeData* data);

struct RscHandlerProtocol {
  Status EFIAPI (*Register)(RscHandlerCallback callback, Tpl tpl);
  Status EFIAPI (*Unregister)(RscHandlerCallback callback);
};

struct UnicodeCollationProtocol {
  intptr_t EFIAPI (*StriColl)(UnicodeCollationProtocol* self, const Char16* a, const Char16* b);
  Boolean EFIAPI (*MetaiMatch)(UnicodeCollationProtocol* self, const Char16* string, const Char16* pattern);
  void EFIAPI (*StrLwr)(UnicodeCollationProtocol* self, Char16* string);
  void EFIAPI (*StrUpr)(UnicodeCollationProtocol* self, Char16* string);
  void EFIAPI (*FatToStr)(UnicodeCollationProtocol* self, uintptr_t fatSize, const char* fat, Char16* string);
  Boolean EFIAPI (*StrToFat)(UnicodeCollationProtocol* self, const Char16* string, uintptr_t fatSize, char* fat);
  char* supportedLanguages;
};

struct ComponentName2Protocol {
  Status EFIAPI (*GetDriverName)(ComponentName2Protocol* self, const char* language, Char16** driverName);
  Status EFIAPI (*GetControllerName)(ComponentName2Protocol* self, Handle controller, Handle child,
                                     const char* language, Char16** controllerName);
  char* supportedLanguages;
};

// The DXE services table, as far as the board uses it (it sits in the configuration table).
struct DxeServicesTable {
  TableHeader header;
  void* gcdServices[13];  // memory and I/O space services, unused here
  Status EFIAPI (*Dispatch)();
  Status EFIAPI (*Schedule)(Handle firmwareVolumeHandle, const Guid* fileName);
  Status EFIAPI (*Trust)(Handle firmwareVolumeHandle, const Guid* fileName);
  Status EFIAPI (*ProcessFirmwareVolume)(const void* firmwareVolumeHeader, uintptr_t size,
                                         Handle* firmwareVolumeHandle);
};
static_assert(offsetof(DxeServicesTable, Dispatch) == 0x80);
static_assert(offsetof(DxeServicesTable, ProcessFirmwareVolume) == 0x98);

struct AcpiTableProtocol {
  Status EFIAPI (*InstallAcpiTable)(const AcpiTableProtocol* self, const void* table, uintptr_t size,
                                    uintptr_t* tableKey);
  Status EFIAPI (*UninstallAcpiTable)(const AcpiTableProtocol* self, uintptr_t tableKey);
};

// Configuration tables the driver looks up, and the variables of the Secure Boot keys.
inline constexpr Guid kAcpi20TableGuid = {0x8868E871, 0xE4F1, 0x11D3, {0xBC, 0x22, 0x00, 0x80, 0xC7, 0x3C, 0x88, 0x81}};
inline constexpr Guid kAcpi10TableGuid = {0xEB9D2D30, 0x2D88, 0x11D3, {0x9A, 0x16, 0x00, 0x90, 0x27, 0x3F, 0xC1, 0x4D}};
inline constexpr Guid kSmbiosTableGuid = {0xEB9D2D31, 0x2D88, 0x11D3, {0x9A, 0x16, 0x00, 0x90, 0x27, 0x3F, 0xC1, 0x4D}};
inline constexpr Guid kImageSecurityDatabaseGuid = {
    0xD719B2CB, 0x3D3A, 0x4596, {0xA3, 0xBC, 0xDA, 0xD0, 0x0E, 0x67, 0x65, 0x6F}};

}  // namespace efi
