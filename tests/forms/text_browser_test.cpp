// The text browser over forms of every kind of question: pages, choices, numbers, dates and
// times, submenus and ordered lists, checked on the screen and in the saved bytes.
#include "tests/forms/text_browser_rig.h"

#include "core/hooks/hook_table.h"
#include "core/variables/var_cache_state.h"
#include "forms/text/browser_links.h"

namespace vorn::engine::ui {
namespace {

using test_browser::TextBrowserTest;
using namespace test_browser;

TEST_F(TextBrowserTest, TheRootPageShowsTheSixExitLinesAndAFormItsQuestions) {
  EngineTextLoop().redrawRequested = true;
  TextBrowserStep(*app);
  for (std::u16string_view line : {u"Load Fail-Safe Defaults", u"Load Optimized Defaults", u"Save & Exit Setup",
                                   u"Exit Without Saving", u"Save & reset", u"Reset Without Saving"})
    EXPECT_TRUE(ScreenShows(line)) << std::string(line.begin(), line.end());
  EXPECT_EQ(app->Current()->MainFrame()->Count(), 6u);

  Show(kMainForm);
  EXPECT_TRUE(ScreenShows(u"Vorn Setup"));
  EXPECT_TRUE(ScreenShows(u"[Off]"));
  EXPECT_TRUE(ScreenShows(u"36"));
  EXPECT_TRUE(ScreenShows(u"-3"));
  EXPECT_TRUE(ScreenShows(u"[Mon 04/01/2024]"));
  EXPECT_TRUE(ScreenShows(u"[09:30:00]"));
  EXPECT_TRUE(ScreenShows(u"\u25BA More"));
  EXPECT_TRUE(ScreenShows(u"ESC: Exit"));
}

int hotKeyPresses = 0;
void CountHotKey() { ++hotKeyPresses; }

TEST_F(TextBrowserTest, TheCursorWrapsAndHotKeysAndLockKeysAreTaken) {
  Show(kMainForm);
  UiFrame& main = *app->Current()->MainFrame();
  FocusOn(kMode);
  Press(efi::scan::kUp);  // from the first control to the last
  ASSERT_TRUE(main.Focused() != nullptr);
  EXPECT_EQ(main.Focused()->Record().Type(), EngineControlType::Submenu);
  Press(efi::scan::kDown);  // and back to the first
  EXPECT_EQ(main.Focused()->Record().questionId, kMode);

  const BrowserHotKey keys[] = {{{efi::scan::kF1, 0}, 0, CountHotKey}};
  EngineTextBrowserLinks().hotKeys = keys;
  UiPtr<UiApplication> withKeys = UiCreate<UiApplication>().value();
  UiApplicationInstance() = withKeys.get();
  ASSERT_TRUE(withKeys->Initialize());
  rig.machine.PressKey(efi::scan::kF1, 0);
  TextBrowserStep(*withKeys);
  EXPECT_EQ(hotKeyPresses, 1);
  EXPECT_TRUE(KeyIsHotKey(efi::KeyCodeRecord{{efi::scan::kF1, 0}}));
  EngineTextBrowserLinks().hotKeys = {};

  UiAction& action = withKeys->Action();
  efi::KeyCodeRecord capsLock{};
  capsLock.keyCode = 31;
  capsLock.key.unicodeChar = u'a';
  action.SetKey(capsLock);
  EXPECT_TRUE(withKeys->HandleAction(action));
  withKeys.reset();
  UiApplicationInstance() = app.get();
}

TEST_F(TextBrowserTest, EscapeOnATopPageWithoutHistoryStays) {
  Show(kMainForm);
  const uint32_t page = app->CurrentPage();
  ASSERT_EQ(app->Current()->Record().parentIndex, 0);
  Press(efi::scan::kEsc);
  EXPECT_EQ(app->CurrentPage(), page);
}

TEST_F(TextBrowserTest, ChoicesStepAndPickAndAreSaved) {
  Show(kMainForm);
  FocusOn(kMode);
  Press(0, u'+');
  EXPECT_EQ(Cached(kModeAt, 1), Bytes8{1});
  EXPECT_TRUE(ScreenShows(u"[On]"));
  Press(0, u'+');  // past the last option: the first
  EXPECT_EQ(Cached(kModeAt, 1), Bytes8{0});

  // Enter opens the list; Down and Enter pick the second option.
  Press(0, u'\r');
  EXPECT_TRUE(app->Current()->MainFrame()->Focused()->Active());
  Press(efi::scan::kDown);
  Press(0, u'\r');
  EXPECT_FALSE(app->Current()->MainFrame()->Focused()->Active());
  EXPECT_EQ(Cached(kModeAt, 1), Bytes8{1});

  FocusOn(kTurbo);
  Press(0, u'+');
  EXPECT_EQ(Cached(kTurboAt, 1), Bytes8{1});
  ASSERT_TRUE(SaveChanges().ok());
  EXPECT_EQ(Saved(kModeAt, 1), Bytes8{1});
  EXPECT_EQ(Saved(kTurboAt, 1), Bytes8{1});
}

TEST_F(TextBrowserTest, AStoredValueThatIsNoOptionIsReplacedWhole) {
  Show(kMainForm);
  // The smallest option, all four bytes of it.
  EXPECT_EQ(Cached(kWideAt, 4), (Bytes8{0x78, 0x56, 0x34, 0x12}));
  EXPECT_TRUE(ScreenShows(u"[Second]"));
}

TEST_F(TextBrowserTest, NumbersTypeStepAndRefuseWhatIsOutOfRange) {
  Show(kMainForm);
  FocusOn(kRatio);
  Type(u"42");
  EXPECT_TRUE(ScreenShows(u"42"));
  Press(0, u'\r');
  EXPECT_EQ(Cached(kRatioAt, 2), (Bytes8{42, 0}));
  Press(0, u'+');  // a step of 4
  EXPECT_EQ(Cached(kRatioAt, 2), (Bytes8{46, 0}));
  Type(u"a");  // a decimal field takes no letters
  EXPECT_FALSE(app->Current()->MainFrame()->Focused()->Active());

  // 99 is beyond the maximum: the error box is closed with Enter and the old value stays.
  rig.machine.Schedule(fw::Milliseconds(300), [&] { rig.machine.PressKey(0, u'\r'); });
  Type(u"99");
  Press(0, u'\r');
  EXPECT_EQ(Cached(kRatioAt, 2), (Bytes8{46, 0}));

  // A signed byte: -3 steps down to -8, and -8 - 5 would pass the minimum.
  FocusOn(kOffset);
  Press(0, u'-');
  EXPECT_EQ(Cached(kOffsetAt, 1), Bytes8{uint8_t(-8)});
  EXPECT_TRUE(ScreenShows(u"-8"));
  Press(0, u'-');
  EXPECT_EQ(Cached(kOffsetAt, 1), Bytes8{uint8_t(-8)});
  ASSERT_TRUE(SaveChanges().ok());
  EXPECT_EQ(Saved(kRatioAt, 2), (Bytes8{46, 0}));
  EXPECT_EQ(Saved(kOffsetAt, 1), Bytes8{uint8_t(-8)});
}

TEST_F(TextBrowserTest, ASignedByteTakesItsWholeRangeTypedInFull) {
  Show(kMoreForm);
  FocusOn(kDepth);
  Press(0, u'\b');  // the edit starts from the shown "0"
  Type(u"-128");
  EXPECT_TRUE(ScreenShows(u"-128"));
  Press(0, u'\r');
  EXPECT_EQ(Cached(kDepthAt, 1), Bytes8{0x80}) << "all four characters were taken, not -12";
  TextBrowserStep(*app);
  EXPECT_TRUE(ScreenShows(u"-128")) << "the stored value is shown whole when read back";
  ASSERT_TRUE(SaveChanges().ok());
  EXPECT_EQ(Saved(kDepthAt, 1), Bytes8{0x80});
}

TEST_F(TextBrowserTest, DatesAndTimesStepAndTakeTypedDigits) {
  Show(kMainForm);
  FocusOn(kDay);
  Press(0, u'-');  // month 4 -> 3
  EXPECT_EQ(Cached(kDayAt, 4), (Bytes8{0xE8, 0x07, 3, 1}));
  Press(0, u'\t');  // the day
  Type(u"15");
  Press(0, u'\t');  // commits the typed day, moves to the year
  EXPECT_EQ(Cached(kDayAt, 4), (Bytes8{0xE8, 0x07, 3, 15}));
  Type(u"1999");
  EXPECT_TRUE(ScreenShows(u"1999"));
  Press(efi::scan::kEsc);  // drops the typed year
  EXPECT_EQ(Cached(kDayAt, 4), (Bytes8{0xE8, 0x07, 3, 15}));

  FocusOn(kClock);
  Type(u"123");  // the hour keeps the last two digits
  EXPECT_TRUE(ScreenShows(u"[23:30:00]"));
  Press(0, u'\r');
  EXPECT_EQ(Cached(kClockAt, 3), (Bytes8{23, 30, 0}));
  Press(0, u'-');  // the minute
  EXPECT_EQ(Cached(kClockAt, 3), (Bytes8{23, 29, 0}));
  ASSERT_TRUE(SaveChanges().ok());
  EXPECT_EQ(Saved(kDayAt, 4), (Bytes8{0xE8, 0x07, 3, 15}));
  EXPECT_EQ(Saved(kClockAt, 3), (Bytes8{23, 29, 0}));
}

TEST_F(TextBrowserTest, SubmenusOpenTheirPageAndEscapeReturns) {
  Show(kMainForm);
  FocusOn(0x16);
  Press(0, u'\r');
  EXPECT_EQ(app->CurrentPage(), PageOf(kMoreForm));
  TextBrowserStep(*app);
  EXPECT_TRUE(ScreenShows(u"Board"));
  EXPECT_TRUE(ScreenShows(u"Vorn"));
  EXPECT_TRUE(ScreenShows(u"[First]"));
  Press(efi::scan::kEsc);
  EXPECT_EQ(app->CurrentPage(), PageOf(kMainForm));
}

TEST_F(TextBrowserTest, StringsAreEditedInTheirPopupAndStoredPadded) {
  Show(kMoreForm);
  FocusOn(kName);
  PressLater(u"Ab\r");
  Press(0, u'\r');
  EXPECT_EQ(Cached(kNameAt, 4), (Bytes8{'A', 0, 'b', 0}));
  EXPECT_TRUE(ScreenShows(u"Ab"));
  // A shorter text fills the rest of the storage with zeros.
  PressLater(u"\b\b\x43\r");
  Press(0, u'\r');
  EXPECT_EQ(Cached(kNameAt, 4), (Bytes8{'C', 0, 0, 0}));
  ASSERT_TRUE(SaveChanges().ok());
  EXPECT_EQ(Saved(kNameAt, 4), (Bytes8{'C', 0, 0, 0}));
}

TEST_F(TextBrowserTest, APasswordIsSetThroughItsPromptsAndAWrongCurrentOneChangesNothing) {
  Show(kMoreForm);
  FocusOn(kPin);
  PressLater(u"7\r7\r");  // none is set yet: the new one, then its confirmation
  Press(0, u'\r');
  EXPECT_EQ(Cached(kPinAt, 2), (Bytes8{'7', 0}));
  // Now the current one is asked first: a wrong one is refused, and the box is closed with Enter.
  PressLater(u"8\r\r");
  Press(0, u'\r');
  EXPECT_EQ(Cached(kPinAt, 2), (Bytes8{'7', 0}));
  ASSERT_TRUE(SaveChanges().ok());
  EXPECT_EQ(Saved(kPinAt, 2), (Bytes8{'7', 0}));
}

TEST_F(TextBrowserTest, OrderedListsMoveTheSelectedEntryAndWriteEveryContainer) {
  Show(kMoreForm);
  FocusOn(kOrder);
  Press(0, u'\r');  // the list of entries
  Press(efi::scan::kDown);
  Press(0, u'+');  // "Second" moves up
  Press(0, u'\r');
  EXPECT_EQ(Cached(kOrderAt, 3), (Bytes8{2, 1, 3}));
  ASSERT_TRUE(SaveChanges().ok());
  EXPECT_EQ(Saved(kOrderAt, 3), (Bytes8{2, 1, 3}));

  // A list of three options in two containers writes two entries and nothing after them.
  FocusOn(kShortList);
  Press(0, u'\r');
  Press(efi::scan::kDown);
  Press(0, u'+');
  Press(0, u'\r');
  EXPECT_EQ(Cached(kShortListAt, 3), (Bytes8{2, 1, 0xAA}));
}

}  // namespace
}  // namespace vorn::engine::ui

