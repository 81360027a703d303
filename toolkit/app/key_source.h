// The application's keyboard: the key-code protocol on the console-in handle when the board
// supplies it, otherwise the console's extended text input. One read yields one key; the keys typed
// behind it wait in the console's queue for the following passes, so each key is dispatched in the
// order typed and after the work the key before it asked for.
#pragma once

#include "platform/uefi/protocols/console.h"
#include "platform/uefi/protocols/key_code_input.h"

namespace vorn::toolkit {

class KeySource {
 public:
  // Opens the console-in handle's key-code protocol, else its extended text input.
  KeySource();

  // The next key into `key`: true when one was read. With the text input only the four fields it
  // knows are written.
  bool Read(efi::KeyCodeRecord& key);

  bool HasKeyCodeInput() const { return keyCodeInput_ != nullptr; }
  bool HasAnyInput() const { return keyCodeInput_ != nullptr || textInputEx_ != nullptr; }

 private:
  bool ReadKeyCode(efi::KeyCodeRecord& key);
  bool ReadTextInput(efi::KeyCodeRecord& key);

  efi::KeyCodeInputProtocol* keyCodeInput_ = nullptr;
  efi::SimpleTextInputExProtocol* textInputEx_ = nullptr;
};

}  // namespace vorn::toolkit
