#include "core/input/key_read.h"

#include <gtest/gtest.h>

#include <memory>

#include "board/key_code_input.h"
#include "platform/services/firmware.h"
#include "tests/firmware/machine.h"

namespace vorn::engine {
namespace {

// The key-code input as the board puts it on the console-in handle.
std::unique_ptr<board::KeyCodeInput> KeyCodeInputOnConsole() { return board::KeyCodeInput::Install().value(); }

TEST(KeyRead, WaitsFiftyMillisecondsForAKey) {
  testfw::Machine machine;
  const auto input = KeyCodeInputOnConsole();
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
  const auto input = KeyCodeInputOnConsole();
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

// The POST screen and its password prompt run inside a console notification, where the firmware
// refuses WaitForEvent.
TEST(KeyRead, WorksAtCallbackPriority) {
  testfw::Machine machine;
  const auto input = KeyCodeInputOnConsole();
  fw::TplGuard callback(efi::tpl::kCallback);
  const uint64_t start = machine.Now100ns();
  EXPECT_EQ(KeyReadWithTimeout().status(), status::kNotReady);
  EXPECT_GE(machine.Now100ns() - start, kKeyWait100ns);
  EXPECT_LT(machine.Now100ns() - start, 2 * kKeyWait100ns);

  machine.Schedule(fw::Milliseconds(20), [&] { machine.PressKey(efi::scan::kDelete, 0); });
  auto key = KeyReadWithTimeout();
  ASSERT_TRUE(key);
  EXPECT_EQ(key->key.scanCode, efi::scan::kDelete);
  EXPECT_LT(machine.Now100ns() - start, 2 * kKeyWait100ns + fw::Milliseconds(25));
}

TEST(KeyRead, FailsWithoutTheKeyCodeInput) {
  testfw::Machine machine;
  EXPECT_EQ(KeyReadWithTimeout().status(), status::kUnsupported);
}

}  // namespace
}  // namespace vorn::engine
