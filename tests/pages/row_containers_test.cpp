// The setup row and the horizontal list: where Left, Right and Tab go by navigation mode, the
// row's focus reports, wrapping and not wrapping along a strip, and activation on focus.
#include <gtest/gtest.h>

#include "pages/widgets/containers/horizontal_list_container.h"
#include "pages/widgets/containers/setup_row_container.h"
#include "pages/widgets/controls/submenu_control.h"
#include "platform/uefi/protocols/console.h"
#include "tests/pages/control_fixture.h"

namespace vorn::pages {
namespace {

using control_test::CodeOf;
using control_test::SeenEvents;
namespace scan = efi::scan;

// The container above: writes down the messages that reach it.
class MessageLog final : public toolkit::CViewController {
 public:
  std::vector<uint32_t> messages;
  void OnMessage(uint32_t code) override { messages.push_back(code); }
};

class RowContainersTest : public control_test::ControlTest {
 protected:
  RowContainersTest() {
    above = new toolkit::CView(root.get());
    above->SetWidth(kWidth);
    above->SetHeight(kHeight);
    log = new MessageLog();
    above->SetController(log);
    log->Release();
  }
  template <class Container>
  Container* MakeContainer(AttributeList attributes) {
    auto* container = new Container(above);
    container->Release();
    container->View()->SetWidth(600);
    container->View()->SetHeight(40);
    container->SetDescriptor(&descriptor);
    container->SetEventCallback(control_test::RecordEvent);
    container->ApplyAttributes(attributes);
    return container;
  }
  // Focusable buttons in the container's content view, 150 pixels wide each.
  std::vector<CSubmenuControl*> Buttons(CControlBase& container, int count) {
    std::vector<CSubmenuControl*> buttons;
    for (int i = 0; i < count; ++i) {
      auto* button = new CSubmenuControl(container.GetContentView());
      button->Release();
      button->View()->SetWidth(150);
      button->View()->SetHeight(30);
      button->SetDescriptor(&buttonDescriptors[i]);
      button->SetEventCallback(control_test::RecordEvent);
      button->SetState(ItemState::Normal);  // as the walks bind it: a tab stop
      app().BroadcastAddFocusable(button->View(), true);
      buttons.push_back(button);
    }
    return buttons;
  }
  std::vector<uint32_t> Passed() {
    std::vector<uint32_t> navigation;
    for (uint32_t code : log->messages) {
      if (code != Code(WidgetMessage::FocusIn) && code != Code(WidgetMessage::FocusOut)) navigation.push_back(code);
    }
    return navigation;
  }

