// The POST override protocol of another driver: when it is present, the POST popups and the
// setup-password prompts are handed to it. Its members take no interface pointer.
#pragma once

#include "platform/uefi/protocols/post_records.h"
#include "platform/uefi/system_table.h"

namespace efi {

inline constexpr Guid kPostOverrideProtocolGuid = {
    0x113FD31A, 0xBE8B, 0x418B, {0xB0, 0x34, 0x7E, 0xAF, 0xE5, 0xC6, 0x0C, 0x99}};

// The engine values handed to ReceiveEngineValue, by index.
namespace post_override_value {
inline constexpr uintptr_t kHiiHandle = 0;
inline constexpr uintptr_t kLanguages = 3;
inline constexpr uintptr_t kGraphicsOutput = 4;
inline constexpr uintptr_t kPostStatus = 5;
inline constexpr uintptr_t kQuietBootLogo = 6;
inline constexpr uintptr_t kOverrideFlags = 7;
inline constexpr uintptr_t kNextBootPlaceholder = 8;
inline constexpr uintptr_t kNextDriverPlaceholder = 9;
inline constexpr uintptr_t kBgrtTable = 12;
inline constexpr uintptr_t kBgrtTableKey = 13;
}  // namespace post_override_value

// PasswordPrompt's mode.
namespace post_override_prompt {
inline constexpr uintptr_t kAtPost = 0;
inline constexpr uintptr_t kAtSetupEntry = 1;
}  // namespace post_override_prompt

struct PostOverrideProtocol {
  Status EFIAPI (*ShowMessageBox)(const Char16* title, const Char16* message, uint8_t type, uint8_t* answer);
  Status EFIAPI (*ProgressBarSetup)(uintptr_t x, uintptr_t y, uintptr_t width, uintptr_t height, uintptr_t steps);
  Status EFIAPI (*ProgressBarDraw)();
  // Returns the POST status itself, not a status code.
  uintptr_t EFIAPI (*QueryState)(uintptr_t a, uintptr_t b, uintptr_t c, uintptr_t d);
  Status EFIAPI (*ShowTimedInfoBox)(const Char16* title, const Char16* message, uintptr_t seconds, Event* event);
  Status EFIAPI (*ShowMenu)(HiiHandle handle, uint16_t titleToken, uint16_t helpToken, PostMenuItem* items,
                            uint16_t count, uint16_t* selection);
  Status EFIAPI (*ShowCustomMessageBox)(const Char16* title, const Char16* message, const Char16* legend,
                                        uint32_t style, uint8_t type, const StringId* buttons, uint16_t buttonCount,
                                        const PostHotKey* hotKeys, uint16_t hotKeyCount, uint8_t* answer,
                                        PostHotKey* key);
  Status EFIAPI (*ShowProgressBox)(uintptr_t operation, const Char16* title, const Char16* message,
                                   const Char16* legend, uintptr_t percent, void** box, PostHotKey* key);
  Status EFIAPI (*ShowTextEntry)(HiiHandle handle, uint16_t titleToken, TextEntryField* fields, uint16_t count,
                                 TextEntryValidate validate);
  Status EFIAPI (*PasswordEntryRead)(Char16* buffer, uint64_t maximumCharacters, uintptr_t column, uintptr_t row);
  Status EFIAPI (*PasswordBoxDraw)(uint16_t titleToken, uint64_t fieldWidth, uintptr_t* column, uintptr_t* row);
  Status EFIAPI (*PasswordMessageShow)(uint64_t width, uint16_t token, uintptr_t column, uintptr_t row, uint8_t wait);
  Status EFIAPI (*Initialize)(Handle imageHandle, SystemTable* systemTable);
  void* reserved13;
  Status EFIAPI (*ReceiveEngineValue)(uintptr_t index, Boolean set, void* pointerA, void* pointerB);
  // Returns the access level that the prompt granted.
  uintptr_t EFIAPI (*PasswordPrompt)(uintptr_t mode, uintptr_t* tryCount, uintptr_t reserved);
};
static_assert(offsetof(PostOverrideProtocol, PasswordEntryRead) == 9 * 8);
static_assert(offsetof(PostOverrideProtocol, Initialize) == 12 * 8);
static_assert(offsetof(PostOverrideProtocol, ReceiveEngineValue) == 14 * 8);
static_assert(sizeof(PostOverrideProtocol) == 16 * 8);

}  // namespace efi
