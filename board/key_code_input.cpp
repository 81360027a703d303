#include "board/key_code_input.h"

#include "platform/services/firmware.h"

namespace vorn::board {
Result<std::unique_ptr<KeyCodeInput>> KeyCodeInput::Install() {
  efi::Handle console = fw::System().consoleInHandle;
  auto* keys = TRY(fw::HandleProtocol<efi::SimpleTextInputExProtocol>(console, efi::kSimpleTextInputExProtocolGuid));
  std::unique_ptr<KeyCodeInput> input(new KeyCodeInput(console, keys));
  TRY_STATUS(fw::Boot().InstallProtocolInterface(&console, &efi::kKeyCodeInputProtocolGuid, efi::InterfaceType::Native,
                                                 &input->face_.protocol));
  input->installed_ = true;
  return input;
}

KeyCodeInput::KeyCodeInput(efi::Handle console, efi::SimpleTextInputExProtocol* keys)
    : console_(console), keys_(keys), face_{{Reset, ReadKey, keys->waitForKeyEx}, this} {}

KeyCodeInput::~KeyCodeInput() {
  if (installed_) fw::Boot().UninstallProtocolInterface(console_, &efi::kKeyCodeInputProtocolGuid, &face_.protocol);
}

efi::Status EFIAPI KeyCodeInput::Reset(efi::KeyCodeInputProtocol* self, efi::Boolean extendedVerification) {
  efi::SimpleTextInputExProtocol* keys = reinterpret_cast<Face*>(self)->owner->keys_;
  return keys->Reset(keys, extendedVerification);
}

efi::Status EFIAPI KeyCodeInput::ReadKey(efi::KeyCodeInputProtocol* self, efi::KeyCodeRecord* record) {
  if (record == nullptr) return efi::status::kInvalidParameter;
  efi::SimpleTextInputExProtocol* keys = reinterpret_cast<Face*>(self)->owner->keys_;
  efi::KeyData data{};
  const efi::Status read = keys->ReadKeyStrokeEx(keys, &data);
  if (efi::IsError(read)) return read;
  *record = {};
  record->key = data.key;
  record->shiftState = data.state.shiftState;
  record->toggleState = data.state.toggleState;
  record->keyCode = kUnknownKeyPosition;
  return read;
}

}  // namespace vorn::board
