// The tables the legacy BIOS hands out through GetBbsInfo: the BBS table, one packed 69-byte entry
// a legacy boot device, and the HDD information array, one record an IDE channel with the IDENTIFY
// data of its two drives. Both belong to the compatibility support module; the engine reads them
// and writes only the boot priorities.
#pragma once

#include "platform/uefi/base.h"

namespace efi {

#pragma pack(push, 1)
struct BbsTableEntry {
  uint16_t bootPriority;
  uint32_t bus;
  uint32_t device;
  uint32_t function;
  uint8_t classCode;
  uint8_t subClass;
  uint16_t manufacturerStringOffset;
  uint16_t manufacturerStringSegment;
  uint16_t deviceType;
  uint16_t statusFlags;
  uint16_t bootHandlerOffset;
  uint16_t bootHandlerSegment;
  uint16_t descriptionStringOffset;  // of an ASCII text; linear address = segment x 16 + offset
  uint16_t descriptionStringSegment;
  uint32_t initPerReserved;
  uint32_t additionalIrqHandlers[4];
  uint8_t assignedDriveNumber;
  uint32_t additionalIrqHandlers2[2];
  uint64_t deviceHandle;  // the EFI handle of the device, in the vendor fields
};
#pragma pack(pop)
static_assert(sizeof(BbsTableEntry) == 69);
static_assert(offsetof(BbsTableEntry, deviceType) == 20);
static_assert(offsetof(BbsTableEntry, descriptionStringOffset) == 28);
static_assert(offsetof(BbsTableEntry, assignedDriveNumber) == 52);
static_assert(offsetof(BbsTableEntry, deviceHandle) == 61);

// BootPriority values with a meaning of their own.
namespace bbs_priority {
inline constexpr uint16_t kDoNotBoot = 0xFFFC;
inline constexpr uint16_t kLowest = 0xFFFD;
inline constexpr uint16_t kUnprioritized = 0xFFFE;
inline constexpr uint16_t kIgnore = 0xFFFF;
}  // namespace bbs_priority

// BBS device types.
namespace bbs_type {
inline constexpr uint16_t kFloppy = 0x01;
inline constexpr uint16_t kHardDisk = 0x02;
inline constexpr uint16_t kCdRom = 0x03;
inline constexpr uint16_t kPcmcia = 0x04;
inline constexpr uint16_t kUsb = 0x05;
inline constexpr uint16_t kEmbeddedNetwork = 0x06;
inline constexpr uint16_t kBev = 0x80;
}  // namespace bbs_type

inline constexpr size_t kAtaIdentifyWords = 256;

#pragma pack(push, 1)
struct HddInfo {
  uint16_t status;
  uint32_t bus;
  uint32_t device;
  uint32_t function;
  uint16_t commandBaseAddress;
  uint16_t controlBaseAddress;
  uint16_t busMasterAddress;
  uint8_t irq;
  uint16_t identify[2][kAtaIdentifyWords];  // master, then slave
};
#pragma pack(pop)
static_assert(sizeof(HddInfo) == 1045);
static_assert(offsetof(HddInfo, identify) == 21);

// IDENTIFY words the engine reads.
namespace ata_identify {
inline constexpr size_t kSataCapabilities = 76;  // 0xFFFF: the word is not reported
inline constexpr uint16_t kSataGen1 = 0x0002;
inline constexpr uint16_t kSataGen2 = 0x0004;
inline constexpr size_t kSataFeaturesSupported = 78;
inline constexpr uint16_t kSoftwareSettingsPreservation = 0x0040;
inline constexpr size_t kSecurityStatus = 128;
inline constexpr uint16_t kSecurityEnabled = 0x0002;
inline constexpr uint16_t kSecurityLocked = 0x0004;
inline constexpr uint16_t kNotReported = 0xFFFF;
}  // namespace ata_identify

}  // namespace efi
