// Text consoles: key input (plain and extended) and text output.
#pragma once

#include "platform/uefi/base.h"

namespace efi {

inline constexpr Guid kSimpleTextInputProtocolGuid = {
    0x387477C1, 0x69C7, 0x11D2, {0x8E, 0x39, 0x00, 0xA0, 0xC9, 0x69, 0x72, 0x3B}};
inline constexpr Guid kSimpleTextInputExProtocolGuid = {
    0xDD9E7534, 0x7762, 0x4698, {0x8C, 0x14, 0xF5, 0x85, 0x17, 0xA6, 0x25, 0xAA}};
inline constexpr Guid kSimpleTextOutputProtocolGuid = {
    0x387477C2, 0x69C7, 0x11D2, {0x8E, 0x39, 0x00, 0xA0, 0xC9, 0x69, 0x72, 0x3B}};

struct InputKey {
  uint16_t scanCode;
  Char16 unicodeChar;
};

namespace scan {
inline constexpr uint16_t kNull = 0x00;
inline constexpr uint16_t kUp = 0x01;
inline constexpr uint16_t kDown = 0x02;
inline constexpr uint16_t kRight = 0x03;
inline constexpr uint16_t kLeft = 0x04;
inline constexpr uint16_t kHome = 0x05;
inline constexpr uint16_t kEnd = 0x06;
inline constexpr uint16_t kInsert = 0x07;
inline constexpr uint16_t kDelete = 0x08;
inline constexpr uint16_t kPageUp = 0x09;
inline constexpr uint16_t kPageDown = 0x0A;
inline constexpr uint16_t kF1 = 0x0B;
inline constexpr uint16_t kF2 = 0x0C;
inline constexpr uint16_t kF3 = 0x0D;
inline constexpr uint16_t kF4 = 0x0E;
inline constexpr uint16_t kF5 = 0x0F;
inline constexpr uint16_t kF6 = 0x10;
inline constexpr uint16_t kF7 = 0x11;
inline constexpr uint16_t kF8 = 0x12;
inline constexpr uint16_t kF9 = 0x13;
inline constexpr uint16_t kF10 = 0x14;
inline constexpr uint16_t kF11 = 0x15;
inline constexpr uint16_t kF12 = 0x16;
inline constexpr uint16_t kEsc = 0x17;
}  // namespace scan

struct SimpleTextInputProtocol {
  Status EFIAPI (*Reset)(SimpleTextInputProtocol* self, Boolean extendedVerification);
  Status EFIAPI (*ReadKeyStroke)(SimpleTextInputProtocol* self, InputKey* key);
  Event waitForKey;
};

namespace shift_state {
inline constexpr uint32_t kValid = 0x80000000;
inline constexpr uint32_t kRightShift = 0x001;
inline constexpr uint32_t kLeftShift = 0x002;
inline constexpr uint32_t kRightControl = 0x004;
inline constexpr uint32_t kLeftControl = 0x008;
inline constexpr uint32_t kRightAlt = 0x010;
inline constexpr uint32_t kLeftAlt = 0x020;
inline constexpr uint32_t kRightLogo = 0x040;
inline constexpr uint32_t kLeftLogo = 0x080;
inline constexpr uint32_t kMenu = 0x100;
inline constexpr uint32_t kSysReq = 0x200;
}  // namespace shift_state

namespace toggle_state {
inline constexpr uint8_t kValid = 0x80;
inline constexpr uint8_t kExposed = 0x40;
inline constexpr uint8_t kScrollLock = 0x01;
inline constexpr uint8_t kNumLock = 0x02;
inline constexpr uint8_t kCapsLock = 0x04;
}  // namespace toggle_state

struct KeyState {
  uint32_t shiftState;
  uint8_t toggleState;
};

struct KeyData {
  InputKey key;
  KeyState state;
};

using KeyNotifyFunction = Status EFIAPI (*)(KeyData* key);

struct SimpleTextInputExProtocol {
  Status EFIAPI (*Reset)(SimpleTextInputExProtocol* self, Boolean extendedVerification);
  Status EFIAPI (*ReadKeyStrokeEx)(SimpleTextInputExProtocol* self, KeyData* key);
  Event waitForKeyEx;
  Status EFIAPI (*SetState)(SimpleTextInputExProtocol* self, uint8_t* toggleState);
  Status EFIAPI (*RegisterKeyNotify)(SimpleTextInputExProtocol* self, KeyData* key, KeyNotifyFunction notify,
                                     void** handle);
  Status EFIAPI (*UnregisterKeyNotify)(SimpleTextInputExProtocol* self, void* handle);
};

struct SimpleTextOutputMode {
  int32_t maxMode;
  int32_t mode;
  int32_t attribute;
  int32_t cursorColumn;
  int32_t cursorRow;
  Boolean cursorVisible;
};

struct SimpleTextOutputProtocol {
  Status EFIAPI (*Reset)(SimpleTextOutputProtocol* self, Boolean extendedVerification);
  Status EFIAPI (*OutputString)(SimpleTextOutputProtocol* self, const Char16* text);
  Status EFIAPI (*TestString)(SimpleTextOutputProtocol* self, const Char16* text);
  Status EFIAPI (*QueryMode)(SimpleTextOutputProtocol* self, uintptr_t mode, uintptr_t* columns, uintptr_t* rows);
  Status EFIAPI (*SetMode)(SimpleTextOutputProtocol* self, uintptr_t mode);
  Status EFIAPI (*SetAttribute)(SimpleTextOutputProtocol* self, uintptr_t attribute);
  Status EFIAPI (*ClearScreen)(SimpleTextOutputProtocol* self);
  Status EFIAPI (*SetCursorPosition)(SimpleTextOutputProtocol* self, uintptr_t column, uintptr_t row);
  Status EFIAPI (*EnableCursor)(SimpleTextOutputProtocol* self, Boolean visible);
  SimpleTextOutputMode* mode;
};

// Text attributes: foreground in the low nibble, background in bits 4-6.
namespace text_color {
inline constexpr uint8_t kBlack = 0x0;
inline constexpr uint8_t kBlue = 0x1;
inline constexpr uint8_t kGreen = 0x2;
inline constexpr uint8_t kCyan = 0x3;
inline constexpr uint8_t kRed = 0x4;
inline constexpr uint8_t kMagenta = 0x5;
inline constexpr uint8_t kBrown = 0x6;
inline constexpr uint8_t kLightGray = 0x7;
inline constexpr uint8_t kDarkGray = 0x8;
inline constexpr uint8_t kLightBlue = 0x9;
inline constexpr uint8_t kLightGreen = 0xA;
inline constexpr uint8_t kLightCyan = 0xB;
inline constexpr uint8_t kLightRed = 0xC;
inline constexpr uint8_t kLightMagenta = 0xD;
inline constexpr uint8_t kYellow = 0xE;
inline constexpr uint8_t kWhite = 0xF;
}  // namespace text_color

constexpr uint8_t TextAttribute(uint8_t foreground, uint8_t background) {
  return uint8_t(foreground | (background << 4));
}

}  // namespace efi
