// The control base: states, focus entries, pointer and focus messages, keys, looks and scrolling.
#include <gtest/gtest.h>

#include "pages/widgets/widget_messages.h"
#include "tests/pages/pages_fixture.h"

namespace vorn::pages::test {
namespace {

// A container stand-in that writes down the messages that reach it.
class MessageLog final : public toolkit::CViewController {
 public:
  // Codes stand in order of arrival and are never dropped by the log itself, so a test that
  // compares several rounds clears the list between them.
  std::vector<uint32_t> codes;
  void OnMessage(uint32_t code) override { codes.push_back(code); }
};

class ControlBaseTest : public PagesTest {
 protected:
  // The log sits on the parent view, not on the control, so it sees just what the control sends or
  // passes upwards. The control must be created after the holder, which is its parent.
  ControlBaseTest() {
    holder = new toolkit::CView(Root());
    holder->SetWidth(kWidth);
    holder->SetHeight(kHeight);
    messages = new MessageLog();
    holder->SetController(messages);
    // The holder's view keeps the log alive from here on, so the raw pointer stays usable for as
    // long as that view exists.
    messages->Release();
    control = new CControlBase(holder);
    control->Release();  // its view holds it
    control->View()->SetWidth(100);
    control->View()->SetHeight(40);
  }

