// A value committed on an engine row: the working cache at the question's place and width, the
// driver told, a reset marked due, and dates and times kept where the question keeps them.
#include "pages/events/engine_commit.h"

#include <gtest/gtest.h>

#include "core/variables/var_cache_state.h"
#include "pages/tree/page_item.h"
#include "tests/forms/logic_fixture.h"

namespace vorn::pages {
namespace {

using namespace engine;
using namespace engine::test;

enum : efi::QuestionId { kLevel = 0x40, kSwitch = 0x41, kCount = 0x42, kName = 0x43, kDay = 0x44, kClock = 0x45 };
constexpr uint8_t kCallback = op::question_flag::kCallback;
constexpr uint8_t kResetRequired = op::question_flag::kResetRequired;
constexpr uint8_t kNameCharacters = 4;

void RowsForm(IfrBuilder& ifr) {
  ifr.Form({.id = 1, .title = 1}, [&] {
    ifr.OneOf(Q(kLevel, 0, kCallback | kResetRequired), Width::U8, [&] {
      for (uint8_t v : {10, 20, 30}) ifr.Option(2, v);
    });
    ifr.Checkbox(Q(kSwitch, 1), 0);
    ifr.Numeric(Q(kCount, 2), {.width = Width::U16, .max = 5000, .step = 1000});
    ifr.String(Q(kName, 4), 0, kNameCharacters);
    ifr.Date(Q(kDay, 12), efi::ifr::date_time_flag::kStorageNormal);
    ifr.Time(Q(kClock, 0), efi::ifr::date_time_flag::kStorageTime);
  });
}

class CommitTest : public testing::Test {
 protected:
  void SetUp() override {
    Bytes8 stored(kLogicStoreSize, 0);
    stored[0] = 10;
    stored[4] = 'a';
    stored[6] = 'b';
    rig.PublishForms(RowsForm, stored, {{1, u"Logic"}, {2, u"Item"}}, driver.Handle());
    rig.Parse();
    EngineVariables().setupChangedFlag = false;
  }

  OptionList Options() {
    OptionList list;
    for (uint64_t v : {10, 20, 30}) list.entries.push_back({2, v});
    return list;
  }

  LogicRig rig;
  testfw::ConfigAccessDriver driver{rig.machine, testfw::Path({testfw::PciNode(3, 0)})};
};

TEST_F(CommitTest, EachKindIsWrittenAtItsPlaceAndWidth) {
  ASSERT_TRUE(CommitOneOf(rig.Control(kLevel), Options(), 2).ok());
  ASSERT_TRUE(CommitCheckBox(rig.Control(kSwitch), 1).ok());
  ASSERT_TRUE(CommitNumber(rig.Control(kCount), 3000).ok());
  ASSERT_TRUE(CommitText(rig.Control(kName), u"z").ok());
  EXPECT_EQ(rig.Value(kLevel, 1), Bytes8{30});
  EXPECT_EQ(rig.Value(kSwitch, 1), Bytes8{1});
  EXPECT_EQ(rig.Value(kCount, 2), (Bytes8{0xB8, 0x0B})) << "a step of 1000 keeps its full width";
  EXPECT_EQ(rig.Value(kName, 8), (Bytes8{'z', 0, 0, 0, 0, 0, 0, 0})) << "no tail of the old text";
  // A string as long as its storage has no room for a terminator and still stays inside it.
  ASSERT_TRUE(CommitText(rig.Control(kName), u"wxyzQ").ok());
  EXPECT_EQ(rig.Value(kName, 8), (Bytes8{'w', 0, 'x', 0, 'y', 0, 'z', 0}));
  EXPECT_EQ(rig.Value(kDay, 4)[0], 0) << "the next question's bytes are untouched";

  EXPECT_FALSE(CommitOneOf(rig.Control(kLevel), Options(), 3).ok()) << "no such option";
  EXPECT_TRUE(EngineVariables().setupChangedFlag) << "the one-of needs a reset";
  EXPECT_EQ(rig.Stored()[0], 10) << "nothing is stored before a save";
}

TEST_F(CommitTest, TheDriverHearsOfItAndARefusalKeepsTheOldValue) {
  ASSERT_TRUE(CommitOneOf(rig.Control(kLevel), Options(), 1).ok());
  ASSERT_EQ(driver.callbacks.size(), 2u);
  EXPECT_EQ(driver.callbacks[0].action, efi::browser_action::kChanging);
  EXPECT_EQ(driver.callbacks[0].value.u8, 20);
  EXPECT_EQ(driver.callbacks[1].action, efi::browser_action::kChanged);
  EXPECT_TRUE(driver.callbacks.size() == 2 && CommitCheckBox(rig.Control(kSwitch), 1).ok());
  EXPECT_EQ(driver.callbacks.size(), 2u) << "a question without callback calls nobody";

  EngineVariables().setupChangedFlag = false;
  driver.callback = [](efi::BrowserAction, efi::QuestionId, uint8_t, efi::IfrTypeValue*, efi::BrowserActionRequest*) {
    return status::kDeviceError;
  };
  EXPECT_FALSE(CommitOneOf(rig.Control(kLevel), Options(), 2).ok());
  EXPECT_EQ(rig.Value(kLevel, 1), Bytes8{20});
  EXPECT_FALSE(EngineVariables().setupChangedFlag) << "a refused change needs no reset";
}

TEST_F(CommitTest, ADateKeptInAVariableStaysOutOfTheClock) {
  efi::Time clockBefore{};
  ASSERT_EQ(fw::Runtime().GetTime(&clockBefore, nullptr), status::kSuccess);
  efi::Time edited{};
  edited.year = 2031;
  edited.month = 7;
  edited.day = 9;
  edited.hour = 23;
  ASSERT_TRUE(CommitDateTime(rig.Control(kDay), edited).ok());
  EXPECT_EQ(rig.Value(kDay, 4), (Bytes8{0xEF, 0x07, 7, 9}));
  efi::Time clock{};
  ASSERT_EQ(fw::Runtime().GetTime(&clock, nullptr), status::kSuccess);
  EXPECT_EQ(clock.year, clockBefore.year);
  EXPECT_EQ(clock.day, clockBefore.day);

  // A time kept by the clock goes there, its date left as it was.
  edited.hour = 4;
  edited.minute = 5;
  edited.second = 6;
  ASSERT_TRUE(CommitDateTime(rig.Control(kClock), edited).ok());
  ASSERT_EQ(fw::Runtime().GetTime(&clock, nullptr), status::kSuccess);
  EXPECT_EQ(clock.hour, 4);
  EXPECT_EQ(clock.minute, 5);
  EXPECT_EQ(clock.year, clockBefore.year);
}

}  // namespace
}  // namespace vorn::pages
