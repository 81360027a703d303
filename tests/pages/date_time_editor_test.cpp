// The date and time editors driven through the application's keys: opening, moving between the
// fields, stepping with wrap-around, the day kept within its month, the year's limits, committing
// and closing without a change.
#include <gtest/gtest.h>

#include "pages/widgets/controls/date_editor.h"
#include "pages/widgets/controls/time_editor.h"
#include "tests/pages/control_fixture.h"

namespace vorn::pages {
namespace {

using control_test::CodeOf;
using control_test::SeenEvents;

// What the editors committed, beside what the recording sink writes down.
std::vector<efi::Time>& Committed() {
  // A function-local static lives until the program ends, so dates would pass from one test to the
  // next without the clearing in the fixture's constructor.
  static std::vector<efi::Time> committed;
  return committed;
}

// Hands every event to the shared recorder first, so that SeenEvents() stays complete, and then
// keeps the time if the event carries one. An Activate without a time therefore shows up in
// SeenEvents() but not in Committed().
void RecordWithTime(ItemDescriptor* descriptor, const PageEvent& event) {
  control_test::RecordEvent(descriptor, event);
  if (const auto* time = std::get_if<efi::Time>(&event.value)) Committed().push_back(*time);
}

// The time of day is deliberately not zero: a commit that lost the hour or the second of the
// original value would show.
efi::Time Date(uint16_t year, uint8_t month, uint8_t day) {
  return efi::Time{.year = year, .month = month, .day = day, .hour = 7, .minute = 5, .second = 9};
}

class DateTimeEditorTest : public control_test::ControlTest {
 protected:
  DateTimeEditorTest() { Committed().clear(); }

