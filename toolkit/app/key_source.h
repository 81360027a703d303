// The application's keyboard: the key-code protocol on the console-in handle when the board
// supplies it, otherwise the console's extended text input. One read yields at most one key per
// main-loop pass: keys typed faster than the loop runs are dropped, so that a held key cannot
// pile up actions behind a slow page.
#pragma once

#include "platform/uefi/protocols/console.h"
#include "platform/uefi/protocols/key_code_input.h"

namespace vorn::toolkit {

class KeySource {
 public:
  // Opens the console-in handle's key-code protocol, else its extended text input.
  KeySource();

  // The next key into `key`: true when one was read. With the key-code protocol the keys waiting
  // behind it are read and dropped; with the text input only the four fields it knows are written.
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
