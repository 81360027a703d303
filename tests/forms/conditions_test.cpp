// Conditions on parsed forms: dependent rows hidden and greyed by the values of a one-of, a check
// box and a string; nesting, empty scopes, scoped subtitles, rules and value lists; access bits;
// options filtered by their own conditions; the checks that stop a page being left or saved.
#include "core/links/form_engine.h"
#include "forms/expr/form_expressions.h"
#include "tests/forms/logic_fixture.h"

namespace vorn::engine::test {
namespace {

// Rows run without a gap from kFirstRow to kLastRow, because RowStates looks up each id in
// between. A new row needs the next id, a larger kLastRow and one more word in each expected
// string of kSettings.
enum : efi::QuestionId { kMode = 0x10, kFlag = 0x11, kName = 0x12, kChoice = 0x13, kFirstRow = 0x20, kChecked = 0x30 };
enum : efi::StringId { kAbc = 5, kTooBig = 6, kNotNine = 7 };
constexpr efi::QuestionId kLastRow = 0x29;
constexpr uint8_t kNameCharacters = 4;

// A numeric row at its own offset.
void Row(IfrBuilder& ifr, efi::QuestionId id) {
  // Row 0x20 lands at byte 12 and row 0x29 at byte 21. That is clear of the mode at 0, the flag at
  // 1, the eight-byte name at 2 to 9 and the choice at 24, so setting one question cannot change
  // another.
  ifr.Numeric(Q(id, uint16_t(id - kFirstRow + 12)), {.width = Width::U8, .max = 255, .step = 1});
}

// One form gathers the conditions that several tests share. Each row depends on its own
// expression, so a wrong state in the row list points to one construct.
void DependentRows(IfrBuilder& ifr) {
  ifr.Form({.id = 1, .title = 1}, [&] {
    ifr.OneOf(Q(kMode, 0), Width::U8, [&] {
      ifr.Option(2, 0, op::option_flag::kDefault);
      ifr.Option(3, 1);
      ifr.Option(4, 2);
    });
    ifr.Checkbox(Q(kFlag, 1), 0);
    ifr.String(Q(kName, 2), 0, kNameCharacters);
    // Rule 1 holds for mode 2. Row 0x29 refers to it by number, so it shows the same states as a
    // direct comparison with 2 would.
    ifr.Rule(1, build::EqIdVal(kMode, 2));
    ifr.SuppressIf(build::EqIdVal(kMode, 1), [&] { Row(ifr, 0x20); });
    ifr.GrayOutIf(build::QuestionRef(kFlag), [&] { Row(ifr, 0x21); });
    // Compares by text, so kAbc must be published with the forms wherever this row's state
    // matters.
    ifr.SuppressIf(build::Apply(op::Opcode::Equal, {build::QuestionRef(kName), build::StringRef(kAbc)}),
                   [&] { Row(ifr, 0x22); });
    // Rows 0x23 and 0x24 nest the same two conditions in opposite orders. Both must be hidden at
    // mode 2 and grey otherwise, which shows that hiding wins over greying whichever scope is
    // outside.
    ifr.GrayOutIf(build::True(), [&] { ifr.SuppressIf(build::EqIdVal(kMode, 2), [&] { Row(ifr, 0x23); }); });
    ifr.SuppressIf(build::EqIdVal(kMode, 2), [&] { ifr.GrayOutIf(build::True(), [&] { Row(ifr, 0x24); }); });
    ifr.SuppressIf(build::True(), [] {});  // an empty scope hides nothing after it
    Row(ifr, 0x25);
    // The row sits in the subtitle's scope, which itself sits in the condition's. At mode 1 the
    // outer condition must still reach the row through the subtitle.
    ifr.SuppressIf(build::EqIdVal(kMode, 1), [&] { ifr.Subtitle(2, 3, 0, [&] { Row(ifr, 0x26); }); });
    // The one row that is hidden at two modes, 0 and 2, and normal at 1. Its disabled state reads
    // as "hidden" in the expected strings.
    ifr.DisableIf(build::EqIdValList(kMode, {0, 2}), [&] { Row(ifr, 0x27); });
    // The check box is compared with a boolean constant, which works only if its value is typed as
    // a boolean and not as a number.
    ifr.SuppressIf(build::Or(build::EqIdVal(kMode, 1),
                             build::Apply(op::Opcode::Equal, {build::QuestionRef(kFlag), build::True()})),
                   [&] { Row(ifr, 0x28); });
    ifr.SuppressIf(build::RuleRef(1), [&] { Row(ifr, 0x29); });
    // The first option stands outside the condition and remains whatever the flag says; only the
    // second depends on it.
    ifr.OneOf(Q(kChoice, 24), Width::U8, [&] {
      ifr.Option(2, 1);
      ifr.SuppressIf(build::QuestionRef(kFlag), [&] { ifr.Option(3, 2); });
    });
  });
}

// The result has the string question's full storage size, 8 bytes. Shorter text is padded with
// zeros, so u"ab" gives 4 bytes of text and 4 of zero, and nothing of an earlier, longer name is
// left behind. Longer text is cut.
Bytes8 Text(std::u16string_view text) {
  Bytes8 out(kNameCharacters * sizeof(char16_t), 0);
  std::memcpy(out.data(), text.data(), std::min(out.size(), text.size() * sizeof(char16_t)));
  return out;
}

// Joins one word per row in id order, so a single comparison covers all ten rows and a failure
// prints them side by side.
std::string RowStates(LogicRig& rig) {
  std::string out;
  for (efi::QuestionId id = kFirstRow; id <= kLastRow; ++id) {
    if (!out.empty()) out += ' ';
    out += StateName(ControlGetConditionState(rig.Control(id)));
  }
  return out;
}

struct Setting {
  uint8_t mode;
  uint8_t flag;
  std::u16string_view name;
  const char* rows;  // the states of rows 0x20 to 0x29
};

// In the second setting mode 1 hides 0x20, 0x26 and 0x28, the flag greys 0x21, the name "abc"
// hides 0x22, and the constant conditions keep 0x23 and 0x24 grey. Row 0x27 shows because 1 is not
// in its list.
const Setting kSettings[] = {
    {0, 0, u"", "normal normal normal grey grey normal normal hidden normal normal"},
    {1, 1, u"abc", "hidden grey hidden grey grey normal hidden normal hidden normal"},
    {2, 0, u"ab", "normal normal normal hidden hidden normal normal hidden normal hidden"},
};

TEST(Conditions, DependentRowsFollowTheValuesTheyTest) {
  LogicRig rig;
  rig.PublishForms(DependentRows, Bytes8(kLogicStoreSize, 0), {{1, u"Logic"}, {kAbc, u"abc"}});
  rig.Parse();
  for (const Setting& s : kSettings) {
    // All three values are written for each setting, so no result depends on the order of the
    // table.
    rig.SetValue(kMode, {s.mode});
    rig.SetValue(kFlag, {s.flag});
    rig.SetValue(kName, Text(s.name));
    EXPECT_EQ(RowStates(rig), s.rows) << "mode " << int(s.mode) << " flag " << int(s.flag);
  }
}

TEST(Conditions, AccessBitsDecideAloneInAUserPasswordRun) {
  LogicRig rig;
  rig.PublishForms(DependentRows);
  rig.Parse();
  rig.SetValue(kMode, {1});  // the row's condition hides it
  ControlRecord& row = rig.Control(0x20);
  struct Case {
    uint32_t bits;
    SetupAccessLevel level;
    ConditionState state;
  };
  // Bits 1, 2 and 3 give a user a normal, greyed or hidden row, and other levels a normal one,
  // although the row's own condition is true throughout. Only bits 0 fall back to that condition.
  const Case kCases[] = {
      {2, SetupAccessLevel::User, ConditionState::GrayedOut},
      {2, SetupAccessLevel::Administrator, ConditionState::Normal},
      {3, SetupAccessLevel::User, ConditionState::Suppressed},
      {3, SetupAccessLevel::None, ConditionState::Normal},
      {1, SetupAccessLevel::User, ConditionState::Normal},
      {0, SetupAccessLevel::User, ConditionState::Suppressed},
  };
  for (const Case& c : kCases) {
    // Replaces just the access bits and leaves the row's other flags as parsed.
    row.flags = (row.flags & ~control_flag::kAccessLevelMask) | (c.bits << control_flag::kAccessLevelShift);
    EnginePostFlow().accessLevel = c.level;
    EXPECT_EQ(ControlGetConditionState(row), c.state) << "bits " << c.bits << " level " << uint32_t(c.level);
  }
}

TEST(Conditions, OptionsInsideATrueSuppressIfAreLeftOut) {
  LogicRig rig;
  rig.PublishForms(DependentRows);
  rig.Parse();
  auto options = IfrGetOptionList(rig.Control(kChoice));
  ASSERT_TRUE(options.ok());
  EXPECT_EQ(options->Count(), 2);
  rig.SetValue(kFlag, {1});
  // The list is fetched again because the first one was built while the flag was still clear.
  options = IfrGetOptionList(rig.Control(kChoice));
  ASSERT_TRUE(options.ok());
  ASSERT_EQ(options->Count(), 1);
  EXPECT_EQ(options->values[0], 1u);
}

// The expression of a record's first condition, and how far it reaches.
TEST(Conditions, EvaluatingAConditionTellsHowMuchItTook) {
  LogicRig rig;
  rig.PublishForms([](IfrBuilder& ifr) {
    ifr.Form({.id = 1, .title = 1}, [&] {
      ifr.OneOf(Q(kMode, 0), Width::U8, [&] { ifr.Option(2, 3); });
      ifr.SuppressIf(build::EqIdVal(kMode, 3), [&] { Row(ifr, kFirstRow); });
    });
  });
  rig.Parse();
  rig.SetValue(kMode, {3});
  size_t consumed = 0;
  const auto value = ExprEvaluate(rig.Control(kFirstRow), consumed);
  ASSERT_TRUE(value.ok());
  EXPECT_TRUE(value->IsBoolean() && value->Truth());
  // The condition's own 2-byte header plus the 6-byte comparison make 8 bytes.
  EXPECT_EQ(consumed, sizeof(ifr::OpHeader) + sizeof(ifr::EqIdVal));  // up to the row's question
  EXPECT_EQ(ConditionScopeLength(ControlCondition(rig.Control(kFirstRow))), consumed);
  // Starts from a value other than zero, so the zero expected below proves that the call writes it
  // even when the question has no condition.
  consumed = 1;
  const auto none = ExprEvaluate(rig.Control(kMode), consumed);
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->IsUndefined());
  EXPECT_EQ(consumed, 0u);
}

// ---- Checks ---------------------------------------------------------------------------------------

struct Shown {
  std::u16string title;
  std::u16string message;
};
// RecordBox is a plain function and can carry no state of its own, so the list is shared and
// static. It outlives a test, and whoever reads it must clear it first.
std::vector<Shown>& ShownBoxes() {
  static std::vector<Shown> shown;
  return shown;
}
bool RecordBox(std::u16string_view title, std::u16string_view message) {
  ShownBoxes().push_back({std::u16string(title), std::u16string(message)});
  return true;
}

// The limits are chosen so that the values tell the checks apart: 5 meets neither, 11 only the
// inconsistency check, 9 only the submit check.
void CheckedQuestion(IfrBuilder& ifr) {
  ifr.Form({.id = 1, .title = 1}, [&] {
    ifr.Numeric(Q(kChecked, 0), {.width = Width::U8, .max = 255, .step = 1}, [&] {
      ifr.InconsistentIf(kTooBig, build::Apply(op::Opcode::GreaterThan, {build::This(), build::Uint8(10)}));
      ifr.NoSubmitIf(kNotNine, build::EqIdVal(kChecked, 9));
    });
  });
}

TEST(Conditions, ChecksReportTheirMessageWhenTheyHold) {
  LogicRig rig;
  rig.AddEngineStrings();
  rig.PublishForms(CheckedQuestion, Bytes8(kLogicStoreSize, 0),
                   {{1, u"Logic"}, {kTooBig, u"Too big"}, {kNotNine, u"Not nine"}});
  rig.Parse();
  const PageRecord& page = *Forms().Page(rig.Control(kChecked).pageIndex);
  ShownBoxes().clear();

  // Without a message box nothing can be reported.
  rig.SetValue(kChecked, {11});
  EXPECT_FALSE(PageCheckInconsistent(page));
  SetCheckMessageBox(RecordBox);

  rig.SetValue(kChecked, {5});
  EXPECT_FALSE(PageCheckInconsistent(page));
  EXPECT_FALSE(NoSubmitCheckAll());
  rig.SetValue(kChecked, {11});
  EXPECT_TRUE(PageCheckInconsistent(page));
  EXPECT_FALSE(NoSubmitCheckAll());
  rig.SetValue(kChecked, {9});
  EXPECT_FALSE(PageCheckInconsistent(page));
  EXPECT_TRUE(NoSubmitCheckAll());
  EXPECT_FALSE(FormSubmitAllowed());
  // One box came from 11 in the page check, and two from 9, which was asked once directly and once
  // through FormSubmitAllowed. The call made before the box was set added nothing.
  ASSERT_EQ(ShownBoxes().size(), 3u);  // the last through the link
  EXPECT_EQ(ShownBoxes()[0].title, u"Inconsistency error");
  EXPECT_EQ(ShownBoxes()[0].message, u"Too big");
  EXPECT_EQ(ShownBoxes()[1].title, u"Submit error");
  EXPECT_EQ(ShownBoxes()[1].message, u"Not nine");
  // The box is a global setting; left in place, it would go on recording for later tests.
  SetCheckMessageBox(nullptr);
}

// The check controls carry their own state.
TEST(Conditions, ACheckControlIsInconsistentWhileItsCheckHolds) {
  LogicRig rig;
  rig.PublishForms(CheckedQuestion);
  rig.Parse();
  const ControlRecord& question = rig.Control(kChecked);
  const ControlRecord* check = nullptr;
  for (uint32_t i = 0; i < Forms().ControlCount(question.pageIndex); ++i)
    if (Forms().Control(question.pageIndex, i)->Type() == EngineControlType::InconsistentIf)
      check = Forms().Control(question.pageIndex, i);
  ASSERT_NE(check, nullptr);
  rig.SetValue(kChecked, {3});
  EXPECT_EQ(ControlGetConditionState(*check), ConditionState::Normal);
  rig.SetValue(kChecked, {30});
  EXPECT_EQ(ControlGetConditionState(*check), ConditionState::Inconsistent);
  // The question stays normal at 30, so the failed check marks its own control and not the
  // question it belongs to.
  EXPECT_EQ(ControlGetConditionState(question), ConditionState::Normal);
}

}  // namespace
}  // namespace vorn::engine::test
