// The once-a-second re-reading of live rows: a driver's live one-of asks its driver (not its
// storage) while no page moves, a polled action its driver with the prompt, a question with an
// interval of its own its storage or clock; the row then shows what changed.
#include <gtest/gtest.h>

#include "pages/bridge/engine_rows.h"
#include "pages/front/front_links.h"
#include "pages/front/gui_state.h"
#include "pages/tree/node_data.h"
#include "pages/widgets/focus_trail.h"
#include "tests/forms/logic_fixture.h"
#include "tests/pages/pages_fixture.h"

namespace vorn::pages {
namespace {

using namespace engine;
using namespace engine::test;

enum : efi::QuestionId { kFan = 0x60, kStep = 0x61, kPolled = 0x62, kWaiting = 0x63, kClock = 0x64, kPlain = 0x65 };
constexpr uint8_t kCallback = op::question_flag::kCallback;
// What the page lists give a driver's live one-of of the monitor form.
constexpr uint8_t kLivePeriod = 3;
// A polled action's driver answers while its question holds this.
constexpr uint8_t kPolledValue = 11;

void LiveForm(IfrBuilder& ifr) {
  ifr.Form({.id = 1, .title = 1}, [&] {
    ifr.OneOf(Q(kFan, 0, kCallback), Width::U8, [&] {
      for (uint8_t v : {1, 2, 3}) ifr.Option(2, v);
    });
    ifr.Numeric(Q(kStep, 1), {.width = Width::U8, .max = 200, .step = 1}, [&] { ifr.Refresh(1); });
    ifr.Numeric(Q(kWaiting, 2), {.width = Width::U8, .max = 20, .step = 1});
    ifr.SuppressIf(build::EqIdVal(kWaiting, kPolledValue), [&] { ifr.Action(Q(kPolled, 0, kCallback), 4); });
    ifr.Time(Q(kClock, 0), op::date_time_flag::kStorageTime);
    ifr.Checkbox(Q(kPlain, 3), 0);
  });
}

class PeriodicRefreshTest : public testing::Test {
 protected:
  void SetUp() override {
    Bytes8 stored(kLogicStoreSize, 0);
    stored[0] = 1;
    stored[1] = 7;
    rig.PublishForms(LiveForm, stored, {{1, u"Logic"}, {2, u"Item"}, {4, u"Result"}}, driver.Handle());
    rig.Parse();
    SetPageTransitionIdle(true);
    advanced = &list;
    FrontLinks().advRoot = [] { return advanced; };
    Gui().mainPage = &list;
  }
  void TearDown() override {
    FrontLinks().advRoot = nullptr;
    Gui() = GuiState{};
    SetPageTransitionIdle(true);
  }

  // A row of the list with the question's value node, armed as the page lists arm it.
  PageItem& ValueRow(efi::QuestionId question, uint8_t period = 0) {
    ControlRecord& control = rig.Control(question);
    auto row = std::make_unique<PageItem>();
    ItemDescriptor& own = row->Own(std::make_unique<ItemDescriptor>());
    own.itemClass = ItemClass::EngineControl;
    own.subKind = SubKind::EngineRow;
    own.control = &control;
    auto value = std::make_unique<PageItem>();
    ItemDescriptor& descriptor = value->Own(std::make_unique<ItemDescriptor>());
    descriptor.itemClass = ItemClass::EngineControl;
    descriptor.subKind = SubKind::Value;
    descriptor.control = &control;
    descriptor.refreshPeriod = period;
    PageItemDescribeControl(*value, control);
    NodeArmRefresh(descriptor);
    descriptor.text = NodeReadText(*value);
    PageItem& node = *value;
    PageItemAppendChild(*row, std::move(value));
    PageItemAppendChild(list, std::move(row));
    return node;
  }

  void ClearUpdates() {
    PageItemWalk(list, [](PageItem& node) { node.pendingUpdate = PendingUpdate::None; });
  }

  // The seconds until something changed.
  int SecondsUntilChanged(int most = 5) {
    for (int second = 1; second <= most; ++second) {
      rig.machine.Advance(fw::Milliseconds(1000));
      if (PeriodicRefresh(list)) return second;
    }
    return 0;
  }

  static size_t Heard(const testfw::ConfigAccessDriver& driver, efi::QuestionId question, efi::BrowserAction action) {
    size_t count = 0;
    for (const auto& call : driver.callbacks) count += call.question == question && call.action == action;
    return count;
  }