#include "board/forms/board_forms_install.h"
#include "core/hii/hii_strings.h"
#include "tests/core/engine_rig.h"

namespace vorn::engine::ui {
namespace {

// Every page of the board's own forms: drawn with its tabs, and every control reached with the
// cursor keys.
uintptr_t& LoadDefaultsArgument() {
  static uintptr_t argument = 0;
  return argument;
}
void BoardLoadDefaults(uintptr_t defaults, uintptr_t) { LoadDefaultsArgument() = defaults; }
constexpr HookHandler kBoardLoadDefaults[] = {BoardLoadDefaults};
constexpr HookEntry kBoardHooks[] = {{HookId::HOOK_LOAD_DEFAULTS, kBoardLoadDefaults}};

// "F3: Optimized Defaults" in the navigation frame loads the defaults through the hook, so that a
// board's own loader runs in the engine's place.
TEST_F(TextBrowserTest, TheOptimizedDefaultsLineRunsTheBoardsLoader) {
  constexpr uint32_t kPlainClick = 2;
  constexpr uint32_t kOptimizedDefaultsRow = 13 + 6;  // the 80x24 navigation area's top, then the line
  InstallHookTable(kBoardHooks);
  LoadDefaultsArgument() = 0;
  Show(kMainForm);
  app->Action().SetClick(kOptimizedDefaultsRow, 60, kPlainClick);
  EXPECT_TRUE(app->HandleAction(app->Action()));
  EXPECT_EQ(LoadDefaultsArgument(), reinterpret_cast<uintptr_t>(&EngineVariables().standard));
  InstallHookTable({});
}

TEST(TextBrowserOnTheBoard, WalksEveryPageOfTheBoardsForms) {
  rig::EngineRig engine;
  engine.machine.Variables().Seed(u"PlatformLang", efi::kGlobalVariableGuid,
                                  efi::variable_attribute::kBootServiceAccess | efi::variable_attribute::kRuntimeAccess,
                                  rig::Text("en-US"));
  EngineScreen().columns = 80;
  EngineScreen().rows = 24;
  ASSERT_TRUE(ScreenBufferAllocate());
  ScreenLayoutSelect(80);
  auto keys = board::KeyCodeInput::Install().value();
  const efi::HiiHandle board = board::BoardFormsInstall().value();
  ASSERT_TRUE(HiiParseAll().ok());
  ASSERT_TRUE(VarCacheLoad().ok());
  {
    UiPtr<UiApplication> app = UiCreate<UiApplication>().value();
    UiApplicationInstance() = app.get();
    ASSERT_TRUE(app->Initialize());
    auto screenShows = [](std::u16string_view text) {
      const TextScreenState& screen = EngineScreen();
      for (uint32_t row = 0; row < screen.rows; ++row)
        if (std::u16string_view(&screen.active->character[screen.CellAt(0, row)], screen.columns).find(text) !=
            std::u16string_view::npos)
          return true;
      return false;
    };
    size_t pages = 0;
    size_t tabs = 0;
    for (uint32_t i = 1; i < Forms().PageCount(); ++i) {
      UiPage* page = app->PageAt(i);
      if (page == nullptr || page->Record().hiiHandle != board) continue;
      app->SetCurrentPage(i);
      EngineTextLoop().redrawRequested = true;
      TextBrowserStep(*app);
      const auto title = HiiStringGet(board, page->Record().titleToken);
      EXPECT_TRUE(title.has_value()) << "page " << i << " form " << page->Record().formId << " title "
                                     << page->Record().titleToken;
      // A top page is the current tab of the tab bar, which shows its title.
      const bool topPage = page->Record().parentIndex == 0 && (page->Record().flags & page_flag::kHidden) == 0;
      if (title && !title->empty() && topPage) {
        EXPECT_TRUE(screenShows(*title)) << i;
        ++tabs;
      }
      UiFrame& main = *page->MainFrame();
      for (size_t k = 0; k < main.Count() + 1 && app->CurrentPage() == i; ++k) {
        engine.machine.PressKey(efi::scan::kDown, 0);
        for (int step = 0; step < 3; ++step) TextBrowserStep(*app);
        if (main.Focused() != nullptr) {
          EXPECT_GE(*main.Focus(), main.FirstVisible());
          EXPECT_LE(*main.Focus(), main.LastVisible());
        }
      }
      ++pages;
    }
    EXPECT_GE(pages, 9u);
    EXPECT_GE(tabs, 1u);
  }
  HiiParseRelease();
  ScreenBufferRelease();
}

}  // namespace
}  // namespace vorn::engine::ui
