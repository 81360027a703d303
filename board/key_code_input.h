// The key-code input the setup driver reads its keys with, which a board's console driver provides:
// here a thin face over the console-in handle's Simple Text Input Ex, so that each key comes with
// its shift and toggle state. It sits on the console-in handle while its owner lives.
#pragma once

#include <memory>

#include "platform/base/result.h"
#include "platform/uefi/protocols/key_code_input.h"

namespace vorn::board {

// Simple Text Input Ex does not tell which physical key was pressed.
inline constexpr efi::KeyPosition kUnknownKeyPosition = 0xFFFFFFFF;

class KeyCodeInput {
 public:
  // Installs the protocol on the system table's console-in handle.
  static Result<std::unique_ptr<KeyCodeInput>> Install();
  ~KeyCodeInput();
  KeyCodeInput(const KeyCodeInput&) = delete;
  KeyCodeInput& operator=(const KeyCodeInput&) = delete;

 private:
  // The installed interface, with the way back to its owner.
  struct Face {
    efi::KeyCodeInputProtocol protocol;
    KeyCodeInput* owner;
  };

  KeyCodeInput(efi::Handle console, efi::SimpleTextInputExProtocol* keys);
  static efi::Status EFIAPI Reset(efi::KeyCodeInputProtocol* self, efi::Boolean extendedVerification);
  static efi::Status EFIAPI ReadKey(efi::KeyCodeInputProtocol* self, efi::KeyCodeRecord* record);

  efi::Handle console_;
  efi::SimpleTextInputExProtocol* keys_;
  Face face_;
  bool installed_ = false;
};

}  // namespace vorn::board
