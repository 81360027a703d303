// The text browser driven as a text display would drive it: the application over forms of every
// kind of question, parsed; keys pressed one at a time; the text screen read back; and the
// variable's bytes checked after a save.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "board/key_code_input.h"
#include "core/save/save_changes.h"
#include "core/screen/screen_buffer.h"
#include "forms/text/date_time_control.h"
#include "forms/text/numeric_control.h"
#include "forms/text/screen_layout.h"
#include "forms/text/selection_controls.h"
#include "forms/text/text_application.h"
#include "tests/forms/logic_fixture.h"

namespace vorn::engine::ui::test_browser {

using engine::test::IfrBuilder;
using engine::test::Q;
namespace op = efi::ifr;
using Bytes8 = std::vector<uint8_t>;

// Sets up the whole text browser over two forms and gives tests the means to drive it and look at
// the results. SetUp prepares the screen, key input and strings, publishes BuildForms over the
// bytes of StoredStart, parses them and then creates the application. A test picks a page with
// Show and a question with FocusOn, sends keys with Press or Type, and reads the screen through
// Row and ScreenShows. Values can be checked in two places: Cached reads what the engine holds
// now, and Saved reads what has reached the stored variable.
enum Token : efi::StringId {
  kFormTitle = 1,
  kPrompt = 2,
  kHelp = 3,
  kModeText = 10,
  kOff,
  kOn,
  kRatioText,
  kOffsetText,
  kDayText,
  kClockText,
  kTurboText,
  kGoText,
  kMoreTitle,
  kInfoText,
  kInfoValue,
  kOrderText,
  kFirst,
  kSecond,
  kThird,
  kNameText,
};

constexpr efi::FormId kMainForm = 1;
constexpr efi::FormId kMoreForm = 2;
// The REF on the main form uses 0x16 without a constant of its own, so a new question must avoid
// that id too.
constexpr efi::QuestionId kMode = 0x10;
constexpr efi::QuestionId kRatio = 0x11;
constexpr efi::QuestionId kOffset = 0x12;
constexpr efi::QuestionId kDay = 0x13;
constexpr efi::QuestionId kClock = 0x14;
constexpr efi::QuestionId kTurbo = 0x15;
constexpr efi::QuestionId kOrder = 0x20;
constexpr efi::QuestionId kWide = 0x17;
constexpr efi::QuestionId kShortList = 0x21;
constexpr efi::QuestionId kName = 0x22;
constexpr efi::QuestionId kDepth = 0x23;
constexpr efi::QuestionId kPin = 0x24;

// Where each question keeps its bytes in the "Logic" variable.
constexpr uint16_t kModeAt = 0;
// Two bytes, 2 and 3. The offsets leave room for each value's full width, so a test can check one
// question without touching its neighbours.
constexpr uint16_t kRatioAt = 2;
constexpr uint16_t kOffsetAt = 4;
constexpr uint16_t kDepthAt = 5;  // a signed byte of the whole range
constexpr uint16_t kPinAt = 6;    // a PASSWORD of one character
constexpr uint16_t kDayAt = 8;    // u16 year, u8 month, u8 day
constexpr uint16_t kClockAt = 12;
constexpr uint16_t kTurboAt = 15;
constexpr uint16_t kOrderAt = 16;
constexpr uint16_t kShortListAt = 20;  // two containers, three options
constexpr uint16_t kWideAt = 24;       // a u32 whose stored value is no option's
constexpr uint16_t kNameAt = 28;       // a STRING of one or two characters

// The display bits of a NUMERIC: 0x10 unsigned decimal, 0 signed decimal.
constexpr uint8_t kUnsignedDecimal = 0x10;
constexpr uint8_t kSignedDecimal = 0x00;

// The table is built on the first call and shared after that.
inline const testfw::StringTable& Strings() {
  static const testfw::StringTable strings = {
      {kFormTitle, u"Tuning"}, {kPrompt, u"Prompt"},   {kHelp, u"Help"},       {kModeText, u"Mode"},
      {kOff, u"Off"},          {kOn, u"On"},           {kRatioText, u"Ratio"}, {kOffsetText, u"Offset"},
      {kDayText, u"Day"},      {kClockText, u"Clock"}, {kTurboText, u"Turbo"}, {kGoText, u"More"},
      {kMoreTitle, u"More"},   {kInfoText, u"Board"},  {kInfoValue, u"Vorn"},  {kOrderText, u"Order"},
      {kFirst, u"First"},      {kSecond, u"Second"},   {kThird, u"Third"},     {kNameText, u"Name"},
  };
  return strings;
}

inline Bytes8 StoredStart() {
  Bytes8 bytes(engine::test::kLogicStoreSize, 0);
  // On the question's own grid: from 8 in steps of 4, 36 is the seventh step.
  bytes[kRatioAt] = 36;
  // Stored as 0xFD. It lies within -10 to 10 but not on a multiple of 5, so stepping starts from a
  // value between two steps.
  bytes[kOffsetAt] = uint8_t(-3);
  bytes[kDayAt] = 0xE8;  // 2024
  bytes[kDayAt + 1] = 0x07;
  // April 1; with the year above, the date is 2024-04-01. The time below is 09:30:00, its seconds
  // left at zero.
  bytes[kDayAt + 2] = 4;
  bytes[kDayAt + 3] = 1;
  bytes[kClockAt] = 9;
  bytes[kClockAt + 1] = 30;
  bytes[kOrderAt] = 1;
  bytes[kOrderAt + 1] = 2;
  bytes[kOrderAt + 2] = 3;
  bytes[kShortListAt] = 1;
  bytes[kShortListAt + 1] = 2;
  // A marker just past the list's two elements: a write of three elements, one for each option,
  // would destroy it.
  bytes[kShortListAt + 2] = 0xAA;  // beyond the list
  // 0xFFFFFFFF matches neither of the two options, so the question starts with no valid choice.
  for (int i = 0; i < 4; ++i) bytes[kWideAt + i] = 0xFF;
  return bytes;
}

inline void BuildForms(IfrBuilder& ifr) {
  ifr.Form({.id = kMainForm, .title = kFormTitle}, [&] {
    ifr.OneOf(Q(kMode, kModeAt), engine::test::Width::U8, [&] {
      ifr.Option(kOff, 0, op::option_flag::kDefault);
      ifr.Option(kOn, 1);
    });
    ifr.Numeric(Q(kRatio, kRatioAt),
                {.width = engine::test::Width::U16, .min = 8, .max = 60, .step = 4, .display = kUnsignedDecimal});
    // The minimum is -10 as a byte, 0xF6. Read as unsigned it would exceed the maximum of 10, so
    // the range makes sense only with the signed display bits.
    ifr.Numeric(
        Q(kOffset, kOffsetAt),
        {.width = engine::test::Width::U8, .min = uint8_t(-10), .max = 10, .step = 5, .display = kSignedDecimal});
    ifr.Date(Q(kDay, kDayAt));
    ifr.Time(Q(kClock, kClockAt), op::date_time_flag::kStorageNormal);
    ifr.Checkbox(Q(kTurbo, kTurboAt), 0);
    // The two option values differ only in their highest byte. A comparison that dropped the upper
    // half would see 0x5678 for both and confuse them.
    ifr.OneOf(Q(kWide, kWideAt), engine::test::Width::U32, [&] {
      ifr.Option(kFirst, 0x22345678);
      ifr.Option(kSecond, 0x12345678);
    });
    ifr.Ref({.prompt = kGoText, .id = 0x16}, kMoreForm);
  });
  ifr.Form({.id = kMoreForm, .title = kMoreTitle}, [&] {
    ifr.Text(kInfoText, 0, kInfoValue);
    // As many containers as options, so the whole list can be reordered with nothing left out.
    ifr.OrderedList(Q(kOrder, kOrderAt), 3, 0, engine::test::Width::U8, [&] {
      ifr.Option(kFirst, 1);
      ifr.Option(kSecond, 2);
      ifr.Option(kThird, 3);
    });
    // Written out instead of made with Q, because it needs its own prompt. One to two 16-bit
    // characters take up to four bytes from offset 28.
    ifr.String(
        {.prompt = kNameText, .help = kHelp, .id = kName, .varStore = engine::test::kLogicStoreId, .offset = kNameAt},
        1, 2, 0);
    // Three options for two containers: one option never has a place in the stored list.
    ifr.OrderedList(Q(kShortList, kShortListAt), 2, 0, engine::test::Width::U8, [&] {
      ifr.Option(kFirst, 1);
      ifr.Option(kSecond, 2);
      ifr.Option(kThird, 3);
    });
    // Covers every value of a signed byte, so there is no out-of-range value to stop at on either
    // side. The step is 0, unlike the other numerics here.
    ifr.Numeric(
        Q(kDepth, kDepthAt),
        {.width = engine::test::Width::U8, .min = uint8_t(-128), .max = 127, .step = 0, .display = kSignedDecimal});
    // Minimum and maximum are both 1, so a single character is a complete password.
    ifr.Password(Q(kPin, kPinAt), 1, 1);
  });
}

class TextBrowserTest : public ::testing::Test {
 public:
  void SetUp() override {
    EngineScreen().columns = 80;
    EngineScreen().rows = 24;
    ASSERT_TRUE(ScreenBufferAllocate());
    ScreenLayoutSelect(80);
    keys = board::KeyCodeInput::Install().value();
    AddEngineStrings();
    // The stored bytes are published together with the forms, before parsing, so the questions
    // start from them.
    rig.PublishForms([&](IfrBuilder& ifr) { BuildForms(ifr); }, StoredStart(), Strings());
    rig.Parse();
    app = UiCreate<UiApplication>().value();
    UiApplicationInstance() = app.get();
    ASSERT_TRUE(app->Initialize());
  }

