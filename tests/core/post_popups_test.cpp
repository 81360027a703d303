// The engine's own POST popups: message boxes, custom boxes, timed and progress boxes, the menu
// and the text entry, answered by scripted keys and read back from the text console.
#include "core/post/post_popups.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "board/key_code_input.h"
#include "core/hii/hii_protocols.h"
#include "core/hii/hii_strings.h"
#include "core/hii/language_list.h"
#include "core/post/post_flow.h"
#include "core/post/post_links.h"
#include "core/screen/screen_buffer.h"
#include "core/screen/text_layout.h"
#include "forms/parse/parse_errors.h"
#include "forms/text/ui_action.h"
#include "forms/values/hii_text.h"
#include "resources/string_tokens.h"
#include "tests/core/security_scene.h"
#include "tests/firmware/console_devices.h"
#include "tests/firmware/text_screen.h"

namespace vorn::engine {
namespace {

constexpr uint64_t kKeyPace = fw::Milliseconds(200);

struct Key {
  uint16_t scan = 0;
  char16_t character = 0;
};
constexpr Key kEnter{0, u'\r'};
constexpr Key kEscape{efi::scan::kEsc, 0};
constexpr Key kRight{efi::scan::kRight, 0};
constexpr Key kDown{efi::scan::kDown, 0};
constexpr Key kUp{efi::scan::kUp, 0};

class PopupScene {
 public:
  PopupScene() {
    machine.Variables().Seed(u"PlatformLang", efi::kGlobalVariableGuid, rig::kNvBsRt, rig::Text("en-US"));
    EXPECT_TRUE(HiiLocateProtocols());
    SetEngineHiiHandle(machine.Hii().Add(testing::ReadFile(VORN_STRINGS_HPK)).value());
    EngineScreen().columns = 80;
    EngineScreen().rows = 25;
    EXPECT_TRUE(ScreenBufferAllocate());
    ScreenMarkAllDirty();
    ScreenFlush();
    input = board::KeyCodeInput::Install().value();
    EnginePostFlow().status = PostStatus::BootOptionsRead;
    PostPopupsLink();
  }
  ~PopupScene() {
    PostPopupsRelease();
    EnginePostLinks() = PostFlowLinks{};
    EnginePostFlow() = PostFlowState{};
    ScreenBufferRelease();
    EngineScreen().columns = kScreenColumnsMax;
    EngineScreen().rows = kScreenRowsMax;
    EngineLanguageList().clear();
    ResetHiiState();
    input.reset();
  }

  // Presses the keys one after another, the first one a pace from now.
  void Press(std::initializer_list<Key> keys) {
    uint64_t at = 0;
    for (const Key& key : keys) {
      at += kKeyPace;
      machine.Schedule(at, [this, key] { machine.PressKey(key.scan, key.character); });
    }
    pressedUntil_ = at;
  }
  void TypeText(std::u16string_view text, uint64_t after = 0) {
    uint64_t at = after;
    for (char16_t c : text) {
      at += kKeyPace;
      machine.Schedule(at, [this, c] { machine.PressKey(0, c); });
    }
  }
  // What the console shows at `delay` from now.
  void LookAt(uint64_t delay, std::u16string& into) {
    machine.Schedule(delay, [this, &into] { into = Screen(); });
  }
  std::u16string Screen() { return machine.Consoles().Out().Text(); }
  static bool Shows(const std::u16string& screen, std::u16string_view text) {
    return screen.find(text) != std::u16string::npos;
  }

