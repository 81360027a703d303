#include "toolkit/app/key_source.h"

#include "platform/services/firmware.h"

namespace vorn::toolkit {
namespace {

// A key source that never runs dry is read no further than this in one pass.
constexpr int kMostKeysDropped = 64;

}  // namespace

KeySource::KeySource() {
  efi::Handle console = fw::System().consoleInHandle;
  if (console == nullptr) return;
  if (auto keyCode = fw::HandleProtocol<efi::KeyCodeInputProtocol>(console, efi::kKeyCodeInputProtocolGuid)) {
    keyCodeInput_ = *keyCode;
    return;
  }
  if (auto textEx = fw::HandleProtocol<efi::SimpleTextInputExProtocol>(console, efi::kSimpleTextInputExProtocolGuid))
    textInputEx_ = *textEx;
}

bool KeySource::Read(efi::KeyCodeRecord& key) {
  if (keyCodeInput_ != nullptr) return ReadKeyCode(key);
  if (textInputEx_ != nullptr) return ReadTextInput(key);
  return false;
}

bool KeySource::ReadKeyCode(efi::KeyCodeRecord& key) {
  // A record that only reports a change of shift or lock state is no key.
  const auto readOne = [this](efi::KeyCodeRecord& into) {
    return !efi::IsError(keyCodeInput_->ReadKey(keyCodeInput_, &into)) && !into.IsStateChangeOnly();
  };
  efi::KeyCodeRecord first{};
  if (!readOne(first)) return false;
  key = first;
  efi::KeyCodeRecord dropped{};
  for (int i = 0; i < kMostKeysDropped && readOne(dropped); ++i) {
  }
  return true;
}

bool KeySource::ReadTextInput(efi::KeyCodeRecord& key) {
  efi::KeyData data{};
  if (efi::IsError(textInputEx_->ReadKeyStrokeEx(textInputEx_, &data))) return false;
  key.key = data.key;
  key.shiftState = data.state.shiftState;
  key.toggleState = data.state.toggleState;
  return true;
}

}  // namespace vorn::toolkit