  void TearDown() override {
    // The application is destroyed before the control tables are put back and before the key input
    // and screen buffer go away.
    app.reset();
    // The operation tables are shared by all controls of a class, so a replacement made in one
    // test would carry over into the next.
    UiDateControl::ClassOps() = UiDateControl::kEngineOps;
    UiTimeControl::ClassOps() = UiTimeControl::kEngineOps;
    UiNumericControl::ClassOps() = UiNumericControl::kEngineOps;
    keys.reset();
    ScreenBufferRelease();
  }

  void AddEngineStrings() {
    auto engine = rig.machine.Hii().Add(testfw::PackageListBuilder(engine::test::ListGuid(0xEE))
                                            .Strings({{"en-US",
                                                       {{strings::kSetupTitleLine, u"Vorn Setup"},
                                                        {strings::kVersionLine, u"Version"},
                                                        {strings::kEnabled, u"Enabled"},
                                                        {strings::kDisabled, u"Disabled"},
                                                        {strings::kDaySunday, u"Sun"},
                                                        {strings::kDayMonday, u"Mon"},
                                                        {strings::kDayTuesday, u"Tue"},
                                                        {strings::kDayWednesday, u"Wed"},
                                                        {strings::kDayThursday, u"Thu"},
                                                        {strings::kDayFriday, u"Fri"},
                                                        {strings::kDaySaturday, u"Sat"},
                                                        {strings::kButtonOk, u"Ok"},
                                                        {strings::kErrorTitle, u"ERROR"},
                                                        {strings::kInvalidInputRange, u"Invalid Input Range"},
                                                        {strings::kInvalidPassword, u"Invalid Password"},
                                                        {strings::kEnterCurrentPassword, u"Enter Current Password"},
                                                        {strings::kCreateNewPassword, u"Create New Password"},
                                                        {strings::kConfirmNewPassword, u"Confirm New Password"},
                                                        {strings::kEmptyText, u" "},
                                                        {strings::kNavigationHelp, u"ESC: Exit"},
                                                        {strings::kLoadFailSafeDefaults, u"Load Fail-Safe Defaults"},
                                                        {strings::kLoadOptimizedDefaults, u"Load Optimized Defaults"},
                                                        {strings::kSaveAndExit, u"Save & Exit Setup"},
                                                        {strings::kExitWithoutSaving, u"Exit Without Saving"},
                                                        {strings::kSaveAndReset, u"Save & reset"},
                                                        {strings::kResetWithoutSaving, u"Reset Without Saving"}}}})
                                            .Build());
    ASSERT_TRUE(engine.ok());
    SetEngineHiiHandle(*engine);
  }

