// The multi-line text control: typing at the caret, the nine-line limit, moving the caret, and
// the value it leaves when the focus goes.
#include "pages/widgets/controls/multi_line_text_control.h"

#include <gtest/gtest.h>

#include "pages/front/front_links.h"
#include "tests/pages/control_fixture.h"

namespace vorn::pages {
namespace {

class MultiLineTextTest : public control_test::ControlTest {
 protected:
  MultiLineTextTest() {
    Warnings() = 0;
    FrontLinks().confirmBoxOpen = [](const ConfirmRecord&, ConfirmKind kind) {
      if (kind == ConfirmKind::LineLimit) ++Warnings();
    };
  }
  ~MultiLineTextTest() override { FrontLinks().confirmBoxOpen = nullptr; }
  static int& Warnings() {
    static int count = 0;
    return count;
  }

  CMultiLineTextControl* Box(std::u16string text, uint16_t maxLength = 200) {
    auto* box = Make<CMultiLineTextControl>(100, 100, 400, 400);
    box->ApplyAttributes(Attributes({{1, Attr::TextColour, 0xFFFFFFFF}}));
    box->SetValueType(ValueType::Text);
    box->SetValue(TextLimits{.minLength = 0, .maxLength = maxLength});
    box->SetText(std::move(text));
    Focus(*box);
    return box;
  }
  void Render() {
    toolkit::CWindowManager::Instance().Render();
    toolkit::CWindowManager::Instance().CompositeAndFlush();
  }
  void Enter() { Press(0, u'\r'); }
};

TEST_F(MultiLineTextTest, TypingGoesInAtTheCaretAndEnterBreaksTheLine) {
  CMultiLineTextControl* box = Box(u"ac");
  Press(efi::scan::kRight);
  Type(u"b");
  EXPECT_EQ(box->EditText(), u"abc");
  EXPECT_EQ(box->Caret(), 2);
  Enter();
  EXPECT_EQ(box->EditText(), u"ab\nc");
  Press(0, u'\b');
  Press(0, u'\b');
  EXPECT_EQ(box->EditText(), u"ac");
  EXPECT_EQ(box->Caret(), 1);
  // Backspace at the start changes nothing, and neither does a control character.
  Press(efi::scan::kLeft);
  Press(0, u'\b');
  Press(0, 0x07);
  EXPECT_EQ(box->EditText(), u"ac");
  EXPECT_EQ(box->Caret(), 0);
}

TEST_F(MultiLineTextTest, ATenthLineIsRefusedWithAWarningAndOnlyTheInsertionIsUndone) {
  CMultiLineTextControl* box = Box(u"1\n2\n3\n4\n5\n6\n7\n8\n9");
  for (int i = 0; i < 20; ++i) Press(efi::scan::kRight);
  ASSERT_EQ(box->Caret(), 17);
  Enter();
  EXPECT_EQ(Warnings(), 1);
  EXPECT_EQ(box->EditText(), u"1\n2\n3\n4\n5\n6\n7\n8\n9");
  EXPECT_EQ(box->Caret(), 17);
  // Moving and deleting afterwards is never undone.
  Press(efi::scan::kLeft);
  Press(0, u'\b');
  EXPECT_EQ(box->EditText(), u"1\n2\n3\n4\n5\n6\n7\n89");
  EXPECT_EQ(Warnings(), 1);
}

TEST_F(MultiLineTextTest, AFullBufferTakesNoMore) {
  CMultiLineTextControl* box = Box(u"abc", 4);
  Type(u"xyz");
  EXPECT_EQ(box->EditText(), u"xabc");
}

TEST_F(MultiLineTextTest, UpOnTheFirstLineAndDownOnTheLastLeaveTheCaret) {
  CMultiLineTextControl* box = Box(u"one\ntwo");
  Render();
  Press(efi::scan::kUp);
  EXPECT_EQ(box->Caret(), 0);
  Press(efi::scan::kDown);
  EXPECT_GE(box->Caret(), 4);
  const uint16_t onSecond = box->Caret();
  Render();
  Press(efi::scan::kDown);
  EXPECT_EQ(box->Caret(), onSecond);
  // A click below the last line puts the caret at the end.
  box->OnClick({.x = 20, .y = 390});
  EXPECT_EQ(box->Caret(), 7);
}

TEST_F(MultiLineTextTest, LeavingTheControlWritesTheTextBackUnlessItWasEmptied) {
  CMultiLineTextControl* box = Box(u"old");
  Type(u"n");
  box->OnFocusLost();
  EXPECT_EQ(std::get<std::u16string>(box->Text()), u"nold");
  Focus(*box);
  for (int i = 0; i < 5; ++i) Press(efi::scan::kRight);
  for (int i = 0; i < 5; ++i) Press(0, u'\b');
  ASSERT_TRUE(box->EditText().empty());
  box->OnFocusLost();
  EXPECT_EQ(std::get<std::u16string>(box->Text()), u"nold");
}

}  // namespace
}  // namespace vorn::pages
