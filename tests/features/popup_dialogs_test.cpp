#include <gtest/gtest.h>

#include "features/dialogs/date_time_dialog.h"
#include "features/dialogs/popup_list.h"
#include "features/dialogs/progress_box.h"
#include "features/dialogs/text_entry.h"
#include "pages/tree/node_data.h"
#include "tests/features/dialogs_fixture.h"
#include "tests/firmware/system_services.h"

namespace vorn::features::test {
namespace {

efi::PostMenuItem Item(efi::StringId token, uint8_t kind = efi::post_menu_kind::kOrdinary) {
  efi::PostMenuItem item{};
  item.textToken = token;
  item.kind = kind;
  return item;
}

// ---- Popup list ---------------------------------------------------------------------------------

TEST_F(DialogsTest, APopupListOffersItsItemsAndAnswersByTheCallersIndex) {
  ShowMainPage();
  // Two items share a token; one has no text; one is hidden.
  efi::PostMenuItem items[] = {Item(strings::kButtonYes), Item(1),
                               Item(strings::kButtonNo, efi::post_menu_kind::kHidden), Item(strings::kButtonOk),
                               Item(strings::kButtonYes)};
  std::vector<efi::StringId> offered;
  // The list box takes the third offered entry (the second "Yes").
  machine().Schedule(fw::Milliseconds(100), [&] {
    offered = pages::GuiDialogStores().popupOffered;
    pages::Gui().popupChoice = 2;
    pages::Gui().popupChosen = true;
    app().SetModalDone(true);
  });
  uint16_t selection = 99;
  EXPECT_EQ(ShowPopupList(nullptr, strings::kSaveSetupValues, 0xFFFF, items, 5, &selection), efi::status::kSuccess);
  EXPECT_EQ(offered, (std::vector<efi::StringId>{strings::kButtonYes, strings::kButtonOk, strings::kButtonYes}));
  EXPECT_EQ(selection, 4) << "mapped by position, not by the token the first item shares";
  EXPECT_EQ(items[1].kind, efi::post_menu_kind::kHidden) << "an item without text is marked";
  EXPECT_EQ(pages::GuiShownPage(), mainPage.get());

  // Ok chooses nothing, and the last run's choice does not come back as an answer.
  machine().Schedule(fw::Milliseconds(100), [] { pages::FrontLinks().popupListDismiss(); });
  selection = 99;
  EXPECT_EQ(GuiPostShowMenu(nullptr, strings::kSaveSetupValues, 0, items, 5, &selection), efi::status::kUnsupported);
  EXPECT_EQ(selection, 99);

  // Through the keys: Down and Enter choose the second offered entry.
  PressLater(100, efi::scan::kDown);
  PressLater(200, 0, kEnter);
  EXPECT_EQ(ShowPopupList(nullptr, strings::kSaveSetupValues, 0, items, 5, &selection), efi::status::kSuccess);
  EXPECT_EQ(selection, 3);

  EXPECT_EQ(ShowPopupList(nullptr, 0, 0, nullptr, 0, &selection), efi::status::kInvalidParameter);
  EXPECT_EQ(ShowPopupList(nullptr, 0, 0, items, 5, nullptr), efi::status::kInvalidParameter);
  efi::PostMenuItem none[] = {Item(1), Item(strings::kButtonOk, efi::post_menu_kind::kHotKeyOnly)};
  EXPECT_EQ(ShowPopupList(nullptr, 0, 0, none, 2, &selection), efi::status::kUnsupported);
  EXPECT_EQ(pages::GuiShownPage(), ConfirmBoxTree()) << "nothing to offer: the error stays until answered";
  EXPECT_EQ(TextOf(*ConfirmBoxTree(), kConfirmTextElement), u"No Valid File Available in the Selected File System");
}

// A menu of a few entries (a boot menu of two devices) leaves no empty band under them: the buttons
// follow the rows and the band ends under the buttons, as under a long list's ten rows.
TEST_F(DialogsTest, APopupListClosesUpUnderItsRows) {
  ShowMainPage();
  struct Geometry {
    int32_t listBottom = 0, okTop = 0, okBottom = 0, bandBottom = 0;
  };
  const auto shown = [&](size_t entries) {
    Geometry g;
    machine().Schedule(fw::Milliseconds(100), [&] {
      pages::PageItem& root = *PopupListTree();
      const auto top = [&](pages::ElementId id) { return ElementOf(root, id)->View()->AbsoluteY(); };
      const auto bottom = [&](pages::ElementId id) { return top(id) + ElementOf(root, id)->View()->Height(); };
      g = {.listBottom = bottom(21), .okTop = top(22), .okBottom = bottom(22), .bandBottom = bottom(24)};
      pages::FrontLinks().popupListDismiss();
    });
    std::vector<efi::PostMenuItem> items(entries, Item(strings::kButtonYes));
    uint16_t selection = 0;
    (void)ShowPopupList(nullptr, strings::kSaveSetupValues, 0, items.data(), uint16_t(items.size()), &selection);
    return g;
  };
  const Geometry two = shown(2);
  const Geometry many = shown(40);
  for (const Geometry& g : {two, many}) {
    EXPECT_GT(g.okTop, g.listBottom);
    EXPECT_LT(g.okTop - g.listBottom, 40) << "the buttons follow the rows";
    EXPECT_GT(g.bandBottom, g.okBottom) << "on the band";
    EXPECT_LT(g.bandBottom - g.okBottom, 40) << "no empty band under the buttons";
  }
  EXPECT_LT(two.bandBottom, many.bandBottom - 100) << "two rows make a shorter box than ten";
}

// ---- Progress box -------------------------------------------------------------------------------

TEST_F(DialogsTest, AProgressBoxDrawsOnePassAClampedBarAndOneString) {
  ShowMainPage();
  void* box = nullptr;
  const auto call = [&](uintptr_t operation, uintptr_t percent, void** result) {
    return ProgressBoxCallback(operation, u"Flash", u"Writing", nullptr, percent, result, nullptr);
  };
  ASSERT_EQ(call(1, 0, &box), efi::status::kSuccess) << "returns at once: one pass";
  pages::PageItem& tree = *ProgressDialogTree();
  EXPECT_EQ(TextOf(tree, 72), u"Flash");
  EXPECT_EQ(TextOf(tree, 73), u"Writing");

  struct Step {
    uintptr_t percent;
    std::u16string text;
    uint32_t bar;
  };
  const Step steps[] = {{50, u"Progress: 50%", 50},    {99, u"Progress: 99%", 99},     {100, u"Progress: 99%", 100},
                        {100, u"Progress: 99%.", 100}, {100, u"Progress: 99%..", 100}, {250, u"Progress: 99%...", 100},
                        {100, u"Progress: 99%", 100}};
  efi::StringId token = 0;
  for (const Step& step : steps) {
    ASSERT_EQ(call(2, step.percent, &box), efi::status::kSuccess);
    EXPECT_EQ(TextOf(tree, 74), step.text);
    EXPECT_EQ(pages::GuiDialogStores().progressPercent, step.bar);
    const efi::StringId shown = ElementOf(tree, 74)->descriptor->payload->token;
    if (token != 0) {
      EXPECT_EQ(shown, token) << "every update reuses one string";
    }
    token = shown;
  }
  EXPECT_EQ(call(2, 10, nullptr), efi::status::kUnsupported);
  EXPECT_EQ(call(3, 0, &box), efi::status::kSuccess);
  EXPECT_EQ(pages::GuiShownPage(), mainPage.get());
  EXPECT_FALSE(pages::Gui().dialogActive);
  EXPECT_FALSE(pages::Gui().dialogSinglePass);
}

// ---- Text entry ---------------------------------------------------------------------------------

TEST_F(DialogsTest, TextEntryCommitsWithinItsLimitAndCancelKeepsTheText) {
  ShowMainPage();
  std::u16string text = u"ab";
  uint64_t at = 100;
  for (char16_t c : std::u16string(u"cdef")) PressLater(at += 50, 0, c);
  PressLater(at + 50, 0, kEnter);
  TextEntryDialogShow(nullptr, 0, 0, text, 4);
  EXPECT_EQ(text, u"abcd") << "the entry takes at most four characters";
  EXPECT_EQ(pages::GuiShownPage(), mainPage.get());
  EXPECT_EQ(TextOf(*TextEntryTree(), 36868), u"Edit Box");

  at = 100;
  PressLater(at += 50, 0, u'\b');
  PressLater(at += 50, 0, u'z');
  PressLater(at + 50, efi::scan::kEsc);
  TextEntryDialogShow(nullptr, 0, 0, text, 4);
  EXPECT_EQ(text, u"abcd") << "cancelled: the caller's text is unchanged";
  EXPECT_FALSE(pages::Gui().dialogActive);
}

// ---- Date and time ------------------------------------------------------------------------------

TEST_F(DialogsTest, TheDateDialogFollowsTheClockKeepsTheDayToItsMonthAndStaysWhenTheClockRefuses) {
  ShowMainPage();
  machine().Services().SetWallClock({.year = 2023, .month = 2, .day = 10, .hour = 12, .minute = 0, .second = 0});
  DateTimeDialogOpen();
  EXPECT_TRUE(DateTimeLive());
  EXPECT_EQ(pages::EditedDialogDate().day, 10);
  machine().Advance(fw::Milliseconds(3000));
  DateTimeDialogTick();
  EXPECT_EQ(pages::EditedDialogDate().second, 3) << "live until an edit begins";

  pages::DateTimeFieldCommit(pages::EditedDialogDate(), 2, 31);  // the day field: 31
  EXPECT_EQ(pages::EditedDialogDate().day, 28);
  pages::EditedDialogDate().hour = 25;  // a record the clock will not take
  DateTimeDialogSave();
  EXPECT_EQ(pages::GuiShownPage(), DateTimeTree()) << "the dialog stays open";

  pages::EditedDialogDate().hour = 13;
  pages::EditedDialogDate().day = 30;  // impossible in February, whatever put it there
  DateTimeDialogSave();
  EXPECT_EQ(pages::GuiShownPage(), mainPage.get());
  efi::Time now{};
  ASSERT_EQ(machine().Services().GetTime(&now, nullptr), efi::status::kSuccess);
  EXPECT_EQ(now.day, 28);
  EXPECT_EQ(now.hour, 13);
}

}  // namespace
}  // namespace vorn::features::test