  // Matches the handle as well as the form id, because another form set may use the same ids. If
  // no page matches, the test is marked as failed and page 0 is returned so that the caller can go
  // on.
  uint32_t PageOf(efi::FormId form) const {
    for (uint32_t i = 0; i < Forms().PageCount(); ++i)
      if (const PageRecord* page = Forms().Page(i); page->hiiHandle == rig.handle && page->formId == form) return i;
    ADD_FAILURE() << "no page for form " << form;
    return 0;
  }

  // One pass of the loop after each key: the key itself, then whatever ticks came meanwhile.
  void Press(uint16_t scan, char16_t character = 0, uint32_t shiftState = 0) {
    rig.machine.PressKey(scan, character, shiftState);
    for (int i = 0; i < 3; ++i) TextBrowserStep(*app);
  }
  // Keys for a popup's own loop, one at a time while it waits.
  void PressLater(std::u16string_view keys) {
    // Call this before the key that opens the popup, since the popup's loop keeps control until it
    // is answered. The keys come 100 ms apart: for three characters at 100, 200 and 300 ms.
    int delay = 100;
    for (char16_t c : keys) {
      rig.machine.Schedule(fw::Milliseconds(delay), [this, c] { rig.machine.PressKey(0, c); });
      delay += 100;
    }
  }
  void Type(std::u16string_view text) {
    // Each character gets its own passes of the loop, so it is handled before the next one
    // arrives.
    for (char16_t c : text) Press(0, c);
  }
  void Show(efi::FormId form) {
    app->SetCurrentPage(PageOf(form));
    // Asks for a redraw, so that after the one step below the text screen shows the new page.
    EngineTextLoop().redrawRequested = true;
    TextBrowserStep(*app);
  }
  // Moves the focus of the main frame down to the question.
  void FocusOn(efi::QuestionId id) {
    // Searches the current page only, so Show must already have brought up the form that holds the
    // question.
    UiFrame& main = *app->Current()->MainFrame();
    for (size_t i = 0; i < main.Count(); ++i)
      if (main.ControlAt(i)->Record().questionId == id) {
        ASSERT_TRUE(main.FocusIndex(i)) << id;
        return;
      }
    ADD_FAILURE() << "no control for question " << id;
  }

