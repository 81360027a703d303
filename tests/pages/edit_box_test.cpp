// The edit box through the application's keys: typing, limits, "+" and "-" steps, signed and
// hexadecimal numbers, texts and passwords, direct entry, and what reaches the page.
#include "pages/widgets/controls/edit_box_control.h"

#include <gtest/gtest.h>

#include "pages/widgets/controls/control_services.h"
#include "platform/uefi/protocols/console.h"
#include "tests/pages/control_fixture.h"

namespace vorn::pages {
namespace {

using control_test::CodeOf;
using control_test::SeenEvents;

// Values and bounds travel as raw 64-bit words, so a negative number is held in two's complement:
// -1 becomes a word with all bits set.
constexpr uint64_t Bits(int64_t value) { return static_cast<uint64_t>(value); }

// At namespace scope because the callback is a plain function without access to the fixture; the
// constructor sets it back to zero for each test.
int messageBoxes = 0;
void CountMessageBox(efi::StringId, efi::StringId) { ++messageBoxes; }

class EditBoxTest : public control_test::ControlTest {
 protected:
  EditBoxTest() {
    messageBoxes = 0;
    Services().messageBox = CountMessageBox;
  }
  // Resets all the services and not just the message box: one test also stores a pointer to its
  // own local variable there, which must not remain for the next test.
  ~EditBoxTest() override { Services() = ControlServices{}; }