  static inline PageItem* advanced = nullptr;
  LogicRig rig;
  testfw::ConfigAccessDriver driver{rig.machine, testfw::Path({testfw::PciNode(3, 0)})};
  PageItem list;
};

TEST_F(PeriodicRefreshTest, ALiveOneOfShowsWhatItsDriverAnswers) {
  PageItem& fan = ValueRow(kFan, kLivePeriod);
  driver.callback = [](efi::BrowserAction action, efi::QuestionId question, uint8_t, efi::IfrTypeValue* value,
                       efi::BrowserActionRequest*) {
    if (action == efi::browser_action::kChanging && question == kFan) value->u8 = 3;
    return status::kSuccess;
  };
  // Its storage still says 1: only the driver knows the reading.
  ASSERT_EQ(SecondsUntilChanged(), kLivePeriod);
  EXPECT_EQ(Heard(driver, kFan, efi::browser_action::kChanging), 1u);
  EXPECT_EQ(Heard(driver, kFan, efi::browser_action::kRetrieve), 0u);
  EXPECT_EQ(rig.Value(kFan, 1), Bytes8{3});
  EXPECT_EQ(std::get<uint64_t>(fan.descriptor->text), 2u) << "the row shows the third option";
  EXPECT_EQ(fan.pendingUpdate, PendingUpdate::Value) << "a one-of reads its options again too";

  // While a page slides the driver is left alone; the row is looked at all the same.
  driver.callbacks.clear();
  SetPageTransitionIdle(false);
  EXPECT_EQ(SecondsUntilChanged(), kLivePeriod);
  EXPECT_TRUE(driver.callbacks.empty());
}

TEST_F(PeriodicRefreshTest, APolledActionAsksItsDriverWithThePromptAndItsListShowsAgain) {
  PageItem& other = ValueRow(kPlain);
  ValueRow(kPolled);
  driver.callback = [](efi::BrowserAction, efi::QuestionId, uint8_t, efi::IfrTypeValue*, efi::BrowserActionRequest*) {
    return status::kSuccess;
  };
  ClearUpdates();
  ASSERT_EQ(SecondsUntilChanged(), 1);
  ASSERT_EQ(Heard(driver, kPolled, efi::browser_action::kChanging), 1u);
  const auto it = std::find_if(driver.callbacks.begin(), driver.callbacks.end(),
                               [](const auto& call) { return call.question == kPolled; });
  EXPECT_EQ(it->value.string, 2) << "the action's prompt";
  EXPECT_EQ(other.parent->pendingUpdate, PendingUpdate::Label) << "every row of the list";

  // A driver that fails the poll changes nothing on the page.
  driver.callback = [](efi::BrowserAction, efi::QuestionId, uint8_t, efi::IfrTypeValue*, efi::BrowserActionRequest*) {
    return status::kDeviceError;
  };
  ClearUpdates();
  EXPECT_EQ(SecondsUntilChanged(1), 0);
  EXPECT_EQ(other.parent->pendingUpdate, PendingUpdate::None);
}

TEST_F(PeriodicRefreshTest, AnOwnIntervalReadsStorageAndTheClock) {
  PageItem& step = ValueRow(kStep);
  PageItem& clock = ValueRow(kClock);
  PageItem& plain = ValueRow(kPlain);
  EXPECT_EQ(plain.descriptor->refreshCountdown, 0) << "no interval: never read again";
  ASSERT_NE(clock.descriptor->refreshCountdown, 0) << "a one-second interval still counts down";

  Bytes8 stored = rig.Stored();
  stored[1] = 9;
  rig.machine.Variables().Seed(kLogicStoreName, kLogicStore, LogicRig::kStoreAttributes, stored);
  ClearUpdates();
  ASSERT_EQ(SecondsUntilChanged(), 1);
  EXPECT_EQ(rig.Value(kStep, 1), Bytes8{9});
  EXPECT_EQ(std::get<uint64_t>(step.descriptor->text), 9u);
  EXPECT_EQ(step.pendingUpdate, PendingUpdate::Label);
  for (int second = 0; second < 3; ++second) {
    ClearUpdates();
    const efi::Time before = std::get<efi::Time>(clock.descriptor->text);
    ASSERT_EQ(SecondsUntilChanged(1), 1) << second;
    EXPECT_NE(std::get<efi::Time>(clock.descriptor->text).second, before.second);
    EXPECT_EQ(clock.pendingUpdate, PendingUpdate::Label) << "the clock runs every second";
    EXPECT_EQ(step.pendingUpdate, PendingUpdate::None) << "an unchanged value is not drawn again";
  }
}

// A memory read-back box shows what the board reads now, but only while nothing on the screen
// moves or is being written.
class ReadbackRefreshTest : public test::PagesTest {};

TEST_F(ReadbackRefreshTest, ABoxRefreshesOnlyWhileItShowsAndNothingMoves) {
  ControlRecord timing{};
  timing.type = uint16_t(EngineControlType::OneOf);
  timing.flags = control_flag::kValid;
  auto* panel = new toolkit::CView(Root());
  PageItem list;
  auto box = std::make_unique<PageItem>();
  ItemDescriptor& descriptor = box->Own(std::make_unique<ItemDescriptor>());
  descriptor.itemClass = ItemClass::EngineControl;
  descriptor.subKind = SubKind::HookText;
  descriptor.control = &timing;
  descriptor.payload = std::make_unique<ElementPayload>();
  descriptor.payload->extra = HookTextPayload{.control = &timing};
  descriptor.refreshPeriod = descriptor.refreshCountdown = kLivePeriod;
  box->plainView = new toolkit::CView(panel);
  PageItem& node = *box;
  PageItemAppendChild(list, std::move(box));

  const auto refreshes = [&] {
    bool changed = false;
    for (int second = 0; second < kLivePeriod; ++second) changed = PeriodicRefresh(list) || changed;
    const bool labelled = node.pendingUpdate == PendingUpdate::Label;
    node.pendingUpdate = PendingUpdate::None;
    EXPECT_EQ(changed, labelled);
    return labelled;
  };
  ASSERT_TRUE(refreshes());

  struct Blocker {
    const char* what;
    void (*set)(toolkit::CView& panel, bool on);
  };
  const Blocker blockers[] = {
      {"a page slides", [](toolkit::CView&, bool on) { SetPageTransitionIdle(!on); }},
      {"a written value is shown", [](toolkit::CView&, bool on) { Gui().valueCommitInProgress = on; }},
      {"its panel is hidden", [](toolkit::CView& view, bool on) { view.SetVisible(!on); }},
  };
  for (const Blocker& blocker : blockers) {
    blocker.set(*panel, true);
    EXPECT_FALSE(refreshes()) << blocker.what;
    blocker.set(*panel, false);
    EXPECT_TRUE(refreshes()) << "after " << blocker.what;
  }
}

}  // namespace
}  // namespace vorn::pages
