#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/services/firmware.h"
#include "tests/firmware/console_devices.h"
#include "tests/firmware/machine.h"

namespace vorn::testfw {
namespace {

TEST(Consoles, BothInputProtocolsReadOneQueueAndWaitsFollowTheClock) {
  Machine machine;
  efi::SystemTable& system = fw::System();
  void* extendedInterface = nullptr;
  ASSERT_EQ(fw::Boot().HandleProtocol(system.consoleInHandle, &efi::kSimpleTextInputExProtocolGuid, &extendedInterface),
            efi::status::kSuccess);
  auto* extended = static_cast<efi::SimpleTextInputExProtocol*>(extendedInterface);

  machine.PressKey(efi::scan::kNull, u'a');
  machine.PressKey(efi::scan::kNull, 0, efi::shift_state::kLeftShift);  // a lone shift
  machine.PressKey(efi::scan::kF2, 0);
  efi::InputKey key{};
  ASSERT_EQ(system.conIn->ReadKeyStroke(system.conIn, &key), efi::status::kSuccess);
  EXPECT_EQ(key.unicodeChar, u'a');
  efi::KeyData data{};
  ASSERT_EQ(extended->ReadKeyStrokeEx(extended, &data), efi::status::kSuccess);
  EXPECT_EQ(data.state.shiftState, efi::shift_state::kValid | efi::shift_state::kLeftShift);
  ASSERT_EQ(system.conIn->ReadKeyStroke(system.conIn, &key), efi::status::kSuccess);
  EXPECT_EQ(key.scanCode, efi::scan::kF2);
  EXPECT_EQ(system.conIn->ReadKeyStroke(system.conIn, &key), efi::status::kNotReady);

  // A key pressed two seconds in ends the wait two seconds in.
  machine.Schedule(20'000'000, [&] { machine.PressKey(efi::scan::kEsc, 0); });
  uintptr_t index = 9;
  ASSERT_EQ(fw::Boot().WaitForEvent(1, &system.conIn->waitForKey, &index), efi::status::kSuccess);
  EXPECT_EQ(machine.Now100ns(), 20'000'000u);
  ASSERT_EQ(system.conIn->ReadKeyStroke(system.conIn, &key), efi::status::kSuccess);
  EXPECT_EQ(key.scanCode, efi::scan::kEsc);
}

std::vector<char16_t> notified;
efi::Status EFIAPI NoteKey(efi::KeyData* key) {
  notified.push_back(key->key.unicodeChar);
  return efi::status::kSuccess;
}

TEST(Consoles, KeyNotificationsRunForMatchingKeysAtCallbackPriority) {
  Machine machine;
  notified.clear();
  auto* extended = static_cast<efi::SimpleTextInputExProtocol*>(
      machine.Find(fw::System().consoleInHandle, efi::kSimpleTextInputExProtocolGuid));
  efi::KeyData wanted{{efi::scan::kNull, u'x'}, {efi::shift_state::kValid | efi::shift_state::kLeftControl, 0}};
  void* handle = nullptr;
  ASSERT_EQ(extended->RegisterKeyNotify(extended, &wanted, NoteKey, &handle), efi::status::kSuccess);
  {
    fw::TplGuard raised(efi::tpl::kNotify);
    machine.PressKey(efi::scan::kNull, u'x', efi::shift_state::kLeftControl);
    machine.PressKey(efi::scan::kNull, u'x');  // without control: no match
    EXPECT_TRUE(notified.empty());
  }
  EXPECT_EQ(notified, (std::vector<char16_t>{u'x'}));
  EXPECT_EQ(extended->UnregisterKeyNotify(extended, handle), efi::status::kSuccess);
  EXPECT_EQ(extended->UnregisterKeyNotify(extended, handle), efi::status::kInvalidParameter);
}

TEST(Consoles, TextOutputKeepsACellModelInEachMode) {
  Machine machine;
  efi::SimpleTextOutputProtocol* out = fw::System().conOut;
  uintptr_t columns = 0, rows = 0;
  EXPECT_EQ(out->QueryMode(out, 1, &columns, &rows), efi::status::kUnsupported);
  ASSERT_EQ(out->QueryMode(out, 2, &columns, &rows), efi::status::kSuccess);
  EXPECT_EQ(columns, 100u);
  EXPECT_EQ(rows, 31u);
  EXPECT_EQ(out->mode->maxMode, 3);

  const uint8_t highlight = efi::TextAttribute(efi::text_color::kWhite, efi::text_color::kBlue);
  out->SetAttribute(out, highlight);
  out->OutputString(out, u"Boot\r\nMen\bnu");
  EXPECT_EQ(machine.ConsoleText(), u"Boot\nMenu\n");
  TextScreen& screen = machine.Consoles().Out();
  EXPECT_EQ(screen.At(0, 0).attribute, highlight);
  EXPECT_EQ(screen.Mode().cursorColumn, 4);

  // Writing into the last cell wraps, and a line feed on the last row scrolls.
  EXPECT_EQ(out->SetCursorPosition(out, 80, 0), efi::status::kUnsupported);
  out->SetCursorPosition(out, 79, 24);
  out->OutputString(out, u"!");
  EXPECT_EQ(screen.At(79, 23).character, u'!');
  EXPECT_EQ(screen.Mode().cursorRow, 24);
  EXPECT_EQ(screen.Row(0), u"Menu");

  ASSERT_EQ(out->SetMode(out, 2), efi::status::kSuccess);
  EXPECT_EQ(screen.Columns(), 100u);
  EXPECT_EQ(machine.ConsoleText(), u"");
  fw::System().stdErr->OutputString(fw::System().stdErr, u"warning\r\n");
  EXPECT_EQ(machine.Consoles().Err().Transcript(), u"warning\r\n");
}

}  // namespace
}  // namespace vorn::testfw