  // Leaves the editor closed, with the value shown and the focus on it, so that the keys a test
  // presses next go to this editor.
  template <class Editor>
  Editor* MakeEditor(const efi::Time& value) {
    auto* editor = Make<Editor>(100, 100, 300, 40);
    editor->SetEventCallback(RecordWithTime);
    editor->SetText(value);
    Focus(*editor);
    return editor;
  }
  // Opening reports an event of its own, so a test that starts here already has one entry in
  // SeenEvents().
  CDateEditor* OpenDate(const efi::Time& value) {
    CDateEditor* editor = MakeEditor<CDateEditor>(value);
    // Enter arrives as a character with scan code 0, while the arrows and Escape arrive as scan
    // codes without a character.
    Press(0, u'\r');
    return editor;
  }
  void Up() { Press(efi::scan::kUp); }
  void Down() { Press(efi::scan::kDown); }
  void Left() { Press(efi::scan::kLeft); }
  void Right() { Press(efi::scan::kRight); }
  void Enter() { Press(0, u'\r'); }
  void Escape() { Press(efi::scan::kEsc); }
};

TEST_F(DateTimeEditorTest, EnterOpensTheFieldsOnTheValueAndFocusesTheFirst) {
  CDateEditor* editor = MakeEditor<CDateEditor>(Date(2024, 3, 15));
  EXPECT_EQ(editor->DisplayText(), u"03/15/2024");
  EXPECT_EQ(editor->ValueLabel().Text(), u"03/15/2024");
  // At rest the label is shown and the fields are hidden; opening swaps the two, and closing must
  // swap them back.
  EXPECT_FALSE(editor->FieldBox().Visible());

  Enter();
  ASSERT_TRUE(editor->Editing());
  // Day and month carry a blank on each side, which makes them as wide as the four digits of the
  // year.
  EXPECT_EQ(editor->FieldText(CDateEditor::kDay), u" 15 ");
  EXPECT_EQ(editor->FieldText(CDateEditor::kMonth), u" 03 ");
  EXPECT_EQ(editor->FieldText(CDateEditor::kYear), u"2024");
  EXPECT_TRUE(editor->FieldBox().Visible());
  EXPECT_FALSE(editor->ValueLabel().View()->Visible());
  // The first field is the day, although the text puts the month first: the fields run day, month,
  // year whatever the display order.
  EXPECT_EQ(editor->FocusedField(), CDateEditor::kDay);
  EXPECT_EQ(editor->SetButton().DisplayText(), u"Set");
  EXPECT_EQ(editor->CancelButton().DisplayText(), u"Cancel");
  // Opening sends exactly one event, and it is not an Activate: the page hears that editing began
  // but is given no value.
  ASSERT_EQ(SeenEvents().size(), 1u);
  EXPECT_EQ(SeenEvents()[0].code, CodeOf(EventCode::Tick));
  EXPECT_EQ(SeenEvents()[0].detail, kEditBegins);
}

// A value without a text empties the label (it keeps no text of the old value) and the control
// shrinks to nothing.
TEST_F(DateTimeEditorTest, AValueWithoutATextLeavesTheLabelEmpty) {
  CDateEditor* editor = MakeEditor<CDateEditor>(Date(2024, 3, 15));
  EXPECT_GT(editor->View()->Height(), 0);
  // The value stays a time while the type no longer matches it, which is how the editor comes to
  // have no text to show.
  editor->SetValueType(ValueType::CheckBox);
  // A date other than the first one, so that a text left over from either value would be noticed.
  editor->SetText(Date(2025, 4, 16));
  EXPECT_EQ(editor->ValueLabel().Text(), u"");
  EXPECT_EQ(editor->View()->Height(), 0);
  // The empty state must not stick: once the type fits again, the same value brings its text back.
  editor->SetValueType(ValueType::Date);
  editor->SetText(Date(2025, 4, 16));
  EXPECT_EQ(editor->ValueLabel().Text(), u"04/16/2025");
}

TEST_F(DateTimeEditorTest, ADisabledOrHiddenEditorDoesNotOpen) {
  for (ItemState state : {ItemState::Disabled, ItemState::Hidden}) {
    SeenEvents().clear();
    CDateEditor* editor = MakeEditor<CDateEditor>(Date(2024, 3, 15));
    editor->SetState(state);
    // The key goes straight to the editor because its return value matters here: false means that
    // the editor did not use the key.
    EXPECT_FALSE(editor->OnKey(Code(engine::EngineAction::Enter)));
    EXPECT_FALSE(editor->Editing());
    EXPECT_TRUE(SeenEvents().empty());
    // Takes this case's editor out of the tree before the next one is placed at the same spot.
    editor->View()->Parent()->RemoveChild(editor->View());
  }
}

TEST_F(DateTimeEditorTest, LeftAndRightMoveBetweenTheFieldsCyclically) {
  CDateEditor* editor = OpenDate(Date(2024, 3, 15));
  // Left from the first field wraps to the last one, from day to year.
  Left();
  EXPECT_EQ(editor->FocusedField(), CDateEditor::kYear);
  Right();
  EXPECT_EQ(editor->FocusedField(), CDateEditor::kDay);
  // Two moves lead over the month to the year; the third, below, wraps to the day again.
  Right();
  Right();
  EXPECT_EQ(editor->FocusedField(), CDateEditor::kYear);
  Right();
  EXPECT_EQ(editor->FocusedField(), CDateEditor::kDay);
}

// Each case opens the editor, moves right `field` times and steps; the fields then read `wanted`
// (day, month, year).
TEST_F(DateTimeEditorTest, StepsWrapWithinTheMonthTheYearsAndTheMonths) {
  // `field` serves both as the field's index and as the number of Right presses that reach it, so
  // the table relies on the day being 0, the month 1 and the year 2.
  struct Case {
    efi::Time date;
    size_t field;
    std::vector<bool> steps;  // true: up
    CDateTimeEditor::Fields wanted;
  } cases[] = {
      {Date(2024, 2, 28), CDateEditor::kDay, {true}, {29, 2, 2024}},
      {Date(2024, 2, 28), CDateEditor::kDay, {true, true}, {1, 2, 2024}},
      {Date(2023, 2, 28), CDateEditor::kDay, {true}, {1, 2, 2023}},
      {Date(2000, 2, 28), CDateEditor::kDay, {true}, {29, 2, 2000}},
      {Date(2024, 3, 1), CDateEditor::kDay, {false}, {31, 3, 2024}},
      {Date(2024, 4, 1), CDateEditor::kDay, {false}, {30, 4, 2024}},
      {Date(2024, 2, 1), CDateEditor::kDay, {false}, {29, 2, 2024}},
      {Date(2023, 2, 1), CDateEditor::kDay, {false}, {28, 2, 2023}},
      {Date(2024, 12, 10), CDateEditor::kMonth, {true}, {10, 1, 2024}},
      {Date(2024, 1, 10), CDateEditor::kMonth, {false}, {10, 12, 2024}},
      {Date(2100, 6, 10), CDateEditor::kYear, {true}, {10, 6, 1990}},
      {Date(1990, 6, 10), CDateEditor::kYear, {false}, {10, 6, 2100}},
      // The day follows a shorter month or a year without 29 February.
      {Date(2024, 1, 31), CDateEditor::kMonth, {true}, {29, 2, 2024}},
      {Date(2023, 1, 31), CDateEditor::kMonth, {true}, {28, 2, 2023}},
      {Date(2024, 5, 31), CDateEditor::kMonth, {false}, {30, 4, 2024}},
      {Date(2024, 2, 29), CDateEditor::kYear, {true}, {28, 2, 2025}},
      {Date(2099, 2, 29), CDateEditor::kYear, {true}, {28, 2, 2100}},  // no leap year
  };
  // For 31 January 2024 with the month stepped up, the month becomes 2 and the day 31 is cut to
  // 29. Stepping the day wraps without touching the month: 29 February goes to 1 February, not to
  // 1 March. 2100 has no 29 February because it divides by 100 but not by 400.
  for (const Case& c : cases) {
    // The casts matter: a uint8_t would be streamed as a character and not as a number.
    SCOPED_TRACE(testing::Message() << c.date.year << "-" << int(c.date.month) << "-" << int(c.date.day) << " field "
                                    << c.field);
    CDateEditor* editor = OpenDate(c.date);
    for (size_t move = 0; move < c.field; ++move) Right();
    for (bool up : c.steps) up ? Up() : Down();
    // The fields are read while the editor is still open; the Escape that follows closes it
    // without a commit.
    EXPECT_EQ(editor->FieldValues(), c.wanted);
    Escape();
    editor->View()->Parent()->RemoveChild(editor->View());
  }
}

TEST_F(DateTimeEditorTest, EnterCommitsTheFieldsAndClosesTheEditor) {
  CDateEditor* editor = OpenDate(Date(2024, 1, 31));
  Right();
  Up();  // February: the day becomes 29
  EXPECT_EQ(editor->FieldText(CDateEditor::kDay), u" 29 ");
  Enter();
  EXPECT_FALSE(editor->Editing());
  ASSERT_EQ(Committed().size(), 1u);
  // The reference points into the shared vector, so nothing may commit again while it is in use.
  const efi::Time& committed = Committed()[0];
  EXPECT_EQ(committed.year, 2024);
  EXPECT_EQ(committed.month, 2);
  EXPECT_EQ(committed.day, 29);
  EXPECT_EQ(committed.hour, 7);  // the fields the editor does not edit stay
  EXPECT_EQ(committed.second, 9);
  // The order is part of the contract: editing begins, the value is handed over, and only then
  // does editing end. Moving to the month and stepping it add no event.
  EXPECT_EQ(control_test::ControlTest::Codes(),
            (std::vector<uint32_t>{CodeOf(EventCode::Tick), CodeOf(EventCode::Activate), CodeOf(EventCode::Tick)}));
  EXPECT_EQ(SeenEvents().back().detail, kEditEnds);
  EXPECT_TRUE(editor->ValueLabel().View()->Visible());
  EXPECT_FALSE(editor->FieldBox().Visible());
}

TEST_F(DateTimeEditorTest, EscapeCancelAndAReleaseOutsideCloseWithoutAChange) {
  CDateEditor* editor = MakeEditor<CDateEditor>(Date(2024, 3, 15));
  EXPECT_FALSE(editor->OnKey(Code(engine::EngineAction::Escape)));  // at rest Escape is not used

  Enter();
  Up();
  Escape();
  EXPECT_FALSE(editor->Editing());
  EXPECT_TRUE(Committed().empty());
  // The step to 16 lived only in the fields, so the editor's value is still the 15th.
  EXPECT_EQ(editor->Time().day, 15);

  Enter();
  Up();
  // The button closes the editor as Escape does, but it also sends an Activate. That event carries
  // no time, so Committed() stays empty.
  editor->CancelButton().Activate();
  EXPECT_FALSE(editor->Editing());
  EXPECT_TRUE(Committed().empty());
  EXPECT_EQ(SeenEvents()[SeenEvents().size() - 2].code, CodeOf(EventCode::Activate));  // no value: reload

  Enter();
  auto* outside = new toolkit::CView(root.get());  // the root keeps it
  // Only the hit view is filled in: inside or outside is decided by the view under the pointer.
  editor->OnReleaseOutside(toolkit::PointerEvent{.hit = editor->UpArrow(0).View()});
  EXPECT_TRUE(editor->Editing());  // a release on an arrow is inside
  // A release on a view that is not the editor's closes it and drops the edit.
  editor->OnReleaseOutside(toolkit::PointerEvent{.hit = outside});
  EXPECT_FALSE(editor->Editing());
  EXPECT_TRUE(Committed().empty());
}

TEST_F(DateTimeEditorTest, TheArrowsAndSetButtonStepAndCommit) {
  CDateEditor* editor = OpenDate(Date(2024, 3, 15));
  // Each arrow steps the field it belongs to, with no move to that field first: the editor has
  // just opened on the day, yet the month goes from 3 to 4 and the day stays 15.
  editor->UpArrow(CDateEditor::kMonth).Activate();
  editor->DownArrow(CDateEditor::kYear).Activate();
  EXPECT_EQ(editor->FieldValues(), (CDateTimeEditor::Fields{15, 4, 2023}));
  // The Set button takes the same road as Enter: one commit, then the editor closes.
  editor->SetButton().Activate();
  ASSERT_EQ(Committed().size(), 1u);
  EXPECT_EQ(Committed()[0].month, 4);
  EXPECT_EQ(Committed()[0].year, 2023);
  EXPECT_FALSE(editor->Editing());
}

// Digits, "+" and "-" are not the graphical editors' keys: Up and Down step.
TEST_F(DateTimeEditorTest, OtherKeysAreNotUsedWhileEditing) {
  CDateEditor* editor = OpenDate(Date(2024, 3, 15));
  // These actions are offered directly to see that the editor refuses them; the typing below sends
  // such keys through the application as well.
  for (engine::EngineAction action :
       {engine::EngineAction::Digit, engine::EngineAction::Plus, engine::EngineAction::Minus}) {
    EXPECT_FALSE(editor->OnKey(Code(action)));
  }
  Type(u"7+-");
  EXPECT_EQ(editor->FieldValues(), (CDateTimeEditor::Fields{15, 3, 2024}));
  EXPECT_TRUE(editor->Editing());
}

TEST_F(DateTimeEditorTest, TheTimeEditorWrapsItsFieldsAndShowsTheSecondWithoutBlanks) {
  // The date part is filled in too, because a commit from the time editor has to hand it back
  // unchanged.
  auto* editor =
      MakeEditor<CTimeEditor>(efi::Time{.year = 2024, .month = 3, .day = 15, .hour = 23, .minute = 0, .second = 59});
  EXPECT_EQ(editor->DisplayText(), u"23:00:59");
  Enter();
  EXPECT_EQ(editor->FieldText(CTimeEditor::kHour), u" 23 ");
  // The last field has no blanks around it, as with the year in the date editor.
  EXPECT_EQ(editor->FieldText(CTimeEditor::kSecond), u"59");
  Up();  // hour 23 -> 0
  Right();
  Down();  // minute 0 -> 59
  Right();
  Up();  // second 59 -> 0
  // The fields run hour, minute, second, and each one wraps alone: the minute going from 0 to 59
  // takes nothing from the hour.
  EXPECT_EQ(editor->FieldValues(), (CDateTimeEditor::Fields{0, 59, 0}));
  // A single digit is padded with a zero, so the field keeps its width.
  EXPECT_EQ(editor->FieldText(CTimeEditor::kSecond), u"00");
  Enter();
  ASSERT_EQ(Committed().size(), 1u);
  EXPECT_EQ(Committed()[0].hour, 0);
  EXPECT_EQ(Committed()[0].minute, 59);
  EXPECT_EQ(Committed()[0].second, 0);
  // The hour passing midnight does not carry into the date.
  EXPECT_EQ(Committed()[0].day, 15);
}

}  // namespace
}  // namespace vorn::pages
