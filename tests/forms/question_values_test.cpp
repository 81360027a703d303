// Question values: dates and times in variables and clocks, refreshing from storage, special
// controls found through their hidden conditions, private opcode copies, a question's READ
// expression, and the small value-side helpers.
#include "forms/values/question_values.h"
#include "core/hii/hii_strings.h"
#include "core/variables/var_cache_state.h"
#include "forms/expr/form_expressions.h"
#include "forms/values/date_time.h"
#include "forms/values/hii_text.h"
#include "tests/forms/logic_fixture.h"

namespace vorn::engine::test {
namespace {

// Tests the value side of questions through parsed control records. Before each ValuesTest case,
// SetUp publishes the forms of ValueForms into a new LogicRig and parses them. The tests then look
// up records by question id, change a value through the engine or behind it, and check the bytes,
// flags or status that come back. One question sits in a separate hidden store, and the conditions
// that name it are what make some actions special. The FORM_MAP test builds its own rig, because
// it needs other forms and a prepared store.
enum : efi::QuestionId {
  kDay = 0x60,
  kClockDay = 0x61,
  kHour = 0x62,
  kCount = 0x63,
  kHidden = 0x64,
  kNegated = 0x65,
  kListed = 0x66,
  kOrdinary = 0x67,
  kNested = 0x68,
  kShortAction = 0x69,
  kList = 0x6A,
  kMapped = 0x6B,
  kUnstored = 0x6C,
};
constexpr efi::VarStoreId kSpecialStoreId = 3;
// Byte offsets in the ordinary store, spaced so that no values overlap: the date fills 4 to 7, the
// time 8 to 10, the count 11, and the list's two 16-bit elements 12 to 15.
constexpr uint16_t kDayAt = 4, kHourAt = 8, kCountAt = 11, kListAt = 12, kMappedAt = 16, kSourceAt = 17;

void ValueForms(IfrBuilder& ifr) {
  ifr.VarStoreEfi({.id = kSpecialStoreId, .guid = kSpecialStore, .name = "Hidden", .size = 2, .attributes = 7});
  ifr.Form({.id = 1, .title = 1}, [&] {
    ifr.Date(Q(kDay, kDayAt));
    // The storage flag places this date in the real-time clock, so it takes up no bytes of the
    // store.
    ifr.Date(Q(kClockDay, 0), op::date_time_flag::kStorageTime);
    ifr.Time(Q(kHour, kHourAt));
    // The callback flag makes this question interactive, which the refresh test relies on for its
    // failing second call.
    ifr.Numeric(Q(kCount, kCountAt, op::question_flag::kCallback), {.width = Width::U8, .max = 9, .step = 1});
    ifr.OrderedList(Q(kList, kListAt), 2, 0, Width::U16, [&] {
      ifr.Option(2, 1);
      ifr.Option(2, 2);
    });
    ifr.Numeric(Q(kHidden, 0, 0, kSpecialStoreId), {.width = Width::U8, .max = 255, .step = 1});
    // Suppressed while the hidden value is anything but 3. The special kind must still be read as
    // 3 through the NOT.
    ifr.SuppressIf(build::Not(build::EqIdVal(kHidden, 3)), [&] { ifr.Action(Q(kNegated)); });
    // Either value hides the action, but the kind is the first in the list: 7, not 9.
    ifr.SuppressIf(build::EqIdValList(kHidden, {7, 9}), [&] { ifr.Action(Q(kListed)); });
    ifr.SuppressIf(build::EqIdVal(kCount, 4), [&] { ifr.Action(Q(kOrdinary)); });
    // The outer condition names an ordinary question and the inner one the hidden question. A
    // search that stopped at the outermost condition would miss kind 5.
    ifr.GrayOutIf(build::EqIdVal(kCount, 1),
                  [&] { ifr.SuppressIf(build::EqIdVal(kHidden, 5), [&] { ifr.Action(Q(kNested)); }); });
    ifr.Action(Q(kShortAction));
    // Store id 0 means the question names no store, so the engine has to find a place for its
    // value.
    ifr.Numeric(Q(kUnstored, 0, 0, 0), {.width = Width::U8, .max = 255, .step = 1});
  });
}

efi::Time Date(uint16_t year, uint8_t month, uint8_t day) { return efi::Time{year, month, day}; }
// The three leading zeros are year, month and day; a time question uses just the fields after
// them.
efi::Time Clock(uint8_t hour, uint8_t minute, uint8_t second) { return efi::Time{0, 0, 0, hour, minute, second}; }

class ValuesTest : public testing::Test {
 protected:
  void SetUp() override {
    rig.PublishForms(ValueForms);
    rig.Parse();
  }
  LogicRig rig;
};

TEST_F(ValuesTest, ADateOrTimeOutOfRangeKeepsTheStoredFields) {
  struct Case {
    efi::QuestionId question;
    efi::Time stored;
    efi::Time written;
    Bytes8 result;
  };
  // Each field is judged alone. In the first row 2024 (0x07E8, low byte first) is accepted, while
  // month 13 and day 40 fall back to the stored 5 and 7. In the second row the stored month and
  // day are out of range too, so both become 1. For times the last resort is 0.
  const Case kCases[] = {
      {kDay, Date(2023, 5, 7), Date(2024, 13, 40), {0xE8, 0x07, 5, 7}},
      {kDay, Date(2023, 14, 50), Date(2024, 13, 40), {0xE8, 0x07, 1, 1}},
      {kDay, Date(2023, 5, 7), Date(2025, 2, 3), {0xE9, 0x07, 2, 3}},
      {kHour, Clock(10, 20, 30), Clock(25, 61, 61), {10, 20, 30}},
      {kHour, Clock(30, 70, 70), Clock(25, 61, 61), {0, 0, 0}},
  };
  for (const Case& c : kCases) {
    const ControlRecord& control = rig.Control(c.question);
    const bool date = c.question == kDay;
    rig.SetValue(c.question,
                 date ? Bytes8{uint8_t(c.stored.year), uint8_t(c.stored.year >> 8), c.stored.month, c.stored.day}
                      : Bytes8{c.stored.hour, c.stored.minute, c.stored.second});
    ASSERT_TRUE(DateTimeControlWrite(control, c.written).ok());
    // The expected bytes also set the length to compare: four for a date, three for a time.
    EXPECT_EQ(rig.Value(c.question, c.result.size()), c.result);
    efi::Time read{};
    ASSERT_TRUE(DateTimeControlRead(control, read).ok());
    // For a time, result[2] would be the seconds, so the month check applies to dates alone.
    if (date) {
      EXPECT_EQ(read.month, c.result[2]);
    }
  }
}

TEST_F(ValuesTest, ADateInTheClockIsTheClocks) {
  const ControlRecord& control = rig.Control(kClockDay);
  ASSERT_TRUE(DateTimeControlWrite(control, efi::Time{2031, 3, 4, 5, 6, 7}).ok());
  efi::Time clock{};
  ASSERT_TRUE(Check(fw::Runtime().GetTime(&clock, nullptr)).ok());
  EXPECT_EQ(clock.year, 2031);
  EXPECT_EQ(clock.day, 4);
  // Expressions see it as a DATE of the clock's.
  const auto value = QuestionValueGet(kClockDay, control.pageIndex);
  ASSERT_TRUE(value.ok());
  EXPECT_EQ(value->value.type, op::value_type::kDate);
  // The value is laid out like a stored date, a two-byte year and then the month, so byte 2 is
  // March.
  EXPECT_EQ(value->value.bytes[2], 3);
}

TEST_F(ValuesTest, RefreshBringsInAValueStoredBehindTheEnginesBackAsNoEdit) {
  ControlRecord& count = rig.Control(kCount);
  Bytes8 stored = rig.Stored();
  stored[kCountAt] = 6;
  // Seeding replaces the firmware variable without going through the engine. The rest of the
  // stored bytes are kept, so the count is the one difference.
  rig.machine.Variables().Seed(kLogicStoreName, kLogicStore, LogicRig::kStoreAttributes, stored);
  // Cleared first, so that the check below shows whether the refresh itself marked a change.
  EngineVariables().settingChangedFlag = false;
  ASSERT_TRUE(ControlRefreshFromStorage(count).ok());
  EXPECT_EQ(rig.Value(kCount, 1)[0], 6);
  EXPECT_FALSE(EngineVariables().settingChangedFlag);
  // Equal now: the interactive question's driver is asked to retrieve it, and there is none.
  EXPECT_FALSE(ControlRefreshFromStorage(count).ok());
  // An ACTION has no value in storage to refresh from.
  EXPECT_EQ(ControlRefreshFromStorage(rig.Control(kShortAction)).status(), status::kUnsupported);
}

TEST_F(ValuesTest, SpecialControlsAreFoundThroughTheirHiddenConditions) {
  struct Case {
    efi::QuestionId question;
    uint16_t kind;
  };
  const Case kCases[] = {
      {kNegated, 3}, {kListed, 7}, {kOrdinary, kNotSpecial}, {kNested, 5}, {kShortAction, kNotSpecial}};
  for (const Case& c : kCases) {
    // Reset on every round, so a record found for one question cannot pass for the next.
    const SpecialControlRecord* record = nullptr;
    EXPECT_EQ(ControlGetSpecialKind(rig.Control(c.question), &record), c.kind) << c.question;
    EXPECT_EQ(record != nullptr, c.kind != kNotSpecial) << c.question;
    if (record != nullptr) {
      EXPECT_EQ(record->kind, SpecialKind::BootEntry);
    }
  }
  EXPECT_EQ(ConditionQuestionVarIndex(rig.Control(kNegated)), rig.Control(kHidden).variableIndex);
  // This lookup takes the outermost condition, so the nested action gives the count's variable
  // even though its special kind comes from the inner condition.
  EXPECT_EQ(ConditionQuestionVarIndex(rig.Control(kNested)), rig.Control(kCount).variableIndex);

  uint32_t variable = 0;
  EXPECT_NE(ConditionVariableFind(rig.Control(kNegated), variable), nullptr);
  EXPECT_EQ(variable, rig.Control(kHidden).variableIndex);
  // A null result still fills in the variable: the condition was read, but its variable is the
  // ordinary store's.
  EXPECT_EQ(ConditionVariableFind(rig.Control(kOrdinary), variable), nullptr);
  EXPECT_EQ(variable, rig.Control(kCount).variableIndex);
}

TEST_F(ValuesTest, AnOpcodeCopyKeepsItsConditions) {
  ControlRecord& negated = rig.Control(kNegated);
  // The copy replaces the opcode address in the record itself, so the old address is saved for
  // comparison.
  const uint64_t original = negated.opcode;
  const auto copy = ControlCopyOpcodesForOptions(3, negated);
  ASSERT_TRUE(copy.ok());
  EXPECT_NE(negated.opcode, original);
  EXPECT_EQ(*copy, reinterpret_cast<uint8_t*>(uintptr_t(negated.opcode)));
  EXPECT_EQ(ControlGetSpecialKind(negated), 3);
  // The condition is NOT(hidden == 3): with 3 it is false and the action shows, with 4 it is true
  // and the action is suppressed. Both results are evaluated from the copied opcodes.
  rig.SetValue(kHidden, {3});
  EXPECT_EQ(ControlGetConditionState(negated), ConditionState::Normal);
  rig.SetValue(kHidden, {4});
  EXPECT_EQ(ControlGetConditionState(negated), ConditionState::Suppressed);
}

TEST_F(ValuesTest, SmallHelpers) {
  EXPECT_EQ(ControlValueSize(rig.Control(kDay)), 4);
  EXPECT_EQ(ControlValueSize(rig.Control(kHour)), 3);
  EXPECT_EQ(ControlValueSize(rig.Control(kCount)), 1);
  EXPECT_EQ(ControlValueSize(rig.Control(kList)), 2);  // its MaxContainers
  EXPECT_EQ(ControlValueSize(rig.Control(kShortAction)), 0);
  EXPECT_TRUE(ActionRouteQuestionConfig(&rig.Control(kShortAction)).ok());
  EXPECT_EQ(ActionRouteQuestionConfig(nullptr).status(), status::kUnsupported);
  // A copy of the record, so that changing its variable index leaves the parsed one alone.
  ControlRecord password = rig.Control(kCount);
  for (uint32_t index : {5u, 6u, 0u, 7u}) {
    password.variableIndex = index;
    EXPECT_EQ(PasswordControlNeedsEncoding(password), index == 5 || index == 6) << index;
  }
}

TEST_F(ValuesTest, AQuestionWithoutStorageKeepsAPrivateValue) {
  const ControlRecord& unstored = rig.Control(kUnstored);
  ASSERT_NE(unstored.variableIndex, 0u);
  // Returns a copy of the bytes in cache entry 0, not a view, so the snapshot taken before the
  // write cannot change with the cache.
  auto setupValue = [] {
    const VarCacheEntry* entry = EngineVariables().working.At(0);
    return Bytes8(entry->View().begin(), entry->View().end());
  };
  const Bytes8 setupBefore = setupValue();
  ASSERT_TRUE(QuestionValueSet(kUnstored, unstored.pageIndex, ExprValue::Number(0, 77), std::nullopt).ok());
  const auto value = QuestionValueGet(kUnstored, unstored.pageIndex);
  ASSERT_TRUE(value.ok());
  EXPECT_EQ(value->value.Bits(), 77u);
  EXPECT_EQ(setupValue(), setupBefore);
}

TEST_F(ValuesTest, StringsAreSetInEveryLanguageAndMeasuredInColumns) {
  // Passing 0 as the id asks for a new string, and the id to use afterwards is the one returned.
  const efi::StringId id = HiiSetStringAllLanguages(rig.handle, 0, u"ab\r\nabcd");
  ASSERT_NE(id, kNoStringToken);
  EXPECT_EQ(rig.machine.Hii().String(rig.handle, id, "en-US").value_or(u"?"), u"ab\r\nabcd");
  // The line break splits the text into lines of 2 and 4 columns, and the widest one counts.
  EXPECT_EQ(HiiStringMaxLineColumns(rig.handle, id), 4u);
  EXPECT_EQ(HiiStringColumns(rig.handle, 0xFFFF), 0u);
  HiiStringClearAllLanguages(rig.handle, id);
  EXPECT_EQ(rig.machine.Hii().String(rig.handle, id, "en-US").value_or(u"?"), u"");
  EXPECT_EQ(HiiStringColumns(rig.handle, id), 0u);
}

// A question on a standard FORM_MAP page computes its value with READ before it is shown.
TEST(QuestionExpressions, ReadComputesTheValueFromAVariable) {
  LogicRig rig;
  Bytes8 stored(kLogicStoreSize, 0);
  // The source byte is 40 while the question's own byte stays 0, so a result of 42 can come from
  // nowhere but the READ expression.
  stored[kSourceAt] = 40;
  rig.PublishForms(
      [](IfrBuilder& ifr) {
        ifr.FormMap(1, {{.title = 1, .method = op::kStandardFormGuid}}, [&] {
          ifr.Numeric(Q(kMapped, kMappedAt), {.width = Width::U8, .max = 255, .step = 1}, [&] {
            // A hand-encoded GET: opcode, length 7, store id and offset as 16-bit values with the
            // low byte first, then the value type. The zero high bytes hold as long as the id and
            // the offset stay below 256.
            const uint8_t get[] = {uint8_t(op::Opcode::Get), 7, kLogicStoreId, 0, kSourceAt, 0, op::value_type::kUint8};
            ifr.Read(build::Apply(op::Opcode::Add, {build::RawExpression({get, get + sizeof get}), build::Uint8(2)}));
          });
        });
      },
      stored);
  rig.Parse();
  const ControlRecord& mapped = rig.Control(kMapped);
  ASSERT_NE(mapped.flags & control_flag::kMapExpressions, 0u);
  EngineVariables().settingChangedFlag = false;
  // The state is asked for before the value is checked, as happens when a page is shown. The
  // computed 40 + 2 must then be in place without counting as a user's edit.
  EXPECT_EQ(ControlGetConditionState(mapped), ConditionState::Normal);
  EXPECT_EQ(rig.Value(kMapped, 1)[0], 42);
  EXPECT_FALSE(EngineVariables().settingChangedFlag);
}

}  // namespace
}  // namespace vorn::engine::test
