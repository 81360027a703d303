/*
 * Drives the modal message box and the exit confirmations with simulated keys and checks the
 * answers, the layout and what reaches storage. A message box call returns only once a key has
 * ended the box, so each test first schedules its probe and its keys on the simulated machine and
 * then makes the call. The exit confirmations return as soon as they are shown, so they are opened
 * first and answered with keys afterwards. Those tests compare three states: the variable in
 * storage, its cached copy, and the flags that tell the front end to quit or reset.
 */
#include <gtest/gtest.h>

#include "core/links/form_engine.h"
#include "core/variables/var_cache.h"
#include "core/variables/var_cache_state.h"
#include "tests/features/dialogs_fixture.h"

namespace vorn::features::test {
namespace {

using engine::rig::Bytes8;
using engine::rig::kSetup;
using engine::rig::kTimeout;
using engine::rig::U16s;

// Gives the first X attribute of the node, or -1 when it has none, which matches neither of the
// button positions tested here.
int32_t XOf(pages::PageItem& node) {
  for (const pages::AttributeRecord& record : node.attributes)
    if (record.id == pages::Attr::X) return record.I32();
  return -1;
}

TEST_F(DialogsTest, AMessageBoxShowsItsTypesButtonsAndAnswersByThem) {
  ShowMainPage();
  struct Case {
    MessageBoxType type;
    std::vector<std::pair<uint16_t, char16_t>> keys;
    DialogAnswer answer;
    std::u16string ok, cancel;  // the labels; no cancel for a box of one button
  };
  // The two YesNo rows differ only in the Right key, which moves the focus from Yes to No, so that
  // the same Enter answers Cancel.
  const Case cases[] = {
      {MessageBoxType::OkOnly, {{0, kEnter}}, DialogAnswer::Ok, u"Ok", u""},
      {MessageBoxType::YesNo, {{0, kEnter}}, DialogAnswer::Ok, u"Yes", u"No"},
      {MessageBoxType::YesNo, {{efi::scan::kRight, 0}, {0, kEnter}}, DialogAnswer::Cancel, u"Yes", u"No"},
      {MessageBoxType::OkCancel, {{efi::scan::kEsc, 0}}, DialogAnswer::Cancel, u"Ok", u"Cancel"},
  };
  for (const Case& c : cases) {
    // The first key comes at 200 and a second at 300, both after the probe at 150 has read the
    // open box.
    uint64_t at = 100;
    for (const auto& [scan, character] : c.keys) PressLater(at += 100, scan, character);
    std::u16string ok, cancel;
    int32_t okX = 0;
    // The labels and the position are copied out while the box is up, because the shared box is
    // put back to its two-button form once it ends.
    machine().Schedule(fw::Milliseconds(150), [&] {
      pages::PageItem& box = *ConfirmBoxTree();
      ok = TextOf(box, kConfirmOkElement);
      cancel = TextOf(box, kConfirmCancelElement);
      okX = XOf(*ElementOf(box, kConfirmOkElement));
      EXPECT_EQ(pages::GuiShownPage(), &box);
      EXPECT_TRUE(pages::Gui().dialogActive);
    });
    EXPECT_EQ(GuiMessageBox({strings::kSaveSetupValues, strings::kSaveConfigurationQuestion}, c.type), c.answer);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(cancel, c.cancel);
    EXPECT_EQ(okX, c.type == MessageBoxType::OkOnly ? 480 : 520) << "one button stands in the middle";
    EXPECT_FALSE(pages::Gui().dialogActive);
    EXPECT_EQ(pages::GuiShownPage(), mainPage.get()) << "every box ends on the main page";
    // The shared box has both buttons at their places again for its next user.
    EXPECT_NE(ElementOf(*ConfirmBoxTree(), kConfirmCancelElement), nullptr);
    EXPECT_EQ(XOf(*ElementOf(*ConfirmBoxTree(), kConfirmOkElement)), 520);
  }
}

// The high nibble must not change the box: 0x13 gives type 3 with Yes and No, 0x81 type 1 with Ok
// alone, and 0x22 type 2 with Ok and Cancel.
TEST_F(DialogsTest, ADriversBoxTypeIsTheLowNibbleOfItsByte) {
  ShowMainPage();
  struct Case {
    uint8_t type;
    std::u16string ok, cancel;
  };
  const Case cases[] = {{0x13, u"Yes", u"No"}, {0x81, u"Ok", u""}, {0x22, u"Ok", u"Cancel"}};
  for (const Case& c : cases) {
    std::u16string ok, cancel;
    machine().Schedule(fw::Milliseconds(150), [&] {
      ok = TextOf(*ConfirmBoxTree(), kConfirmOkElement);
      cancel = TextOf(*ConfirmBoxTree(), kConfirmCancelElement);
    });
    PressLater(300, 0, kEnter);
    // Starts at 7, which is neither Ok (0) nor Cancel (1), so the check fails if the call leaves
    // the answer unwritten.
    uint8_t answer = 7;
    EXPECT_EQ(GuiPostMessageBox(u"Driver", u"Flags above the type", c.type, &answer), efi::status::kSuccess);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(ok, c.ok) << int(c.type);
    EXPECT_EQ(cancel, c.cancel) << int(c.type);
  }
}

TEST_F(DialogsTest, TheBandFitsAShortTextAndATallOneKeepsTheWholeBox) {
  ShowMainPage();
  std::u16string tall;
  for (int line = 0; line < 20; ++line) tall += u"A line of a long notice\r\n";
  struct Case {
    std::u16string text;
    bool fitted;
  };
  const Case cases[] = {{u"Quit without saving?", true}, {tall, false}};
  for (const Case& c : cases) {
    // Filled by the probe while the box is on the screen, since the views it measures may be gone
    // after the call returns.
    int32_t textBottom = 0, okTop = 0, cancelTop = 0, okBottom = 0, bandTop = 0, bandBottom = 0;
    machine().Schedule(fw::Milliseconds(150), [&] {
      pages::PageItem& box = *ConfirmBoxTree();
      const toolkit::CView& text = *ElementOf(box, kConfirmTextElement)->View();
      const toolkit::CView& ok = *ElementOf(box, kConfirmOkElement)->View();
      // The band is found by its place among the box's children, so a change in their order breaks
      // this lookup.
      const toolkit::CView& band = *box.children[1]->View();
      textBottom = text.Y() + text.Height();
      okTop = ok.Y();
      okBottom = ok.Y() + ok.Height();
      cancelTop = ElementOf(box, kConfirmCancelElement)->View()->Y();
      bandTop = band.Y();
      bandBottom = band.Y() + band.Height();
    });
    PressLater(300, efi::scan::kEsc);
    GuiMessageBoxTexts(u"Title", c.text, uint8_t(MessageBoxType::OkCancel), nullptr);
    EXPECT_EQ(cancelTop, okTop);
    EXPECT_GT(bandBottom, okBottom) << "the buttons stand on the band";
    if (c.fitted) {
      EXPECT_GT(okTop, textBottom) << "under the text";
      EXPECT_LT(okTop - textBottom, 60) << "no empty band between a short text and the buttons";
      EXPECT_EQ(bandTop, 229) << "the smaller band keeps its top";
    } else {
      // The full box has fixed places: the band runs from 229 to 579, 350 high, with the buttons
      // at 534.
      EXPECT_EQ(okTop, 534);
      EXPECT_EQ(bandTop, 229);
      EXPECT_EQ(bandBottom, 579);
    }
  }
}

TEST_F(DialogsTest, TheWrappersOverwriteTheirOwnStringsAndABoxBeforeAnyPageLeavesTheScreen) {
  // A driver's box while its form opens: there is no main page yet.
  PressLater(200, 0, kEnter);
  uint8_t answer = 7;
  EXPECT_EQ(GuiMessageBoxTexts(u"Driver", u"First", uint8_t(MessageBoxType::OkCancel), &answer), efi::status::kSuccess);
  EXPECT_EQ(answer, 0);
  pages::PageItem& box = *ConfirmBoxTree();
  // The title's string token is kept to show that the second box, opened through the other
  // wrapper, reuses it instead of adding a new string.
  const efi::StringId title = box.children[2]->descriptor->payload->token;
  EXPECT_EQ(box.View(), nullptr) << "the box is taken off the screen";

  PressLater(200, efi::scan::kEsc);
  // The status is success even though Escape ends the box; only the answer byte tells Ok from
  // Cancel.
  EXPECT_EQ(GuiPostMessageBox(u"Driver again", u"Second", uint8_t(MessageBoxType::OkCancel), &answer),
            efi::status::kSuccess);
  EXPECT_EQ(answer, 1) << "a box ended another way answers Cancel";
  pages::PageItem& again = *ConfirmBoxTree();
  EXPECT_EQ(again.children[2]->descriptor->payload->token, title) << "the same string, overwritten";
  EXPECT_EQ(engine::HiiStringGet(engine::EnginePackage(), title).value(), u"Driver again");
}

// ---- Exit actions -------------------------------------------------------------------------------

class ExitActionsTest : public DialogsTest {
 protected:
  // Storage is seeded before the cache is loaded and the edit made after it, so every test starts
  // with 5 stored and 9 pending in the cache. The checks are EXPECT because ASSERT returns from
  // its function, which a constructor does not allow.
  ExitActionsTest() {
    rig.Seed(kSetup, Bytes8(439, 0x11));
    rig.Seed(kTimeout, U16s({5}));
    EXPECT_TRUE(engine::VarCacheLoad().ok());
    EXPECT_TRUE(engine::VarCacheSetValue(kTimeout, 0, U16s({9})).ok());
    ShowMainPage();
  }
  // The links are global, so a submitAllowed hook set by one test would otherwise still refuse
  // saves in the next.
  ~ExitActionsTest() override { engine::EngineFormLinks() = engine::FormEngineLinks{}; }

