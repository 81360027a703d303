// The console driver's key-code input: a key read that carries the shift and toggle state and the
// key's position code beside the character. It sits on the console-in handle of the system table;
// the board supplies it.
#pragma once

#include "platform/uefi/protocols/console.h"

namespace efi {

inline constexpr Guid kKeyCodeInputProtocolGuid = {
    0x0ADFB62D, 0xFF74, 0x484C, {0x89, 0x44, 0xF8, 0x5C, 0x4B, 0xEA, 0x87, 0xA8}};

// EFI_KEY: the physical key, as the keyboard layout names positions.
using KeyPosition = uint32_t;

// One key as the protocol reports it (20 bytes; the reserved bytes belong to the console driver).
struct KeyCodeRecord {
  InputKey key;
  uint32_t shiftState;  // shift_state bits
  uint8_t toggleState;  // toggle_state bits
  uint8_t reserved1[3];
  KeyPosition keyCode;
  uint8_t reserved2[4];

  // A record that only reports a change of shift or lock state, not a keystroke.
  constexpr bool IsStateChangeOnly() const {
    return (toggleState & toggle_state::kExposed) != 0 && key.scanCode == scan::kNull && key.unicodeChar == 0;
  }
};
static_assert(sizeof(KeyCodeRecord) == 20);
static_assert(offsetof(KeyCodeRecord, shiftState) == 4);
static_assert(offsetof(KeyCodeRecord, toggleState) == 8);
static_assert(offsetof(KeyCodeRecord, keyCode) == 12);

struct KeyCodeInputProtocol {
  Status EFIAPI (*Reset)(KeyCodeInputProtocol* self, Boolean extendedVerification);
  // EFI_SUCCESS with the record filled, EFI_NOT_READY when no key is waiting.
  Status EFIAPI (*ReadKey)(KeyCodeInputProtocol* self, KeyCodeRecord* key);
  // Signalled while a key is waiting.
  Event waitForKey;
};
static_assert(offsetof(KeyCodeInputProtocol, ReadKey) == 8);
static_assert(offsetof(KeyCodeInputProtocol, waitForKey) == 16);

}  // namespace efi