  toolkit::CView* above;
  MessageLog* log;
  ItemDescriptor buttonDescriptors[4];
};

TEST_F(RowContainersTest, ARowInModeZeroPassesLeftRightAndTabUp) {
  auto* row = MakeContainer<CSetupRowContainer>({});
  auto buttons = Buttons(*row, 2);
  Focus(*buttons[0]);
  Press(scan::kLeft);
  Press(scan::kRight);
  Press(0, u'\t');
  EXPECT_EQ(Passed(), (std::vector<uint32_t>{Code(WidgetMessage::NavigateLeft), Code(WidgetMessage::NavigateRight),
                                             Code(WidgetMessage::NavigateTab)}));
  EXPECT_TRUE(buttons[0]->Focused());
}

TEST_F(RowContainersTest, ARowInModeThreeMovesLeftAndRightInsideAndWraps) {
  auto* row = MakeContainer<CSetupRowContainer>(Attributes({{1, kRowNavigationMode, 3}}));
  auto buttons = Buttons(*row, 3);
  Focus(*buttons[2]);
  Press(scan::kRight);
  EXPECT_TRUE(buttons[0]->Focused());
  Press(scan::kLeft);
  EXPECT_TRUE(buttons[2]->Focused());
  Press(scan::kLeft);
  EXPECT_TRUE(buttons[1]->Focused());
  Press(0, u'\t');
  EXPECT_EQ(Passed(), (std::vector<uint32_t>{Code(WidgetMessage::NavigateTab)}));
}

TEST_F(RowContainersTest, ARowReportsItsFocusInAndOutOnceEach) {
  auto* row = MakeContainer<CSetupRowContainer>({});
  auto buttons = Buttons(*row, 1);
  auto* elsewhere = Make<CSubmenuControl>(0, 700, 100, 30);
  elsewhere->SetDescriptor(nullptr);
  SeenEvents().clear();
  Focus(*buttons[0]);
  Focus(*elsewhere);
  std::vector<std::optional<uint32_t>> rowFocus;
  for (const auto& seen : SeenEvents()) {
    if (seen.code == CodeOf(EventCode::RowFocus)) rowFocus.push_back(seen.detail);
  }
  EXPECT_EQ(rowFocus, (std::vector<std::optional<uint32_t>>{std::nullopt, kRowFocusOut}));
  EXPECT_FALSE(row->FocusedIn());
}

TEST_F(RowContainersTest, ALowRowHasNoHighlight) {
  auto* row = MakeContainer<CSetupRowContainer>({});
  row->View()->SetHeight(5);
  EXPECT_EQ(row->HighlightView().Height(), 0);
  row->View()->SetHeight(30);
  EXPECT_EQ(row->HighlightView().Height(), 24);
}

TEST_F(RowContainersTest, AStripWrapsAtBothEnds) {
  auto* strip = MakeContainer<CHorizontalListContainer>({});
  auto buttons = Buttons(*strip, 3);
  Focus(*buttons[2]);
  Press(scan::kRight);
  EXPECT_TRUE(buttons[0]->Focused());
  Press(scan::kLeft);
  EXPECT_TRUE(buttons[2]->Focused());
  EXPECT_TRUE(Passed().empty());
  EXPECT_TRUE(strip->OnKey(Code(engine::EngineAction::Up)));  // Up moves back like Left
  EXPECT_TRUE(buttons[1]->Focused());
}

TEST_F(RowContainersTest, AStripThatDoesNotWrapHandsLeftUpAndLeavesRight) {
  auto* strip = MakeContainer<CHorizontalListContainer>(Attributes({{1, kNoWrap, 1}}));
  auto buttons = Buttons(*strip, 2);
  Focus(*buttons[0]);
  Press(scan::kLeft);
  EXPECT_TRUE(buttons[0]->Focused());
  EXPECT_EQ(Passed(), (std::vector<uint32_t>{Code(WidgetMessage::NavigateLeft)}));
  Focus(*buttons[1]);
  EXPECT_FALSE(strip->OnKey(Code(engine::EngineAction::Right)));
  EXPECT_TRUE(buttons[1]->Focused());
}

TEST_F(RowContainersTest, AStripThatActivatesOnFocusSendsEnterButHomeDoesNot) {
  auto* strip = MakeContainer<CHorizontalListContainer>(Attributes({{1, kActivateOnFocusMove, 1}}));
  auto buttons = Buttons(*strip, 3);
  Focus(*buttons[0]);
  SeenEvents().clear();
  Press(scan::kRight);
  Press(scan::kRight);
  std::vector<const ItemDescriptor*> activated;
  const auto collect = [&] {
    activated.clear();
    for (const auto& seen : SeenEvents()) {
      if (seen.code == CodeOf(EventCode::Activate)) activated.push_back(nullptr);
    }
  };
  collect();
  EXPECT_EQ(activated.size(), 2u);
  SeenEvents().clear();
  EXPECT_TRUE(strip->OnKey(Code(engine::EngineAction::Home)));
  collect();
  EXPECT_TRUE(activated.empty());
  EXPECT_TRUE(buttons[0]->Focused());
}

}  // namespace
}  // namespace vorn::pages
