#include "toolkit/app/key_source.h"

#include "platform/services/firmware.h"

namespace vorn::toolkit {
namespace {

// Records that only report a shift or lock change are skipped, but no further than this in one read,
// so that a source that never runs dry cannot hold the loop.
constexpr int kMostStateRecordsSkipped = 64;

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

// Keys behind the one read stay queued for the following passes, so none typed is lost.
bool KeySource::ReadKeyCode(efi::KeyCodeRecord& key) {
  for (int skipped = 0; skipped <= kMostStateRecordsSkipped; ++skipped) {
    efi::KeyCodeRecord record{};
    if (efi::IsError(keyCodeInput_->ReadKey(keyCodeInput_, &record))) return false;
    // A record that only reports a change of shift or lock state is no key.
    if (record.IsStateChangeOnly()) continue;
    key = record;
    return true;
  }
  return false;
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
