// The variables, form sets and stores that the board and the setup driver name: the platform's
// "Setup" variable and the board's form set, the engine's own password variable, the board's item
// switches, the special rows' stores and the setup's own records. Each GUID, name and size is
// defined here once; the board and every layer of the driver include this header instead of
// writing the value again.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/uefi/base.h"

namespace efi {

// The board's form set. The platform's secure-boot settings ("SecureBootSetup") are stored under
// the same GUID.
inline constexpr Guid kBoardFormSetGuid = {
    0x7B59104A, 0xC00D, 0x4158, {0x87, 0xFF, 0xF0, 0x4D, 0x63, 0x96, 0xA9, 0x15}};

// "Setup", the platform's main setup variable; the board's fan and overclocking variables ("ZFan",
// "ZFanConfig") share its GUID.
inline constexpr Char16 kSetupVariableName[] = u"Setup";
inline constexpr Guid kSetupVariableGuid = {
    0xEC87D643, 0xEBA4, 0x4BB5, {0xA1, 0xE5, 0x3F, 0x3E, 0x36, 0xB2, 0x0D, 0xA9}};
inline constexpr uint16_t kSetupVariableSize = 439;

// "ZOLWVKSetup", the engine's own variable: the two setup passwords and the quiet-boot mode.
inline constexpr Char16 kEngineSetupVariableName[] = u"ZOLWVKSetup";
inline constexpr Guid kEngineSetupVariableGuid = {
    0xC811FA38, 0x42C8, 0x4579, {0xA9, 0xBB, 0x60, 0xE9, 0x4E, 0xDD, 0xFB, 0x34}};
inline constexpr uint16_t kEngineSetupVariableSize = 81;

// "SIBoardItemControl", the board's item switches (29 bytes).
inline constexpr Char16 kBoardItemControlName[] = u"SIBoardItemControl";
inline constexpr Guid kBoardItemControlGuid = {
    0x0024FD50, 0x3BC1, 0x436C, {0xBD, 0xDD, 0x2C, 0x92, 0x51, 0x5C, 0x12, 0x85}};
inline constexpr size_t kBoardItemControlSize = 29;

// "NetworkStackVar", the firmware's network stack switch (8 bytes; byte 0 = 1 when enabled).
inline constexpr Char16 kNetworkStackVariableName[] = u"NetworkStackVar";
inline constexpr Guid kNetworkStackVariableGuid = {
    0xD1405D16, 0x7AFC, 0x4695, {0xBB, 0x12, 0x41, 0x45, 0x9D, 0x36, 0x95, 0xA2}};
inline constexpr size_t kNetworkStackVariableSize = 8;

// "BootTimeout", the seconds the POST screen waits for a setup key.
inline constexpr Guid kBootTimeoutVariableGuid = {
    0xBC31ACEF, 0x5CF3, 0x49D2, {0xAC, 0x8A, 0x7E, 0x00, 0x01, 0xAD, 0x29, 0xC6}};

// "VARSTORE_OCMR_SETTINGS_NAME", the overclocking settings.
inline constexpr Char16 kOcSettingsVariableName[] = u"VARSTORE_OCMR_SETTINGS_NAME";
inline constexpr Guid kOcSettingsVariableGuid = {
    0xC05FBA7D, 0x7A92, 0x49E0, {0xBC, 0xEE, 0x23, 0x3B, 0x14, 0xDC, 0xA8, 0x03}};

// The capsule GUID in front of every firmware image of the board.
inline constexpr Guid kFirmwareCapsuleGuid = {
    0x4A3CA68B, 0x7723, 0x48FB, {0x80, 0x3D, 0x57, 0x8C, 0xC1, 0xFE, 0xC4, 0x4D}};

// The stores of the special rows' hidden questions: the engine knows a special row by the GUID of
// the store its condition looks at.
inline constexpr Guid kBootManagerStoreGuid = {
    0xB4909CF3, 0x7B93, 0x4751, {0x9B, 0xD8, 0x5B, 0xA8, 0x22, 0x0B, 0x9B, 0xB2}};
inline constexpr Guid kBootNowCountStoreGuid = {
    0x052E6EB0, 0xF240, 0x42C5, {0x83, 0x09, 0x45, 0x87, 0x45, 0x45, 0xC6, 0xB4}};
inline constexpr Guid kDriverManagerStoreGuid = {
    0xC0B4FB05, 0x15E5, 0x4588, {0x9F, 0xE9, 0xB3, 0xD3, 0x9C, 0x06, 0x77, 0x15}};
inline constexpr Guid kDynamicPageCountStoreGuid = {
    0xB63BF800, 0xF267, 0x4F55, {0x92, 0x17, 0xE9, 0x7F, 0xB3, 0xB6, 0x98, 0x46}};
inline constexpr Guid kHealthControllersStoreGuid = {
    0x58279C2D, 0xFB19, 0x466E, {0xB4, 0x2E, 0xCD, 0x43, 0x70, 0x16, 0xDC, 0x25}};

// "EnterJxUpdate": present with the value 1, the next start opens the flash update.
inline constexpr Char16 kUpdateRequestVariableName[] = u"EnterJxUpdate";
inline constexpr Guid kUpdateRequestVariableGuid = {
    0x96569704, 0xFCF8, 0x4D11, {0x99, 0x72, 0x95, 0xC0, 0xE1, 0xFF, 0x65, 0xB7}};
inline constexpr uint8_t kUpdateRequested = 1;

// The setup's own records that other software reads and writes too: the pinned items ("Pinned",
// "CheckFavDelAll"), the change log ("BiosEventLog") and the update server's choice ("FTMActiveFlag").
inline constexpr Guid kSetupRecordsVariableGuid = {
    0x4034591C, 0x48EA, 0x4CDC, {0x86, 0x4F, 0xE7, 0xCB, 0x61, 0xCF, 0xD0, 0xF2}};

}  // namespace efi
