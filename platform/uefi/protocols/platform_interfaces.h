// Interfaces of the platform's own drivers that the setup engine's hook handlers locate by GUID
// and call. They belong to the platform: only the members and bytes the engine uses are typed
// here, and the engine skips a call when the interface is absent.
#pragma once

#include "platform/uefi/base.h"

namespace efi {

// ---- Password policy: may POST skip the setup-password check? ------------------------------------
inline constexpr Guid kPlatformPasswordPolicyGuid = {
    0x0302CB4F, 0xAF05, 0x4A16, {0x99, 0xA9, 0x31, 0xAD, 0xCF, 0x87, 0x08, 0x90}};
struct PlatformPasswordPolicy {
  uint8_t postCheckOptional;  // non-zero: POST may go without the password
  uint8_t reserved[68];
  uint8_t postCheckMode;  // kPostCheckAlways keeps the check
};
static_assert(offsetof(PlatformPasswordPolicy, postCheckMode) == 69);
inline constexpr uint8_t kPostCheckAlways = 1;

// ---- Key poll: the platform's own hot keys at POST -------------------------------------------------
inline constexpr Guid kPlatformKeyPollGuid = {
    0xC7D5F90C, 0x142D, 0x4378, {0x9C, 0xEA, 0x50, 0x99, 0x9C, 0x88, 0x39, 0x13}};
struct PlatformKeyPoll {
  Status EFIAPI (*Poll)(PlatformKeyPoll* self, uintptr_t reserved);
};

// ---- Boot notify: around an EFI boot ----------------------------------------------------------------
inline constexpr Guid kPlatformBootNotifyGuid = {
    0xA33319B5, 0x8EE1, 0x45E0, {0x8C, 0x9F, 0x80, 0x9F, 0x5B, 0x09, 0x02, 0xCC}};
struct PlatformBootNotify {
  Status EFIAPI (*BeforeBoot)();
  Status EFIAPI (*AfterBoot)();
};

// ---- OS loader: setup entry, and the redirect to another operating system's loader --------------------
inline constexpr Guid kPlatformOsLoaderGuid = {
    0x473A2909, 0xED0E, 0x4A61, {0x87, 0x92, 0xDC, 0x33, 0x83, 0xC8, 0xC0, 0x1A}};
inline constexpr size_t kOsLoaderFolderCharacters = 100;
struct OsLoaderRedirectRecord {
  uint8_t mode;  // kOsLoaderRedirect asks for the redirect
  uint8_t reserved;
  Char16 folder[kOsLoaderFolderCharacters];  // not necessarily terminated
};
static_assert(sizeof(OsLoaderRedirectRecord) == 202);
inline constexpr uint8_t kOsLoaderRedirect = 1;
struct PlatformOsLoader {
  Status EFIAPI (*SetupEntered)();
  void* reserved1;
  // Whether the redirect is armed: the answer is the low byte.
  uintptr_t EFIAPI (*RedirectArmed)();
  Status EFIAPI (*RedirectRead)(OsLoaderRedirectRecord* record);
};
static_assert(offsetof(PlatformOsLoader, RedirectRead) == 24);

// ---- Legacy region: copies of tables placed below 1 MiB for a legacy operating system ------------------
inline constexpr Guid kLegacyRegionPlacementGuid = {
    0x01FA319E, 0xC36C, 0x4F19, {0x9D, 0x9D, 0xD0, 0x29, 0x0D, 0xBE, 0xE9, 0x28}};
struct LegacyRegionPlacement {
  void* reserved0;
  Status EFIAPI (*Place)(const void* data, uintptr_t alignment, uintptr_t length, void** placed);
};

// ---- AHCI bus: the SATA devices it found, and ATA commands to them -------------------------------------
inline constexpr Guid kAhciBusProtocolGuid = {
    0xB2FA4764, 0x3B6E, 0x43D3, {0x91, 0xDF, 0x87, 0xD1, 0x5A, 0x3E, 0x56, 0x68}};
struct ListEntry {
  ListEntry* forward;
  ListEntry* back;
};
struct AhciAttachedDevice {
  ListEntry link;  // in AhciBusProtocol::devices
  uint16_t port;
  uint16_t portMultiplierPort;
  uint32_t reserved;
  const uint16_t* identify;  // the drive's 256 IDENTIFY words; null while unknown
};
static_assert(offsetof(AhciAttachedDevice, link) == 0);
// A command as the bus driver takes it: the ATA registers at fixed bytes of a 49-byte block.
inline constexpr size_t kAtaCommandBlockSize = 49;
namespace ata_command_block {
inline constexpr size_t kFeatures = 12;
inline constexpr size_t kSectorCount = 14;  // u16
inline constexpr size_t kCommand = 23;
}  // namespace ata_command_block
struct AhciBusProtocol {
  uint8_t reserved0[0x58];
  ListEntry devices;
  uint8_t reserved1[0xB0 - 0x68];
  Status EFIAPI (*ExecuteAtaCommand)(AhciBusProtocol* self, AhciAttachedDevice* device, const uint8_t* commandBlock);
};
static_assert(offsetof(AhciBusProtocol, devices) == 0x58);
static_assert(offsetof(AhciBusProtocol, ExecuteAtaCommand) == 0xB0);

// ---- Reset request: a reset another driver wants done at POST --------------------------------------
inline constexpr Guid kPlatformResetRequestGuid = {
    0x6CECD5BB, 0x28B5, 0x479A, {0x95, 0x32, 0x69, 0x9B, 0x9A, 0x09, 0x12, 0xDE}};
struct PlatformResetRequest {
  uint8_t pending;
  uint8_t resetType;  // ResetType
};

// ---- TPM policy: the platform's TPM settings, shown on the TPM page ---------------------------------
inline constexpr Guid kPlatformTpmPolicyGuid = {
    0xBB6CBEFF, 0xE072, 0x40D2, {0xA6, 0xEB, 0xBA, 0xB7, 0x5B, 0xDE, 0x87, 0xE7}};
struct PlatformTpmPolicy {
  uint8_t bytes[24];
  uint32_t activeBanks;  // TCG hash-algorithm bits
};
static_assert(offsetof(PlatformTpmPolicy, activeBanks) == 24);

// ---- Hash service ---------------------------------------------------------------------------------
inline constexpr Guid kPlatformHashServiceGuid = {
    0x5F87BA17, 0x957D, 0x433D, {0x9E, 0x15, 0xC0, 0xE7, 0xC8, 0x79, 0x88, 0x99}};
inline constexpr Guid kHashAlgorithmSha256Guid = {
    0x51AA59DE, 0xFDF2, 0x4EA3, {0xBC, 0x63, 0x87, 0x5F, 0xB7, 0x84, 0x2E, 0xE9}};
inline constexpr size_t kSha256DigestSize = 32;
struct HashDataElement {
  const uint8_t* data;
  uintptr_t length;
};
struct PlatformHashService {
  void* reserved0;
  void* reserved1;
  Status EFIAPI (*Hash)(const Guid* algorithm, uintptr_t elementCount, const HashDataElement* elements,
                        uint8_t* digest);
};
static_assert(offsetof(PlatformHashService, Hash) == 16);

// ---- Data port: registers of the board's embedded controller ------------------------------------------
inline constexpr Guid kPlatformDataPortGuid = {
    0x9851740C, 0x22E0, 0x440D, {0x90, 0x90, 0xEF, 0x2D, 0x71, 0xC2, 0x51, 0xC9}};
struct PlatformDataPort {
  Status EFIAPI (*Read)(PlatformDataPort* self, uint32_t index, uint8_t* value);
};

// ---- Firmware version: another driver's source of the version text the POST screen shows ------------
// Its first function answers request 18 with an ASCII text laid out as "M.mm.bbbb yyyy" (major,
// minor, build, year).
inline constexpr Guid kFirmwareVersionProtocolGuid = {
    0x17843A87, 0x5EC9, 0x4AD4, {0xBE, 0x5E, 0xE9, 0xEE, 0xEA, 0x70, 0x65, 0x25}};
inline constexpr uintptr_t kVersionTextRequest = 18;
struct FirmwareVersionProtocol {
  Status EFIAPI (*Query)(uintptr_t request, const char** answer);
};

// ---- Variables, event groups and form sets of the platform that the hook handlers name ---------------
// "LastBoot" and "BbsPopupCalled".
inline constexpr Guid kLastBootGuid = {0xB540A530, 0x6978, 0x4DA7, {0x91, 0xCB, 0x72, 0x07, 0xD7, 0x64, 0xD2, 0x62}};
// "SetUpdateCountVar".
inline constexpr Guid kUpdateCountGuid = {0x81C76078, 0xBFDE, 0x4368, {0x97, 0x90, 0x57, 0x09, 0x14, 0xC0, 0x1A, 0x65}};
// Signalled once the console input devices are connected.
inline constexpr Guid kConsoleInReadyGroup = {
    0x1BB13967, 0x8B24, 0x411B, {0x98, 0x28, 0x18, 0xD2, 0x85, 0xA9, 0xCC, 0x4D}};
// "PCRBitmap", the TPM's banks.
inline constexpr Guid kPcrBitmapGuid = {0x70FFF0FF, 0xA543, 0x45B9, {0x8B, 0xE3, 0x1B, 0xDB, 0x90, 0x41, 0x20, 0x80}};
// The platform's security form set.
inline constexpr Guid kSecurityFormSetGuid = {
    0x941BC855, 0xBF7E, 0x4FCB, {0x88, 0x2F, 0x7A, 0xEA, 0xD1, 0x5C, 0x9D, 0x47}};

// The platform's boot manager form set.
inline constexpr Guid kBootManagerFormSet = {
    0x80E1202E, 0x2697, 0x4264, {0x9C, 0xC9, 0x80, 0x76, 0x2C, 0x3E, 0x58, 0x63}};

}  // namespace efi
