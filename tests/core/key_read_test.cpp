#include "core/input/key_read.h"

#include <gtest/gtest.h>

#include "platform/services/firmware.h"
#include "tests/firmware/machine.h"

namespace vorn::engine {
namespace {

// The console driver's key-code input, as the board puts it on the console-in handle: here a thin
// face over the machine's extended key input, which holds the queue of pressed keys.
class KeyCodeInputOnConsole {
 public:
  explicit KeyCodeInputOnConsole(testfw::Machine& machine) : machine_(machine) {
    extended_ = fw::HandleProtocol<efi::SimpleTextInputExProtocol>(fw::System().consoleInHandle,
                                                                   efi::kSimpleTextInputExProtocolGuid)
                    .value();
    face_.protocol = {nullptr, ReadKey, extended_->waitForKeyEx};
    face_.owner = this;
    efi::Handle console = fw::System().consoleInHandle;
    EXPECT_EQ(machine_.Install(&console, efi::kKeyCodeInputProtocolGuid, &face_.protocol), status::kSuccess);
  }
  ~KeyCodeInputOnConsole() {
    machine_.Uninstall(fw::System().consoleInHandle, efi::kKeyCodeInputProtocolGuid, &face_.protocol);
  }

  int reads = 0;

 private:
  struct Face {
    efi::KeyCodeInputProtocol protocol;
    KeyCodeInputOnConsole* owner;
  };
  static efi::Status EFIAPI ReadKey(efi::KeyCodeInputProtocol* self, efi::KeyCodeRecord* key) {
    auto& input = *reinterpret_cast<Face*>(self)->owner;
    ++input.reads;
    efi::KeyData data{};
    const efi::Status s = input.extended_->ReadKeyStrokeEx(input.extended_, &data);
    if (efi::IsError(s)) return s;
    *key = {};
    key->key = data.key;
    key->shiftState = data.state.shiftState;
    key->toggleState = data.state.toggleState;
    return status::kSuccess;
  }

  testfw::Machine& machine_;
  efi::SimpleTextInputExProtocol* extended_ = nullptr;
  Face face_;
};

TEST(KeyRead, WaitsFiftyMillisecondsForAKey) {
  testfw::Machine machine;
  KeyCodeInputOnConsole input(machine);
  const uint64_t start = machine.Now100ns();
  EXPECT_EQ(KeyReadWithTimeout().status(), status::kNotReady);
  EXPECT_EQ(machine.Now100ns() - start, kKeyWait100ns);

  // A key that arrives within the wait is read at once.
  machine.Schedule(fw::Milliseconds(20), [&] { machine.PressKey(efi::scan::kF2, 0); });
  auto key = KeyReadWithTimeout();
  ASSERT_TRUE(key);
  EXPECT_EQ(key->key.scanCode, efi::scan::kF2);
}

TEST(KeyRead, TakesTheFirstKeyAndDropsTheQueuedOnes) {
  testfw::Machine machine;
  KeyCodeInputOnConsole input(machine);
  machine.PressKey(0, u'a', efi::shift_state::kValid | efi::shift_state::kLeftShift);
  machine.PressKey(0, u'b');
  machine.PressKey(0, u'c');
  auto key = KeyReadWithTimeout();
  ASSERT_TRUE(key);
  EXPECT_EQ(key->key.unicodeChar, u'a');
  EXPECT_EQ(key->shiftState, efi::shift_state::kValid | efi::shift_state::kLeftShift);
  EXPECT_EQ(KeyReadWithTimeout().status(), status::kNotReady);

  // A shift change alone is no key.
  machine.PressKey(0, 0, efi::shift_state::kValid | efi::shift_state::kLeftControl, efi::toggle_state::kExposed);
  EXPECT_EQ(KeyReadWithTimeout().status(), status::kNotReady);
}

TEST(KeyRead, FailsWithoutTheKeyCodeInput) {
  testfw::Machine machine;
  EXPECT_EQ(KeyReadWithTimeout().status(), status::kUnsupported);
}

}  // namespace
}  // namespace vorn::engine