  toolkit::CView* holder;
  MessageLog* messages;
  CControlBase* control;
  // Not bound to the control here: tests that need one bind it themselves, which lets a test look
  // at the control without a descriptor first.
  ItemDescriptor descriptor;
};

TEST_F(ControlBaseTest, StatesShowHideAndGateTheFocus) {
  toolkit::CView* view = control->View();
  control->SetState(ItemState::Hidden);
  EXPECT_FALSE(view->Visible());
  EXPECT_FALSE(view->TabStop());
  control->SetState(ItemState::Disabled);
  EXPECT_TRUE(view->Visible());
  EXPECT_FALSE(view->TabStop());
  control->SetState(ItemState::Normal);
  EXPECT_TRUE(view->TabStop());

  // The view is already a tab stop at this point, which shows that being a tab stop is not enough
  // to be listed.
  control->UpdateFocusEntry();
  EXPECT_TRUE(focus->ListedViews().empty()) << "a view that is not focusable joins no list";
  control->SetFocusable(true);
  control->UpdateFocusEntry();
  EXPECT_EQ(focus->ListedViews(), std::vector<toolkit::CView*>{view});
}

TEST_F(ControlBaseTest, HoverAndFocusSendTheirMessagesOnce) {
  toolkit::PointerEvent event;
  control->OnHover(event);
  // A second hover without a leave between them must add no second PointerIn.
  control->OnHover(event);
  control->OnLeave(event);
  control->OnFocusGained();
  // Checked between gain and loss, while the control still holds the focus.
  EXPECT_EQ(FocusTrailView(), control->View());
  control->OnFocusLost();
  EXPECT_EQ(messages->codes, (std::vector<uint32_t>{Code(WidgetMessage::PointerIn), Code(WidgetMessage::PointerOut),
                                                    Code(WidgetMessage::FocusIn), Code(WidgetMessage::FocusOut)}));
}

TEST_F(ControlBaseTest, OnlyAControlThatReportsChangesThePointersPicture) {
  auto* cursor = new toolkit::CView(Root());
  cursor->SetWidth(32);
  cursor->SetHeight(32);
  toolkit::CWindowManager::Instance().SetCursor(cursor);
  control->SetFocusable(true);
  control->OnHover({});
  EXPECT_EQ(cursor->Picture(), nullptr) << "no callback";
  // A repeated hover counts as the same entry, so the pointer has to leave before the next hover
  // can act as a new one. Without this the following checks would prove nothing.
  control->OnLeave({});
  control->SetEventCallback(RecordEvent);
  control->OnHover({});
  EXPECT_EQ(cursor->Picture(), nullptr) << "no descriptor";
  control->OnLeave({});
  control->SetDescriptor(&descriptor);
  control->OnHover({});
  EXPECT_NE(cursor->Picture(), nullptr);
}

TEST_F(ControlBaseTest, KeysBecomeNavigationMessages) {
  struct Case {
    uint32_t key;
    WidgetMessage message;
  } cases[] = {
      {1, WidgetMessage::NavigateLeft}, {2, WidgetMessage::NavigateRight}, {3, WidgetMessage::NavigateUp},
      {4, WidgetMessage::NavigateDown}, {5, WidgetMessage::PageUp},        {6, WidgetMessage::PageDown},
      {7, WidgetMessage::NavigateTab},  {18, WidgetMessage::Home},         {19, WidgetMessage::End},
  };
  for (const Case& c : cases) {
    // Cleared for each key, so the comparison also fails when one key sends two messages.
    messages->codes.clear();
    EXPECT_TRUE(control->OnKey(c.key));
    EXPECT_EQ(messages->codes, std::vector<uint32_t>{Code(c.message)}) << c.key;
  }
  messages->codes.clear();
  // A key without a navigation message is reported as not handled and sends nothing, which leaves
  // it free for another receiver.
  for (const uint32_t unused : {9u, 13u, 24u, 0u}) EXPECT_FALSE(control->OnKey(unused));
  EXPECT_TRUE(messages->codes.empty());
}

TEST_F(ControlBaseTest, TheDefaultMessageHandlerPassesOnlyFocusMessagesUp) {
  // The child hangs below the control, so its messages meet the control's default handler before
  // they can reach the log on the holder.
  auto* child = new CControlBase(control->View());
  child->Release();
  for (const WidgetMessage message : {WidgetMessage::NavigateDown, WidgetMessage::Relayout, WidgetMessage::FocusIn,
                                      WidgetMessage::BringFocusIntoView, WidgetMessage::FocusOut}) {
    child->View()->SendMessage(Code(message));
  }
  // Five messages go in and three come out, in the order they were sent; NavigateDown and Relayout
  // stop at the control.
  EXPECT_EQ(messages->codes,
            (std::vector<uint32_t>{Code(WidgetMessage::FocusIn), Code(WidgetMessage::BringFocusIntoView),
                                   Code(WidgetMessage::FocusOut)}));
}

TEST_F(ControlBaseTest, StateColoursFollowTheLook) {
  control->ApplyStateColours();
  EXPECT_EQ(control->FillColour(), 0x33FFFFFFu);
  // The call names CWidget because the control's own OutlineColour, which takes a look, hides the
  // inherited one without arguments.
  EXPECT_EQ(control->CWidget::OutlineColour(), 0xFFFFFFFFu);
  // This has to follow the normal colours: the outline expected below is the one they left behind.
  control->SetState(ItemState::Disabled);
  control->ApplyStateColours();
  EXPECT_EQ(control->FillColour(), 0x0CFFFFFFu);
  EXPECT_EQ(control->CWidget::OutlineColour(), 0xFFFFFFFFu) << "a disabled outline of 0 leaves it";
  control->SetState(ItemState::Normal);
  control->OnFocusGained();
  control->ApplyStateColours();
  EXPECT_EQ(control->CWidget::OutlineColour(), 0xFF1CECFEu);
  EXPECT_EQ(control->CurrentLook(), Look::Focused);
  // The focus is still held here, so the hover adds to it and gives the combined look instead of
  // replacing it.
  control->OnHover({});
  EXPECT_EQ(control->CurrentLook(), Look::HoverFocused);
}

TEST_F(ControlBaseTest, AttributesApplyInOrderAndShowPictures) {
  AttributeList list;
  auto add32 = [&](Attr id, uint32_t value) {
    uint8_t bytes[4];
    // Values are stored lowest byte first: 0xFF00FF00 becomes 00 FF 00 FF.
    for (int i = 0; i < 4; ++i) bytes[i] = uint8_t(value >> (8 * i));
    AttributeRecordAppend(list, id, bytes);
  };
  add32(Attr::X, 5);
  add32(Attr::Width, 80);
  add32(Attr::Width, 90);  // the later one wins
  add32(Attr::TextColour, 0xFF00FF00);
  // The outline attributes follow each other by look, so the one after OutlineNormal is read back
  // below as the outline of Look::Focused.
  add32(Attr::OutlineNormal + 1, 0xFF0000FF);
  add32(Attr::Extra0 + 7, 12);
  // The two bytes are a little-endian id: 05 0A reads as 0x0A05.
  const uint8_t picture[2] = {0x05, 0x0A};
  AttributeRecordAppend(list, Attr::NormalPicture, picture);
  AttributeRecordAppendText(list, Attr::LabelText, u"Main");
  control->ApplyAttributes(list);
  toolkit::CView* view = control->View();
  EXPECT_EQ(view->X(), 5);
  EXPECT_EQ(view->Width(), 90);
  EXPECT_EQ(view->ForegroundColor(), 0xFF00FF00u);
  EXPECT_EQ(control->OutlineColour(Look::Focused), 0xFF0000FFu);
  EXPECT_EQ(control->Extra(7), 12u);
  EXPECT_EQ(control->Extra(0), 0xFFFFFFFFu) << "340 keeps its default";
  EXPECT_EQ(control->Picture(Look::Normal).id, 0x0A05);
  EXPECT_NE(view->Picture(), nullptr) << "a picture with file and id shows at once";
  EXPECT_EQ(control->LabelText(), u"Main");
  control->ApplyAttributes({});
  EXPECT_TRUE(control->LabelText().empty()) << "a new list drops the old look's texts";
}

TEST_F(ControlBaseTest, ScrollIntoViewLinesTheTargetUpWithTheViewport) {
  // viewport at y 0; moved view holds a target 50 pixels below the viewport's top.
  auto* viewport = new toolkit::CView(holder);
  viewport->SetHeight(100);
  auto* moved = new toolkit::CView(viewport);
  moved->SetHeight(400);
  auto* target = new toolkit::CView(moved);
  target->SetY(50);
  target->SetHeight(20);
  // The target lies 50 below the top of the moved view and should end 8 below the viewport's top,
  // so the moved view has to go to 8 - 50 = -42.
  control->ScrollIntoView(moved, target, viewport, 8, ScrollAxis::Vertical, ScrollAlign::Top);
  AdvanceMs(0);
  // Halfway through the scroll the view must be strictly between its start at 0 and its end at
  // -42; the next 60 ms bring the total to 110, past the end of the scroll.
  AdvanceMs(50);
  EXPECT_GT(moved->Y(), -42);
  EXPECT_LT(moved->Y(), 0);
  AdvanceMs(60);
  EXPECT_EQ(moved->Y(), -42) << "8 pixels below the viewport's top after 100 ms";

  // This variant takes no time, so the position is checked without advancing the clock. The
  // target's lower edge goes to 100 - 10 = 90, and as that edge is 70 below the moved view's top,
  // the moved view lands at 20.
  CControlBase::ScrollIntoViewNow(moved, target, viewport, 10, ScrollAlign::Bottom);
  EXPECT_EQ(target->AbsoluteY() + target->Height(), viewport->AbsoluteY() + 100 - 10);
  const int32_t before = moved->Y();
  // An alignment value of 7 must leave the view where the previous call put it.
  CControlBase::ScrollIntoViewNow(moved, target, viewport, 10, ScrollAlign{7});
  EXPECT_EQ(moved->Y(), before);
}

}  // namespace
}  // namespace vorn::pages::test