  // The value is always handed over as an unsigned 64-bit word; whether it reads as signed comes
  // from the range's kind and display mode. The range and type are set before the text, and the
  // focus comes last so that typed keys reach this box.
  CEditBoxControl* MakeNumber(ValueType type, NumberRange range, uint64_t value, AttributeList attributes = {}) {
    auto* box = Make<CEditBoxControl>(100, 100, 200, 30);
    box->ApplyAttributes(attributes);
    box->SetValueKind(ValueKind::Unsigned64);
    box->SetValue(range);
    box->SetValueType(type);
    box->SetText(NodeValue{value});
    Focus(*box);
    return box;
  }
  // The text counterpart of MakeNumber: length limits take the place of the range, and no value
  // kind is set.
  CEditBoxControl* MakeText(ValueType type, uint16_t minimum, uint16_t maximum, std::u16string value,
                            AttributeList attributes = {}) {
    auto* box = Make<CEditBoxControl>(100, 100, 200, 30);
    box->ApplyAttributes(attributes);
    box->SetValue(TextLimits{.minLength = minimum, .maxLength = maximum});
    box->SetValueType(type);
    box->SetText(NodeValue{std::move(value)});
    Focus(*box);
    return box;
  }
  // Backspace is a character with scan code 0. The count has to cover the whole text if the box is
  // to be emptied.
  void Erase(size_t count) {
    for (size_t i = 0; i < count; ++i) Press(0, u'\b');
  }
  // The values the page was given (event 9), in order.
  static std::vector<uint64_t> Committed() {
    // Only an Activate that carries a number counts, so committed texts and other events are left
    // out. Negative values appear as their raw words, to be compared with Bits().
    std::vector<uint64_t> values;
    for (const auto& seen : SeenEvents()) {
      if (seen.code == CodeOf(EventCode::Activate) && seen.number) values.push_back(*seen.number);
    }
    return values;
  }
};

// Lets the tables write bounds as ordinary signed numbers and turns them into the raw words the
// range holds.
NumberRange Range(ValueKind kind, int64_t minimum, int64_t maximum, uint64_t step, DisplayMode mode) {
  return NumberRange{.kind = kind, .minimum = Bits(minimum), .maximum = Bits(maximum), .step = step, .mode = mode};
}

TEST_F(EditBoxTest, NumbersAreTypedCheckedAlignedAndCommitted) {
  // An empty `committed` means that the entry is refused: nothing reaches the page, one message
  // box appears and the box shows its starting value again.
  struct Case {
    const char* name;
    ValueType type;
    NumberRange range;
    uint64_t start;
    std::u16string typed;  // after the start's text is erased
    std::optional<uint64_t> committed;
    std::u16string shown;
  } cases[] = {
      {"aligned down to the step", ValueType::Unsigned8,
       Range(ValueKind::Unsigned8, 0, 100, 5, DisplayMode::UnsignedDecimal), 0, u"17", 15, u"15"},
      {"shorter than the minimum",
       ValueType::Unsigned8,
       Range(ValueKind::Unsigned8, 10, 100, 1, DisplayMode::UnsignedDecimal),
       20,
       u"5",
       {},
       u"20"},
      {"above the maximum",
       ValueType::Unsigned8,
       Range(ValueKind::Unsigned8, 0, 255, 1, DisplayMode::UnsignedDecimal),
       7,
       u"300",
       {},
       u"7"},
      {"negative in a signed range", ValueType::Signed8,
       Range(ValueKind::Signed8, -128, 127, 1, DisplayMode::SignedDecimal), 0, u"-120", Bits(-120), u"-120"},
      {"the signed minimum", ValueType::Signed8, Range(ValueKind::Signed8, -128, 127, 1, DisplayMode::SignedDecimal), 0,
       u"-128", Bits(-128), u"-128"},
      {"one digit in a signed range", ValueType::Signed8,
       Range(ValueKind::Signed8, -128, 127, 1, DisplayMode::SignedDecimal), 0, u"5", 5, u"5"},
      {"below the signed minimum",
       ValueType::Signed8,
       Range(ValueKind::Signed8, -128, 127, 1, DisplayMode::SignedDecimal),
       3,
       u"-129",
       {},
       u"3"},
      {"hexadecimal letters in upper case", ValueType::Unsigned8,
       Range(ValueKind::Unsigned8, 0, 255, 1, DisplayMode::Hexadecimal), 0, u"ag", 0xA, u"A"},
  };
  // With a step of 5, a typed 17 is lowered to 15, and that is both committed and shown. A typed
  // 300 exceeds 255, so 7 comes back. From "ag" only the "a" is taken, since "g" is no hexadecimal
  // digit.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SeenEvents().clear();
    messageBoxes = 0;
    auto* box = MakeNumber(c.type, c.range, c.start);
    // Without direct entry typed characters do not replace the old text, so it has to be erased
    // first.
    Erase(box->EditText().size());
    Type(c.typed);
    Press(0, u'\r');
    EXPECT_EQ(Committed(), c.committed ? std::vector<uint64_t>{*c.committed} : std::vector<uint64_t>{});
    EXPECT_EQ(messageBoxes, c.committed ? 0 : 1);
    EXPECT_EQ(box->EditText(), c.shown);
    box->View()->Parent()->RemoveChild(box->View());
  }
}

TEST_F(EditBoxTest, TheLongestEntryIsThatOfTheLongerEnd) {
  auto* byte =
      MakeNumber(ValueType::Unsigned8, Range(ValueKind::Unsigned8, 0, 255, 1, DisplayMode::UnsignedDecimal), 0);
  // The limit follows from the text of the bounds: "255" has three characters, and 255 in
  // hexadecimal only two.
  EXPECT_EQ(byte->MaximumLength(), 3);
  auto* hex = MakeNumber(ValueType::Unsigned8, Range(ValueKind::Unsigned8, 0, 255, 1, DisplayMode::Hexadecimal), 0);
  EXPECT_EQ(hex->MaximumLength(), 2);
  auto* signedByte =
      MakeNumber(ValueType::Signed8, Range(ValueKind::Signed8, -128, 127, 1, DisplayMode::SignedDecimal), 0);
  EXPECT_EQ(signedByte->MinimumLength(), 1);
  // Here the lower end is the longer one: "-128" has four characters with its sign, "127" only
  // three.
  EXPECT_EQ(signedByte->MaximumLength(), 4);
}

TEST_F(EditBoxTest, PlusAndMinusStepWithinTheRange) {
  struct Case {
    NumberRange range;
    ValueType type;
    uint64_t start;
    char16_t key;
    std::u16string shown;
  } cases[] = {
      {Range(ValueKind::Unsigned8, 0, 255, 1, DisplayMode::UnsignedDecimal), ValueType::Unsigned8, 255, u'+', u"255"},
      {Range(ValueKind::Unsigned8, 0, 255, 1, DisplayMode::UnsignedDecimal), ValueType::Unsigned8, 0, u'-', u"0"},
      {Range(ValueKind::Unsigned8, 0, 255, 10, DisplayMode::UnsignedDecimal), ValueType::Unsigned8, 40, u'+', u"50"},
      {Range(ValueKind::Signed8, -128, 127, 1, DisplayMode::SignedDecimal), ValueType::Signed8, 0, u'-', u"-1"},
      {Range(ValueKind::Signed8, -128, 127, 1, DisplayMode::SignedDecimal), ValueType::Signed8, Bits(-128), u'-',
       u"-128"},
  };
  for (const Case& c : cases) {
    auto* box = MakeNumber(c.type, c.range, c.start);
    Press(0, c.key);
    // Steps stop at the ends and do not wrap: 255 stays 255 on "+", and -128 stays on "-". The
    // step size counts as well, so 40 goes to 50. The cast to char prints the key as a character.
    EXPECT_EQ(box->DisplayText(), c.shown) << static_cast<int64_t>(c.start) << " " << char(c.key);
    box->View()->Parent()->RemoveChild(box->View());
  }
}

TEST_F(EditBoxTest, DirectEntryReplacesTheTextAndCommitsWhenTheBoxIsLeft) {
  auto* box = MakeNumber(ValueType::Unsigned8, Range(ValueKind::Unsigned8, 0, 255, 1, DisplayMode::UnsignedDecimal),
                         123, Attributes({{1, kDirectEntry, 1}}));
  // Exists only to take the focus later; making it leaves the focus on the first box.
  auto* other = Make<CEditBoxControl>(100, 300, 200, 30);
  Type(u"4");
  // The first typed digit replaces all of "123" with no erasing before it.
  EXPECT_EQ(box->EditText(), u"4");
  EXPECT_TRUE(Committed().empty());
  // Losing the focus commits what Enter would otherwise have to.
  Focus(*other);
  EXPECT_EQ(Committed(), std::vector<uint64_t>{4});
}

TEST_F(EditBoxTest, DirectEntryMinusStepsANumberWithANegativeMinimum) {
  // The box reports through this word which key caused a commit; it is set only while the callback
  // runs.
  uint32_t inputState = 0;
  Services().inputState = &inputState;
  auto* box = MakeNumber(ValueType::Signed8, Range(ValueKind::Signed8, -10, 10, 1, DisplayMode::SignedDecimal), 5,
                         Attributes({{1, kDirectEntry, 1}}));
  // In a range with negative numbers "-" could also be a sign. While the box holds a number it is
  // a step, from 5 to 4, and the step is committed at once without Enter.
  Press(0, u'-');
  EXPECT_EQ(box->DisplayText(), u"4");
  EXPECT_EQ(Committed(), std::vector<uint64_t>{4});
  // The commit's driver callback could tell that "-" caused it; afterwards the word is clear.
  EXPECT_EQ(SeenEvents().back().inputState, 2u);
  EXPECT_EQ(inputState, 0u);
  Press(0, u'+');
  // "+" is told apart from "-" by its own value, 1 against 2.
  EXPECT_EQ(SeenEvents().back().inputState, 1u);
  EXPECT_EQ(Committed(), (std::vector<uint64_t>{4, 5}));
  Press(0, u'-');
  Type(u"7");  // typed digits replace the stepped value
  EXPECT_EQ(box->EditText(), u"7");
  Press(0, u'\r');
  // The second 4 comes from the "-" step just before the typing; the 7 was held back until Enter.
  EXPECT_EQ(Committed(), (std::vector<uint64_t>{4, 5, 4, 7}));
  // Emptied, the box takes "-" as the start of a negative number.
  Erase(1);
  Type(u"-3");
  Press(0, u'\r');
  EXPECT_EQ(Committed(), (std::vector<uint64_t>{4, 5, 4, 7, Bits(-3)}));
  EXPECT_EQ(SeenEvents().back().inputState, 0u) << "Enter is no step";
}

TEST_F(EditBoxTest, PlusAndMinusAreCharactersOfAText) {
  for (const bool direct : {false, true}) {
    SCOPED_TRACE(direct ? "direct entry" : "plain");
    SeenEvents().clear();
    // With direct entry the first character replaces "old"; the plain box has to be erased by
    // hand, and both must end with the same text.
    auto* box = MakeText(ValueType::Text, 0, 20, u"old", direct ? Attributes({{1, kDirectEntry, 1}}) : AttributeList{});
    if (!direct) Erase(3);
    Type(u"ab-cd.e f+1");
    EXPECT_EQ(box->EditText(), u"ab-cd.e f+1");
    EXPECT_EQ(box->Shown(), u"ab-cd.e f+1");
    // Nothing was committed on the way: only Enter reports the text.
    for (const auto& seen : SeenEvents()) EXPECT_NE(seen.code, CodeOf(EventCode::Activate));
    Press(0, u'\r');
    ASSERT_FALSE(SeenEvents().empty());
    EXPECT_EQ(SeenEvents().back().code, CodeOf(EventCode::Activate));
    // The whole text arrives in one event, with "+" and "-" in it as typed.
    EXPECT_EQ(SeenEvents().back().text, u"ab-cd.e f+1");
    box->View()->Parent()->RemoveChild(box->View());
  }
}

TEST_F(EditBoxTest, TextsOutsideTheirLimitsComeBackSilently) {
  auto* box = MakeText(ValueType::Text, 2, 8, u"Vorn");
  // Leaves the box empty, so the single "a" is one character short of the minimum of 2.
  Erase(4);
  Type(u"a");
  Press(0, u'\r');
  EXPECT_EQ(box->EditText(), u"Vorn");
  // Unlike a refused number, a refused text opens no message box.
  EXPECT_EQ(messageBoxes, 0);
  // Editing may have reported other events, so it is only required that the last one is no commit.
  EXPECT_TRUE(SeenEvents().empty() || SeenEvents().back().code != CodeOf(EventCode::Activate));
  // The old text is back in the box, so its four characters have to be erased again.
  Erase(4);
  Type(u"ab c");
  Press(0, u'\r');
  ASSERT_FALSE(SeenEvents().empty());
  EXPECT_EQ(SeenEvents().back().code, CodeOf(EventCode::Activate));
  EXPECT_EQ(SeenEvents().back().text, u"ab c");
}

TEST_F(EditBoxTest, APasswordIsMaskedKeepsSpacesAndNeverTypesATab) {
  auto* box = MakeText(ValueType::Password, 0, 8, u"");
  Type(u"a b");
  // The shift state counts only with its valid bit set, so both bits are needed to make this
  // Shift+Tab.
  Press(0, u'\t', efi::shift_state::kValid | efi::shift_state::kLeftShift);
  Press(0, u'-');
  EXPECT_EQ(box->EditText(), u"a b-");
  // One star for each character, spaces included, while EditText() still holds the real ones.
  EXPECT_EQ(box->Shown(), u"****");
  // Every character was offered to the page first, with the key's action.
  std::vector<uint32_t> offered;
  for (const auto& seen : SeenEvents()) {
    // The start of editing is not a key offered to the page, so it is left out of the comparison.
    if (seen.code != CodeOf(EventCode::EditStarted)) offered.push_back(seen.code);
  }
  // Four offers for four characters: the Tab was neither typed nor offered.
  EXPECT_EQ(offered, (std::vector<uint32_t>{Code(engine::EngineAction::Letter), Code(engine::EngineAction::Space),
                                            Code(engine::EngineAction::Letter), Code(engine::EngineAction::Minus)}));
}

}  // namespace
}  // namespace vorn::pages