  testfw::Machine machine;
  std::unique_ptr<board::KeyCodeInput> input;
  uint64_t pressedUntil_ = 0;
};

TEST(PostMessageBox, AnswersByKeyAndRestoresTheScreen) {
  struct Case {
    uint8_t type;
    std::initializer_list<Key> keys;
    uint8_t answer;
  };
  const Case cases[] = {
      {3, {kEnter}, 0},         {3, {kRight, kEnter}, 1}, {3, {kEscape}, 1},         {2, {kRight, kRight, kEnter}, 1},
      {1, {kRight, kEnter}, 0}, {1, {kEscape}, 1},        {0, {kEnter, kEscape}, 1},
  };
  for (const Case& c : cases) {
    PopupScene scene;
    scene.Press(c.keys);
    std::u16string shown;
    scene.LookAt(kKeyPace / 2, shown);
    uint8_t answer = 0xEE;
    EXPECT_EQ(EnginePostLinks().messageBoxRun(u"Question", u"Boot from the network?", c.type, &answer),
              status::kSuccess);
    EXPECT_EQ(answer, c.answer) << "type " << int(c.type);
    EXPECT_TRUE(PopupScene::Shows(shown, u" Question ")) << std::string(shown.begin(), shown.end());
    EXPECT_TRUE(PopupScene::Shows(shown, u"Boot from the network?"));
    EXPECT_EQ(PopupScene::Shows(shown, u"Yes"), c.type == 3);
    EXPECT_FALSE(PopupScene::Shows(scene.Screen(), u"network")) << "the box is gone";
  }
}

// Other drivers call the POST services from their notifications, at TPL_CALLBACK.
TEST(PostMessageBox, AnswersAtCallbackPriority) {
  PopupScene scene;
  fw::TplGuard callback(efi::tpl::kCallback);
  scene.Press({kRight, kEnter});
  uint8_t answer = 0;
  EXPECT_EQ(EnginePostLinks().messageBoxRun(u"Q", u"Sure?", 3, &answer), status::kSuccess);
  EXPECT_EQ(answer, 1);

  efi::Char16 text[4] = u"";
  efi::TextEntryField field{.labelToken = strings::kButtonOk, .maximumLength = 3, .result = text};
  scene.TypeText(u"ab\r");
  EXPECT_EQ(EnginePostLinks().textEntryRun(EnginePackage(), kNoStringToken, &field, 1, nullptr), status::kSuccess);
  EXPECT_EQ(std::u16string(text), u"ab");
  EXPECT_EQ(fw::CurrentTpl(), efi::tpl::kCallback) << "the caller's priority is back";
}

TEST(PostMessageBox, AWideMessageMakesABoxOfAtMostFortyFiveColumns) {
  PopupScene scene;
  scene.Press({kEnter});
  std::u16string shown;
  scene.LookAt(kKeyPace / 2, shown);
  const std::u16string message(60, u'x');
  ASSERT_EQ(EnginePostLinks().messageBoxRun(u"T", message.c_str(), 1, nullptr), status::kSuccess);
  size_t widest = 0;
  for (size_t start = 0; start < shown.size();) {
    const size_t end = shown.find(u'\n', start);
    const std::u16string line = shown.substr(start, end - start);
    const size_t first = line.find(u'│');
    const size_t last = line.rfind(u'│');
    if (first != std::u16string::npos && last != first) widest = std::max(widest, last - first + 1);
    if (end == std::u16string::npos) break;
    start = end + 1;
  }
  EXPECT_EQ(widest, 45u);
}

TEST(PostMessageBox, ATallMessageIsCutSoThatTheBoxAndItsButtonsFitTheScreen) {
  PopupScene scene;
  scene.Press({kEnter});
  std::u16string shown;
  scene.LookAt(kKeyPace / 2, shown);
  std::u16string message;
  for (int line = 0; line < 60; ++line) message += u"line\r\n";
  uint8_t answer = 0xEE;
  ASSERT_EQ(EnginePostLinks().messageBoxRun(u"T", message.c_str(), 3, &answer), status::kSuccess);
  EXPECT_EQ(answer, 0);
  size_t rows = 0;
  for (char16_t c : shown) rows += c == u'\n';
  EXPECT_LE(rows + 1, size_t(EngineScreen().rows));
  EXPECT_TRUE(PopupScene::Shows(shown, u"Yes")) << "the buttons are on the screen";
  EXPECT_TRUE(PopupScene::Shows(shown, u"No"));
  EXPECT_TRUE(PopupScene::Shows(shown, u"└")) << "and so is the bottom of the frame";
}

// Whichever allocation fails, the caller hears of it: an error and no answer, or the real answer.
// Either way the box is gone from the screen and nothing leaks.
TEST(PostMessageBox, AFailedAllocationIsAnErrorNeverASilentAnswer) {
  for (uint64_t nth = 1; nth <= 40; ++nth) {
    PopupScene scene;
    scene.Press({kRight, kEnter});
    scene.machine.FailAllocation(nth);
    uint8_t answer = 0xEE;
    const efi::Status status = EnginePostLinks().messageBoxRun(u"Question", u"Go on?", 3, &answer);
    EXPECT_EQ(answer, efi::IsError(status) ? 0xEE : 1) << "allocation " << nth;
    EXPECT_FALSE(PopupScene::Shows(scene.Screen(), u"Go on?")) << "allocation " << nth;
  }
}

TEST(PostCustomMessageBox, ChoosesAmongTheCallersLabelsOrReturnsAHotKey) {
  PopupScene scene;
  const efi::StringId labels[] = {strings::kButtonOk, strings::kButtonCancel, strings::kButtonYes};
  uint8_t answer = 0;
  efi::StringId five[5] = {};
  EXPECT_EQ(EnginePostLinks().customMessageBoxRun(u"T", u"M", nullptr, 0, 4, five, 5, nullptr, 0, &answer, nullptr),
            status::kUnsupported);
  EXPECT_EQ(EnginePostLinks().customMessageBoxRun(u"T", u"M", nullptr, 0, 4, nullptr, 0, nullptr, 0, &answer, nullptr),
            status::kInvalidParameter);

  scene.Press({kRight, kRight, kRight, kEnter});
  ASSERT_EQ(EnginePostLinks().customMessageBoxRun(u"Pick", u"Which one?", nullptr, 0, 4, labels, 3, nullptr, 0, &answer,
                                                  nullptr),
            status::kSuccess);
  EXPECT_EQ(answer, 2);

  // No labels at all: nothing to divide the row among, and Escape still answers.
  scene.Press({kEscape});
  ASSERT_EQ(
      EnginePostLinks().customMessageBoxRun(u"Pick", u"None", nullptr, 0, 4, labels, 0, nullptr, 0, &answer, nullptr),
      status::kSuccess);
  EXPECT_EQ(answer, 1);

  const efi::PostHotKey f2{efi::scan::kF2, 0, 0};
  efi::PostHotKey pressed{};
  answer = 0xEE;
  scene.Press({Key{efi::scan::kF2, 0}});
  ASSERT_EQ(
      EnginePostLinks().customMessageBoxRun(u"Keys", u"Press F2", nullptr, 0, 1, nullptr, 0, &f2, 1, &answer, &pressed),
      status::kSuccess);
  EXPECT_EQ(pressed.scanCode, efi::scan::kF2);
  EXPECT_EQ(answer, 0xEE) << "a hot key answers no button";
}

TEST(PostTimedInfoBox, EachTimerClosesItsOwnBox) {
  PopupScene scene;
  efi::Event first = nullptr;
  efi::Event second = nullptr;
  ASSERT_EQ(EnginePostLinks().timedInfoBoxRun(u"One", u"First notice", 1, &first), status::kSuccess);
  ScreenFlush();
  EXPECT_TRUE(PopupScene::Shows(scene.Screen(), u"First notice"));
  ASSERT_EQ(EnginePostLinks().timedInfoBoxRun(u"Two", u"Second notice", 3, &second), status::kSuccess);
  ScreenFlush();
  EXPECT_NE(first, second);
  EXPECT_EQ(PostTimedBoxesOpen(), 2u);

  scene.machine.Advance(fw::Milliseconds(1500));
  EXPECT_EQ(PostTimedBoxesOpen(), 1u);
  EXPECT_TRUE(PopupScene::Shows(scene.Screen(), u"Second notice"));

  scene.machine.Advance(fw::Milliseconds(2000));
  EXPECT_EQ(PostTimedBoxesOpen(), 0u);
  EXPECT_FALSE(PopupScene::Shows(scene.Screen(), u"notice")) << "the screen under both boxes is back";

  // Without seconds the box stays until the boxes are let go.
  ASSERT_EQ(EnginePostLinks().timedInfoBoxRun(u"Three", u"Stays", 0, nullptr), status::kSuccess);
  scene.machine.Advance(fw::Milliseconds(10'000));
  EXPECT_EQ(PostTimedBoxesOpen(), 1u);
}

// A parse limit is said in a box of its own that closes after 20 seconds, not behind the screen.
TEST(PostTimedInfoBox, AParseLimitShowsAnUnrecoverableErrorForTwentySeconds) {
  PopupScene scene;
  ParseErrorBox(u"Reached WVK Maximum supported Controls");
  ScreenFlush();
  EXPECT_TRUE(PopupScene::Shows(scene.Screen(), u"Unrecoverable Error"));
  EXPECT_TRUE(PopupScene::Shows(scene.Screen(), u"Reached WVK Maximum"));
  EXPECT_EQ(PostTimedBoxesOpen(), 1u);
  scene.machine.Advance(fw::Milliseconds(19'500));
  EXPECT_EQ(PostTimedBoxesOpen(), 1u);
  scene.machine.Advance(fw::Milliseconds(1'000));
  EXPECT_EQ(PostTimedBoxesOpen(), 0u);
}

TEST(PostProgressBox, UpdatesReuseOneStringAndCloseChecksTheHandle) {
  PopupScene scene;
  void* box = nullptr;
  ASSERT_EQ(EnginePostLinks().progressBoxRun(1, u"Flashing", u"Starting", u"Do not power off", 0, &box, nullptr),
            status::kSuccess);
  ASSERT_NE(box, nullptr);
  const efi::StringId before = HiiSetStringAllLanguages(EngineHiiHandle(), 0, u"probe");
  efi::PostHotKey key{};
  for (uintptr_t percent : {10u, 40u, 250u}) {
    const std::u16string message = u"Block " + std::u16string(1, char16_t(u'0' + percent % 7));
    EXPECT_EQ(EnginePostLinks().progressBoxRun(2, nullptr, message.c_str(), nullptr, percent, &box, &key),
              status::kSuccess);
    if (percent == 40) {
      EXPECT_TRUE(PopupScene::Shows(scene.Screen(), u"40%"));
    }
  }
  EXPECT_TRUE(PopupScene::Shows(scene.Screen(), u"100%")) << "a percentage above 100 is held to 100";
  EXPECT_TRUE(PopupScene::Shows(scene.Screen(), u"Block"));
  const efi::StringId after = HiiSetStringAllLanguages(EngineHiiHandle(), 0, u"probe");
  EXPECT_EQ(after, before + 2) << "one string for every update";

  void* stranger = &key;
  EXPECT_EQ(EnginePostLinks().progressBoxRun(3, nullptr, nullptr, nullptr, 0, &stranger, nullptr),
            status::kInvalidParameter);
  EXPECT_EQ(EnginePostLinks().progressBoxRun(2, nullptr, nullptr, nullptr, 0, nullptr, nullptr), status::kUnsupported);
  EXPECT_EQ(EnginePostLinks().progressBoxRun(3, nullptr, nullptr, nullptr, 0, &box, nullptr), status::kSuccess);
  EXPECT_FALSE(PopupScene::Shows(scene.Screen(), u"Flashing"));
}

efi::PostMenuItem Item(efi::StringId token, uint8_t kind = efi::post_menu_kind::kOrdinary) {
  efi::PostMenuItem item{};
  item.textToken = token;
  item.kind = kind;
  return item;
}

TEST(PostMenu, ReturnsTheChosenItemAndSkipsDisabledOnes) {
  PopupScene scene;
  efi::PostMenuItem items[] = {Item(strings::kButtonOk), Item(strings::kButtonCancel, efi::post_menu_kind::kDisabled),
                               Item(strings::kButtonYes), Item(strings::kButtonNo)};
  uint16_t selection = 0;
  scene.Press({kDown, kEnter});
  std::u16string shown;
  scene.LookAt(kKeyPace / 2, shown);
  ASSERT_EQ(EnginePostLinks().menuRun(nullptr, strings::kWarningTitle, 0, items, 4, &selection), status::kSuccess);
  EXPECT_EQ(selection, 2);
  EXPECT_TRUE(PopupScene::Shows(shown, u"Cancel")) << "a disabled item is shown";
  EXPECT_TRUE(PopupScene::Shows(shown, u" WARNING "));
  EXPECT_FALSE(PopupScene::Shows(scene.Screen(), u"Cancel")) << "the screen is back";

  // Up from the first item goes round to the last one.
  selection = 0;
  scene.Press({kUp, kEnter});
  ASSERT_EQ(EnginePostLinks().menuRun(nullptr, 0, 0, items, 4, &selection), status::kSuccess);
  EXPECT_EQ(selection, 3);

  scene.Press({kEscape});
  EXPECT_EQ(EnginePostLinks().menuRun(nullptr, 0, 0, items, 4, &selection), status::kAborted);
}

TEST(PostMenu, RefusesWhatNamesNoItem) {
  PopupScene scene;
  efi::PostMenuItem items[] = {Item(strings::kButtonOk), Item(1),
                               Item(strings::kButtonYes, efi::post_menu_kind::kHotKeyOnly)};
  uint16_t selection = 3;
  EXPECT_EQ(EnginePostLinks().menuRun(nullptr, 0, 0, items, 3, &selection), status::kInvalidParameter);
  EXPECT_EQ(EnginePostLinks().menuRun(nullptr, 0, 0, nullptr, 3, &selection), status::kInvalidParameter);
  EXPECT_EQ(EnginePostLinks().menuRun(nullptr, 0, 0, items, 3, nullptr), status::kInvalidParameter);

  efi::PostMenuItem hidden[] = {Item(1), Item(strings::kButtonNo, efi::post_menu_kind::kHotKeyOnly)};
  selection = 0;
  EXPECT_EQ(EnginePostLinks().menuRun(nullptr, 0, 0, hidden, 2, &selection), status::kUnsupported);
  EXPECT_EQ(hidden[0].kind, efi::post_menu_kind::kHidden) << "token 1 comes back hidden";
}

TEST(PostMenu, AHotKeyOnlyEntryClosesTheMenu) {
  PopupScene scene;
  efi::PostMenuItem items[] = {Item(strings::kButtonOk), Item(strings::kButtonNo, efi::post_menu_kind::kHotKeyOnly)};
  items[1].hotKeyScanCode = efi::scan::kF10;
  uint16_t selection = 0;
  scene.Press({Key{efi::scan::kF10, 0}});
  EXPECT_EQ(EnginePostLinks().menuRun(nullptr, 0, 0, items, 2, &selection), status::kAborted);
}

// While the graphical front end runs, a click outside the menu closes it as Escape does; a click
// on it, or any click before the front end runs, does not.
TEST(PostMenu, AClickOutsideClosesTheMenuOnlyUnderTheFrontEnd) {
  constexpr uint32_t kPlainClick = 2;
  struct Case {
    const char* what;
    PostStatus status;
    uint32_t row;
    bool closes;
  };
  const Case cases[] = {
      {"outside, front end", PostStatus::FrontEndRunning, 0, true},
      {"outside, text POST", PostStatus::BootOptionsRead, 0, false},
      {"on the menu, front end", PostStatus::FrontEndRunning, 12, false},
  };
  for (const Case& c : cases) {
    PopupScene scene;
    EnginePostFlow().status = c.status;
    efi::PostMenuItem items[] = {Item(strings::kButtonOk), Item(strings::kButtonYes), Item(strings::kButtonNo)};
    uint16_t selection = 0;
    const uint32_t row = c.row;
    scene.machine.Schedule(kKeyPace / 2, [row] {
      if (ui::UiAction* action = ui::EngineTextLoop().sharedAction) action->SetClick(row, 40, kPlainClick);
    });
    if (!c.closes) scene.Press({kEnter, kEnter});
    const efi::Status result = EnginePostLinks().menuRun(nullptr, 0, 0, items, 3, &selection);
    EXPECT_EQ(result, c.closes ? status::kAborted : status::kSuccess) << c.what;
  }
}

uintptr_t EFIAPI OnlyVowels(uintptr_t, efi::Char16 c, const efi::Char16*) {
  return std::u16string_view(u"aeiou").find(c) != std::u16string_view::npos;
}

// What stands on the console beside the engine's text (the POST logo, here a line another driver
// wrote) stays where no box covered it.
TEST(PostPopups, LeaveTheRowsTheyNeverCoveredAlone) {
  PopupScene scene;
  efi::SimpleTextOutputProtocol* out = fw::System().conOut;
  ScreenFlush();
  out->SetCursorPosition(out, 0, 0);
  out->OutputString(out, const_cast<efi::Char16*>(u"Beside the text"));

  scene.Press({kEnter});
  uint8_t answer = 0xEE;
  ASSERT_EQ(EnginePostLinks().messageBoxRun(u"Question", u"Go on?", 1, &answer), status::kSuccess);
  EXPECT_TRUE(PopupScene::Shows(scene.Screen(), u"Beside the text")) << "after the message box";

  efi::PostMenuItem items[] = {Item(strings::kButtonOk), Item(strings::kButtonYes)};
  uint16_t selection = 0;
  scene.Press({kEnter});
  ASSERT_EQ(EnginePostLinks().menuRun(nullptr, 0, 0, items, 2, &selection), status::kSuccess);
  EXPECT_TRUE(PopupScene::Shows(scene.Screen(), u"Beside the text")) << "after the menu";
}

TEST(PostTextEntry, FiltersByClassMasksHiddenFieldsAndCopiesOnEnter) {
  PopupScene scene;
  efi::Char16 pin[5] = u"";
  efi::Char16 word[7] = u"";
  efi::TextEntryField fields[2] = {};
  fields[0] = {.labelToken = strings::kEnterCurrentPassword,
               .maximumLength = 4,
               .characterClass = efi::text_entry_class::kDigits,
               .hidden = 0,
               .result = pin};
  fields[1] = {.labelToken = strings::kConfirmNewPassword,
               .maximumLength = 6,
               .characterClass = efi::text_entry_class::kValidated,
               .hidden = 1,
               .result = word};
  scene.TypeText(u"a12345\rxaey\r");
  std::u16string shown;
  scene.LookAt(kKeyPace * 11 + kKeyPace / 2, shown);
  ASSERT_EQ(EnginePostLinks().textEntryRun(EnginePackage(), strings::kWarningTitle, fields, 2, OnlyVowels),
            status::kSuccess);
  EXPECT_EQ(std::u16string(pin), u"1234") << "a letter is refused, and the field holds four";
  EXPECT_EQ(std::u16string(word), u"ae");
  EXPECT_TRUE(PopupScene::Shows(shown, u"Enter Current Password  [1234]")) << std::string(shown.begin(), shown.end());
  EXPECT_TRUE(PopupScene::Shows(shown, u"[**"));
  EXPECT_FALSE(PopupScene::Shows(shown, u"ae"));
  EXPECT_FALSE(PopupScene::Shows(scene.Screen(), u"Password")) << "the screen is back";

  scene.TypeText(u"9");
  scene.machine.Schedule(kKeyPace * 3, [&] { scene.machine.PressKey(efi::scan::kEsc, 0); });
  EXPECT_EQ(EnginePostLinks().textEntryRun(EnginePackage(), strings::kWarningTitle, fields, 2, nullptr),
            status::kAborted);
  EXPECT_EQ(std::u16string(pin), u"1234") << "Escape copies nothing";
  EXPECT_EQ(EnginePostLinks().textEntryRun(nullptr, 0, fields, 2, nullptr), status::kUnsupported);
}

}  // namespace
}  // namespace vorn::engine
