// The platform's drive-security driver: one instance a drive that has the ATA security feature
// set (or its NVMe counterpart). The engine asks for the drive's state, unlocks it with a typed
// password, sets or clears a password and freezes the state before a boot. Only the members the
// engine calls are typed; the rest keep their places in the table.
#pragma once

#include "platform/uefi/base.h"

namespace efi {

inline constexpr Guid kHddSecurityProtocolGuid = {
    0xF4F63529, 0x281E, 0x4040, {0xA3, 0x13, 0xC1, 0xD6, 0x76, 0x63, 0x84, 0xBE}};
// Installed by the drive-security driver once its drives are known; the engine watches for it.
inline constexpr Guid kHddSecurityReadyProtocolGuid = {
    0xAD77AE29, 0x4C20, 0x4FDD, {0x85, 0x04, 0x81, 0x76, 0x61, 0x9B, 0x67, 0x6A}};
// Put on each drive's handle once the engine has prompted for it.
inline constexpr Guid kHddSecurityPromptedProtocolGuid = {
    0x1FD29BE6, 0x70D0, 0x42A4, {0xA6, 0xE7, 0xE5, 0xD1, 0x0E, 0x6A, 0xC3, 0x76}};
// (Re)installed once every drive of a notification has been handled.
inline constexpr Guid kHddSecurityDoneProtocolGuid = {
    0x6DE538E4, 0xE391, 0x4881, {0x80, 0x6C, 0xC8, 0xF9, 0x66, 0xFB, 0xEE, 0x35}};

// The ATA security status word, as get-security-status reports it.
namespace hdd_security_status {
inline constexpr uint16_t kSupported = 0x0001;
inline constexpr uint16_t kEnabled = 0x0002;
inline constexpr uint16_t kLocked = 0x0004;
inline constexpr uint16_t kFrozen = 0x0008;
inline constexpr uint16_t kCountExpired = 0x0010;
}  // namespace hdd_security_status

namespace hdd_password_flag {
inline constexpr uint32_t kMasterSet = 0x00010000;
inline constexpr uint32_t kUserSet = 0x00020000;
}  // namespace hdd_password_flag

namespace hdd_password_type {
inline constexpr uint8_t kUser = 0;
inline constexpr uint8_t kMaster = 1;
}  // namespace hdd_password_type

// The bus the drive sits on.
namespace hdd_bus_type {
inline constexpr uint32_t kAtaLegacy = 0;
inline constexpr uint32_t kAtaIde = 1;  // its handle carries Disk Info, which names the IDE channel
inline constexpr uint32_t kNvme = 2;
}  // namespace hdd_bus_type

// A password as the drive takes it: up to 32 bytes, NUL-terminated.
inline constexpr size_t kHddPasswordCharacters = 32;
inline constexpr size_t kHddPasswordSize = kHddPasswordCharacters + 1;
// The drive's model name: 40 UTF-16 characters padded with blanks.
inline constexpr size_t kHddModelNameCharacters = 40;

struct HddSecurityProtocol {
  Status EFIAPI (*GetSecurityStatus)(HddSecurityProtocol* self, uint16_t* status);
  Status EFIAPI (*SetPassword)(HddSecurityProtocol* self, uint8_t type, const uint8_t* password, uintptr_t reserved);
  Status EFIAPI (*Unlock)(HddSecurityProtocol* self, uint8_t type, const uint8_t* password);
  Status EFIAPI (*DisablePassword)(HddSecurityProtocol* self, uint8_t type, const uint8_t* password);
  Status EFIAPI (*FreezeLock)(HddSecurityProtocol* self);
  void* reserved5;
  Status EFIAPI (*GetPasswordFlags)(HddSecurityProtocol* self, uint32_t* flags);
  uint32_t busType;  // hdd_bus_type
  // The engine stores the addresses of its drive count and of its drive table here.
  const void* engineDriveCount;
  const void* engineDriveTable;
  // The drive's model name (kHddModelNameCharacters characters); null when the driver cannot tell.
  const Char16* modelName;
};
static_assert(offsetof(HddSecurityProtocol, GetPasswordFlags) == 48);
static_assert(offsetof(HddSecurityProtocol, busType) == 56);
static_assert(offsetof(HddSecurityProtocol, engineDriveCount) == 64);
static_assert(offsetof(HddSecurityProtocol, modelName) == 80);

}  // namespace efi
