// Text rows, list boxes and the one-of popup: keys through the application, the list's rows as
// options change, colour prefixes and markers of other drivers' texts, and what each reports.
#include <gtest/gtest.h>

#include <cstdlib>

#include "pages/front/gui_state.h"
#include "pages/widgets/controls/list_box_control.h"
#include "pages/widgets/controls/list_row_control.h"
#include "pages/widgets/controls/one_of_control.h"
#include "pages/widgets/controls/text_control.h"
#include "platform/uefi/protocols/console.h"
#include "tests/pages/control_fixture.h"

namespace vorn::pages {
namespace {

using control_test::CodeOf;
using control_test::Options;
using control_test::SeenEvents;
namespace scan = efi::scan;

class ListControlsTest : public control_test::ControlTest {
 protected:
  CListBoxControl* MakeList(const OptionsRecord& options, uint64_t selected = 0) {
    auto* list = Make<CListBoxControl>(100, 100, 300, 200);
    list->SetValueType(ValueType::OneOfIndex);
    list->SetValue(options);
    list->SetText(NodeValue{selected});
    return list;
  }
  static OptionsRecord Numbered(int count) {
    OptionsRecord options;
    for (int i = 0; i < count; ++i) {
      options.items.push_back(OptionItem{.text = u"Option " + std::u16string(1, char16_t(u'A' + i)), .hasText = true});
    }
    return options;
  }
  static std::u16string RowText(const CListBoxControl& list, int row) { return list.Row(row)->DisplayText(); }
  static int ChildCount(toolkit::CView& view) {
    int n = 0;
    for (toolkit::CView* c = view.FirstChild(); c != nullptr; c = c->NextSibling()) ++n;
    return n;
  }
};

TEST_F(ListControlsTest, AnEmptyNewTextKeepsTheLabelAndCollapsesAnAutoHeightControl) {
  auto* text = Make<CTextControl>(10, 10, 200, 30);
  text->View()->SetAutoHeight(true);
  text->ApplyAttributes({});
  text->SetValueType(ValueType::Text);
  text->SetText(NodeValue{std::u16string(u"Boot order")});
  EXPECT_EQ(text->Label().Text(), u"Boot order");
  EXPECT_GT(text->View()->Height(), 0);
  text->SetText(NodeValue{std::u16string()});
  EXPECT_EQ(text->Label().Text(), u"Boot order");  // the label holds its own copy
  EXPECT_EQ(text->View()->Height(), 0);
}

TEST_F(ListControlsTest, ADisabledTextIgnoresClicksAndAnEnabledOneReportsThem) {
  auto* text = Make<CTextControl>(10, 10, 200, 30);
  text->SetState(ItemState::Disabled);
  text->OnClick({});
  EXPECT_TRUE(SeenEvents().empty());
  text->SetState(ItemState::Normal);
  text->OnClick({});
  EXPECT_EQ(Codes(), (std::vector<uint32_t>{CodeOf(EventCode::TextClick)}));
}

TEST_F(ListControlsTest, AStandAloneRowLeavesTabAndReportsEnterOnlyWithADescriptor) {
  auto* row = Make<CListRowControl>(0, 0, 300, 30);
  EXPECT_FALSE(row->OnKey(Code(engine::EngineAction::Tab)));
  row->View()->SetFocusable(true);
  EXPECT_TRUE(row->OnKey(Code(engine::EngineAction::Enter)));
  EXPECT_EQ(Codes(), (std::vector<uint32_t>{CodeOf(EventCode::Activate)}));
  row->SetDescriptor(nullptr);
  row->OnKey(Code(engine::EngineAction::Enter));
  EXPECT_EQ(SeenEvents().size(), 1u);
}

TEST_F(ListControlsTest, KeysMoveTheHighlightAndPlusMinusChooseWithWrap) {
  auto* list = MakeList(Numbered(4));
  Focus(*list);
  struct Step {
    uint16_t scan;
    char16_t character;
    int16_t highlight;
    std::optional<uint64_t> chosen;
  } steps[] = {
      {scan::kUp, 0, 0, {}},                                                     // stays at the top
      {scan::kDown, 0, 1, {}}, {scan::kEnd, 0, 3, {}}, {scan::kDown, 0, 3, {}},  // stays at the bottom
      {0, u'+', 0, 0},  // wraps to the first row and chooses it
      {0, u'-', 3, 3},  // and back to the last
      {scan::kHome, 0, 0, {}}, {0, u'\r', 0, 0},
  };
  for (const Step& step : steps) {
    SeenEvents().clear();
    Press(step.scan, step.character);
    EXPECT_EQ(list->Highlight(), step.highlight) << step.scan << " " << char(step.character);
    if (step.chosen) {
      ASSERT_EQ(SeenEvents().size(), 1u);
      EXPECT_EQ(SeenEvents()[0].code, CodeOf(EventCode::Activate));
      EXPECT_EQ(SeenEvents()[0].number, step.chosen);
    } else {
      EXPECT_TRUE(SeenEvents().empty());
    }
  }
}

TEST_F(ListControlsTest, TwelveOptionsShowTenRowsAndTheHeightFollowsThem) {
  auto* list = MakeList(Numbered(12));
  EXPECT_EQ(list->RowCount(), 12);
  EXPECT_EQ(list->RowsShown(), 10);
  int32_t sum = 0;
  for (int i = 0; i < 10; ++i) sum += list->Row(i)->LabelView().Height();
  EXPECT_GT(sum, 0);
  EXPECT_EQ(list->View()->Height(), sum + 8);
}

TEST_F(ListControlsTest, AShrinkingListDropsItsSurplusRows) {
  auto* list = MakeList(Numbered(6));
  ASSERT_EQ(ChildCount(*list->GetContentView()), 6);
  list->SetValue(Numbered(2));
  EXPECT_EQ(list->RowCount(), 2);
  EXPECT_EQ(ChildCount(*list->GetContentView()), 2);
  EXPECT_EQ(RowText(*list, 1), u"Option B");
  list->SetValue(Numbered(3));  // and grows again with fresh rows
  EXPECT_EQ(ChildCount(*list->GetContentView()), 3);
  EXPECT_EQ(RowText(*list, 2), u"Option C");
}

TEST_F(ListControlsTest, ASelectionPastTheTenthRowTakesTheHighlightAndIsScrolledIntoView) {
  auto* list = MakeList(Numbered(14), 12);
  EXPECT_EQ(list->SelectedIndex(), 12);
  EXPECT_EQ(list->Highlight(), 12);
  Focus(*list);
  RunPasses();  // the scroll animation ends
  const toolkit::CView& row = list->Row(12)->LabelView();
  const toolkit::CView& viewport = *list->ContentView();
  EXPECT_TRUE(list->Row(12)->Focused());
  EXPECT_GE(row.AbsoluteY(), viewport.AbsoluteY());
  EXPECT_LE(row.AbsoluteY() + row.Height(), viewport.AbsoluteY() + viewport.Height());
}

TEST_F(ListControlsTest, ColourPrefixesGiveRowsTheirColoursAndShortOnesAreShownAsTheyAre) {
  auto* list = MakeList(Options({u"[:C 03 FFFF0000 FF00FF00 Redder", u"[:C 00 FFFF0000 FF00FF00 ", u"[:C 05"}));
  EXPECT_EQ(RowText(*list, 0), u"Red");
  EXPECT_EQ(list->Row(0)->TextColour(Look::Normal), 0xFFFF0000u);
  EXPECT_EQ(list->Row(0)->LabelView().ForegroundColor(), 0xFFFF0000u);
  EXPECT_EQ(list->Row(0)->BackgroundColour(Look::Normal), 0xFF00FF00u);
  EXPECT_EQ(RowText(*list, 1), u"");        // a prefix of no text sets none
  EXPECT_EQ(RowText(*list, 2), u"[:C 05");  // too short to be a prefix
}

TEST_F(ListControlsTest, AMarkerOptionIsNoRowAndDisablesPaging) {
  auto* list = MakeList(Options({u"Off", u"On", u"[:M 04 R    ]Warn"}));
  Focus(*list);
  EXPECT_EQ(list->RowCount(), 2);
  EXPECT_TRUE(list->HasMarker());
  Press(scan::kPageDown);
  EXPECT_EQ(list->Highlight(), 0);
  Press(scan::kDown);
  Press(scan::kDown);
  EXPECT_EQ(list->Highlight(), 1);
  Press(0, u'+');
  EXPECT_EQ(list->Highlight(), 0);
}

TEST_F(ListControlsTest, AChoiceWhileADialogRunsEndsTheDialogInsteadOfReporting) {
  auto* list = MakeList(Numbered(3));
  list->View()->SetFocusable(true);
  Gui().dialogActive = true;
  Gui().popupChosen = false;
  app().SetModalDone(false);
  list->OnRowActivated(2);
  EXPECT_TRUE(SeenEvents().empty());
  EXPECT_EQ(Gui().popupChoice, 2u);
  EXPECT_TRUE(Gui().popupChosen);
  EXPECT_TRUE(app().ModalDone());
  Gui() = GuiState{};
}

TEST_F(ListControlsTest, EscapeWithoutFocusReportsNothingButReturnsToTheSelectedRow) {
  auto* list = MakeList(Numbered(4), 1);
  list->MoveHighlight(3);
  list->View()->SetFocusable(false);
  EXPECT_TRUE(list->OnKey(Code(engine::EngineAction::Escape)));
  EXPECT_TRUE(SeenEvents().empty());
  EXPECT_EQ(list->Highlight(), 1);
}

// ---- The one-of popup -------------------------------------------------------------------------

class OneOfTest : public ListControlsTest {
 protected:
  COneOfControl* MakeOneOf(const OptionsRecord& options, uint64_t selected) {
    auto* control = Make<COneOfControl>(100, 100, 300, 30);
    control->SetValueType(ValueType::OneOfIndex);
    control->SetValueKind(ValueKind::Options);
    control->SetValue(options);
    control->ApplyAttributes(Attributes({{1, Attr::FocusedTextColour, 0xFF1CECFE}}));
    control->SetText(NodeValue{selected});
    return control;
  }
};

TEST_F(OneOfTest, EnterOpensOnTheCurrentOptionAndAChoiceClosesAndReports) {
  auto* control = MakeOneOf(Numbered(4), 2);
  Focus(*control);
  EXPECT_EQ(control->DisplayText(), u"Option C");
  Press(0, u'\r');
  ASSERT_TRUE(control->PopupOpen());
  EXPECT_EQ(control->List().Highlight(), 2);
  EXPECT_TRUE(control->List().View()->Visible());
  Press(scan::kDown);
  Press(0, u'\r');
  EXPECT_FALSE(control->PopupOpen());
  EXPECT_FALSE(control->List().View()->Visible());
  ASSERT_EQ(SeenEvents().size(), 1u);
  EXPECT_EQ(SeenEvents()[0].code, CodeOf(EventCode::Activate));
  EXPECT_EQ(SeenEvents()[0].number, 3u);
}

TEST_F(OneOfTest, PlusOnTheLastOptionReportsTheFirstWithoutOpening) {
  auto* control = MakeOneOf(Numbered(3), 2);
  Focus(*control);
  Press(0, u'+');
  EXPECT_FALSE(control->PopupOpen());
  ASSERT_EQ(SeenEvents().size(), 1u);
  EXPECT_EQ(SeenEvents()[0].number, 0u);
  EXPECT_FALSE(control->List().View()->Focusable());  // a closed popup stays out of the focus
}

TEST_F(OneOfTest, LosingTheFocusClosesThePopupWithoutAnEvent) {
  auto* control = MakeOneOf(Numbered(3), 0);
  auto* other = Make<CTextControl>(500, 500, 100, 30);
  Focus(*control);
  Press(0, u'\r');
  ASSERT_TRUE(control->PopupOpen());
  Focus(*other);
  EXPECT_FALSE(control->PopupOpen());
  EXPECT_TRUE(SeenEvents().empty());
}

TEST_F(OneOfTest, AOneOfReleasedWithItsPopupOpenLeavesNothingMarkedAsMoving) {
  auto* control = MakeOneOf(Numbered(3), 0);
  Focus(*control);
  Press(0, u'\r');
  ASSERT_TRUE(control->PopupOpen());
  ASSERT_FALSE(PageTransitionIdle());
  toolkit::CView* view = control->View();
  view->Parent()->RemoveChild(view);
  EXPECT_TRUE(PageTransitionIdle()) << "the live values would wait for it forever";
}

TEST_F(OneOfTest, AMarkerReplacesTheWholeTextInItsColourAndHidesTheButton) {
  auto* control = MakeOneOf(Options({u"A long option text", u"Other", u"[:M 02 R    ]Hi there"}), 0);
  EXPECT_TRUE(control->MarkerDisplay());
  EXPECT_EQ(control->DisplayText(), u"Hi");
  EXPECT_EQ(control->Label().Text(), u"Hi");
  EXPECT_EQ(control->TextColour(Look::Normal), kMarkerRed);
  EXPECT_FALSE(control->Button().View()->Visible());
  control->SetText(NodeValue{uint64_t{1}});
  EXPECT_EQ(control->Label().Text(), u"Hi");  // whatever option is current

  auto* normal = MakeOneOf(Options({u"First", u"Second", u"[:N 02 R    ]Hi"}), 1);
  EXPECT_FALSE(normal->MarkerDisplay());
  EXPECT_EQ(normal->Label().Text(), u"Second");
  EXPECT_TRUE(normal->Button().View()->Visible());
  EXPECT_EQ(normal->List().RowCount(), 2);
}

// Whatever colours the page gives the rows, an unhighlighted choice stands out from the list.
TEST_F(OneOfTest, ThePopupsRowsAreReadableOnItsFill) {
  const auto luma = [](uint32_t argb) {
    return (((argb >> 16) & 0xFF) * 299 + ((argb >> 8) & 0xFF) * 587 + (argb & 0xFF) * 114) / 1000;
  };
  struct Case {
    const char* what;
    AttributeList colours;
  } cases[] = {
      {"no colours", {}},
      {"light rows", Attributes({{1, kRowTextNormal, 0xFFFFFFFF}})},
      {"a light list text", Attributes({{1, kListTextNormal, 0xFFFFFFFF}})},
      {"dark rows", Attributes({{1, kRowTextNormal, 0xFF202020}})},
  };
  for (const Case& c : cases) {
    auto* control = Make<COneOfControl>(100, 100, 300, 30);
    control->SetValueType(ValueType::OneOfIndex);
    control->SetValueKind(ValueKind::Options);
    control->ApplyAttributes(c.colours);  // the page walks give the attributes first
    control->SetValue(Numbered(2));
    control->SetText(NodeValue{uint64_t{0}});
    const uint32_t text = control->List().Row(1)->TextColour(Look::Normal);
    const uint32_t fill = control->List().FillColour();
    EXPECT_GT(std::abs(int(luma(text)) - int(luma(fill))), 100) << c.what;
  }
}

TEST_F(OneOfTest, AnIndexPastTheOptionsKeepsTheShownText) {
  auto* control = MakeOneOf(Numbered(2), 1);
  control->SetText(NodeValue{uint64_t{7}});
  EXPECT_EQ(control->Label().Text(), u"Option B");
}

}  // namespace
}  // namespace vorn::pages
