// Records that other drivers hand to the POST services for menus, text entry and custom message
// boxes, and that the POST override protocol receives unchanged.
#pragma once

#include "platform/uefi/protocols/hii.h"

namespace efi {

// One item of a POST menu (40 bytes).
struct PostMenuItem {
  StringId textToken;  // 0: a separator line; 1: turned into a hidden item
  uint16_t reserved1;
  uint16_t hotKeyScanCode;
  Char16 hotKeyCharacter;
  uint32_t hotKeyShiftState;
  uint32_t reserved2;
  // Called as callback(user data, menu popup, address of the selection, argument).
  Status EFIAPI (*callback)(void* userData, void* popup, uint16_t* selection, void* argument);
  void* userData;
  uint8_t kind;  // post_menu_kind
  uint8_t reserved3[7];
};
static_assert(sizeof(PostMenuItem) == 40);
static_assert(offsetof(PostMenuItem, hotKeyShiftState) == 8);
static_assert(offsetof(PostMenuItem, callback) == 16);
static_assert(offsetof(PostMenuItem, kind) == 32);

namespace post_menu_kind {
inline constexpr uint8_t kOrdinary = 0;
inline constexpr uint8_t kDisabled = 1;
inline constexpr uint8_t kHidden = 2;
inline constexpr uint8_t kHotKeyOnly = 3;
}  // namespace post_menu_kind

// One field of a text-entry box (16 bytes).
struct TextEntryField {
  StringId labelToken;
  uint8_t maximumLength;
  uint8_t characterClass;  // text_entry_class
  uint8_t hidden;
  uint8_t reserved[3];
  Char16* result;
};
static_assert(sizeof(TextEntryField) == 16);
static_assert(offsetof(TextEntryField, result) == 8);

namespace text_entry_class {
inline constexpr uint8_t kAny = 0;
inline constexpr uint8_t kDigits = 1;
inline constexpr uint8_t kLetters = 2;
inline constexpr uint8_t kLettersAndDigits = 3;
inline constexpr uint8_t kValidated = 4;
}  // namespace text_entry_class

// Decides for a field of class kValidated whether a character is accepted (non-zero: accepted).
using TextEntryValidate = uintptr_t EFIAPI (*)(uintptr_t fieldIndex, Char16 character, const Char16* text);

// A hot key of a custom message box, and the key record such a box gives back (8 bytes).
struct PostHotKey {
  uint16_t scanCode;
  Char16 character;
  uint32_t shiftState;
};
static_assert(sizeof(PostHotKey) == 8);

}  // namespace efi