  std::u16string Row(uint32_t row) const {
    const TextScreenState& screen = EngineScreen();
    // Takes one full row of cells starting at column 0, so the text keeps its padding and has a
    // fixed length.
    return std::u16string(&screen.active->character[screen.CellAt(0, row)], screen.columns);
  }
  bool ScreenShows(std::u16string_view text) const {
    for (uint32_t row = 0; row < EngineScreen().rows; ++row)
      if (Row(row).find(text) != std::u16string::npos) return true;
    return false;
  }
  Bytes8 Cached(uint16_t offset, size_t width) {
    Bytes8 out(width);
    // The questions share one variable, so the record of any of them would give the right index;
    // the offset chooses the value.
    EXPECT_TRUE(VarCacheGetValue(rig.Control(kMode).variableIndex, offset, out).ok());
    return out;
  }
  Bytes8 Saved(uint16_t offset, size_t width) {
    // Reads the stored variable and not the engine's cache, so an edit shows up here only once it
    // has been saved. Offset and width must stay inside the store.
    const Bytes8 stored = rig.Stored();
    return Bytes8(stored.begin() + offset, stored.begin() + offset + width);
  }

  testfw::Machine& machine() { return rig.machine; }

  // Declared before the key input and the application, so the machine they run on is destroyed
  // after them.
  engine::test::LogicRig rig;
  std::unique_ptr<board::KeyCodeInput> keys;
  UiPtr<UiApplication> app;
};

}  // namespace vorn::engine::ui::test_browser