  // Opens the confirmation and answers it with Enter (Ok) or Escape.
  void Confirm(void (*open)(), bool ok) {
    open();
    ASSERT_EQ(pages::GuiShownPage(), ConfirmBoxTree());
    // Cancel is chosen by moving Right off the Ok button and pressing Enter there.
    if (ok)
      Press(0, kEnter);
    else
      Press(efi::scan::kRight), Press(0, kEnter);
  }
  engine::VariableCacheState& flags() { return engine::EngineVariables(); }
  bool Quit() const { return pages::Gui().quitRequested; }
};

TEST_F(ExitActionsTest, ARefusedOrFailedSaveMarksNothingAndStaysInSetup) {
  // Refuses the save before anything is written, so the stored timeout must stay 5 and both flags
  // clear.
  engine::EngineFormLinks().submitAllowed = [] { return false; };
  for (void (*open)() : {ConfirmSaveAndExit, ConfirmSaveValues}) {
    Confirm(open, true);
    EXPECT_FALSE(Quit());
    EXPECT_FALSE(flags().changesSavedFlag);
    EXPECT_FALSE(flags().setupChangedFlag);
    EXPECT_EQ(rig.Stored(kTimeout), U16s({5})) << "nothing was written";
  }
  // Save & reset from a boot entry: refused, no reset is made due.
  ConfirmBoxOpen(kSaveAndResetRecord, ConfirmKind::SaveAndReset);
  Press(0, kEnter);
  EXPECT_FALSE(Quit());
  EXPECT_FALSE(flags().setupChangedFlag);

  // Saving is permitted again, so this time the failure comes from the variable write itself.
  engine::EngineFormLinks().submitAllowed = nullptr;
  machine().FailVariableWrite(1, efi::status::kWriteProtected);
  Confirm(ConfirmSaveAndExit, true);
  EXPECT_FALSE(Quit()) << "a failed write keeps setup open";
  EXPECT_EQ(pages::GuiShownPage(), mainPage.get());
}

TEST_F(ExitActionsTest, EachKindDoesWhatItsConfirmationAsked) {
  Confirm(ConfirmSaveValues, false);
  EXPECT_EQ(rig.Stored(kTimeout), U16s({5})) << "Cancel does nothing";
  EXPECT_EQ(pages::GuiShownPage(), mainPage.get());

  Confirm(ConfirmSaveValues, true);
  EXPECT_EQ(rig.Stored(kTimeout), U16s({9}));
  EXPECT_TRUE(flags().changesSavedFlag);
  EXPECT_FALSE(Quit());

  // Leaving without saving after a save keeps the reset that the save made due.
  flags().setupChangedFlag = true;
  // The save made 9 the stored value. This new edit to 3 must be dropped, which takes the cache
  // back to 9, not to the 5 it was loaded with.
  ASSERT_TRUE(engine::VarCacheSetValue(kTimeout, 0, U16s({3})).ok());
  Confirm(ConfirmExitWithoutSaving, true);
  EXPECT_TRUE(Quit());
  EXPECT_TRUE(flags().setupChangedFlag);
  EXPECT_FALSE(flags().changesSavedFlag);
  EXPECT_EQ(rig.Cached(kTimeout), U16s({9})) << "the edit is discarded";
}

TEST_F(ExitActionsTest, LeavingWithoutSavingChangesNothingAndResettingWritesNothing) {
  Confirm(ConfirmExitWithoutSaving, true);
  EXPECT_TRUE(Quit());
  EXPECT_FALSE(flags().setupChangedFlag) << "nothing was saved: no reset";
  EXPECT_EQ(rig.Stored(kTimeout), U16s({5}));
  EXPECT_EQ(rig.Cached(kTimeout), U16s({5}));

  // Cleared by hand, as a request left from the previous confirmation would satisfy the next check
  // on its own.
  pages::Gui().quitRequested = false;
  // Leaving without saving took the cache back to 5, so a new edit is needed for the reset to have
  // something it could wrongly write.
  ASSERT_TRUE(engine::VarCacheSetValue(kTimeout, 0, U16s({9})).ok());
  // Counting the writes catches a write to any variable, not just to the timeout.
  const uint64_t writes = machine().Variables().Writes();
  Confirm(ConfirmResetWithoutSaving, true);
  EXPECT_TRUE(Quit());
  EXPECT_TRUE(flags().setupChangedFlag) << "the front end resets";
  EXPECT_EQ(machine().Variables().Writes(), writes);

  pages::Gui().quitRequested = false;
  // The reset left the edit in the cache, so this save still finds 9 to store.
  Confirm(ConfirmSaveAndExit, true);
  EXPECT_TRUE(Quit());
  EXPECT_EQ(rig.Stored(kTimeout), U16s({9}));
}

TEST_F(ExitActionsTest, HotKeysActOnlyOnTheirPages) {
  pages::PageItem* advanced = mainPage.get();
  // Static, so that the lambda can read it without a capture and the test can change which page
  // counts as the Advanced root.
  static pages::PageItem* shownAdvanced = nullptr;
  shownAdvanced = advanced;
  pages::FrontLinks().advRoot = [] { return shownAdvanced; };
  HotKeyHelp();
  EXPECT_EQ(pages::GuiShownPage(), ConfirmBoxTree()) << "F1 on the Advanced page";
  Press(0, kEnter);
  EXPECT_EQ(pages::GuiShownPage(), mainPage.get());

  // With no Advanced root the main page no longer matches it, so each handler must return without
  // opening a box.
  shownAdvanced = nullptr;  // another page is shown
  HotKeyLoadPrevious();
  HotKeyHelp();
  HotKeyEscape();
  EXPECT_EQ(pages::GuiShownPage(), mainPage.get()) << "F2, F1 and Escape elsewhere only return";
}

}  // namespace
}  // namespace vorn::features::test
