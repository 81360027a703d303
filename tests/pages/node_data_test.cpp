// Node data that needs no form: refresh countdowns of live questions.
#include <gtest/gtest.h>

#include "pages/tree/node_data.h"

namespace vorn::pages {
namespace {

// A question that refreshes every second: its refresh byte holds the interval times 5.
engine::ControlRecord RefreshingDate() {
  engine::ControlRecord control{};
  control.type = uint16_t(engine::EngineControlType::Date);
  control.flags = engine::control_flag::kValid | (5u << engine::control_flag::kRefreshCountShift);
  return control;
}

TEST(PeriodicRefresh, AOneSecondIntervalRefreshesEverySecond) {
  engine::ControlRecord control = RefreshingDate();
  PageItem row;
  PageItem* value = nullptr;
  {
    auto child = std::make_unique<PageItem>();
    value = child.get();
    PageItemAppendChild(row, std::move(child));
  }
  ItemDescriptor& descriptor = value->Own(std::make_unique<ItemDescriptor>());
  descriptor.itemClass = ItemClass::EngineControl;
  descriptor.subKind = SubKind::Value;
  descriptor.control = &control;
  NodeArmRefresh(descriptor);
  ASSERT_NE(descriptor.refreshCountdown, 0) << "a countdown of 0 would never run";
  for (int second = 0; second < 3; ++second) {
    value->pendingUpdate = PendingUpdate::None;
    EXPECT_TRUE(PageItemRefreshTick(row)) << second;
    EXPECT_EQ(value->pendingUpdate, PendingUpdate::Value);
    EXPECT_EQ(descriptor.refreshCountdown, 1);
  }
}

TEST(PeriodicRefresh, QuestionsWithoutAnIntervalAreLeftAlone) {
  engine::ControlRecord control = RefreshingDate();
  control.flags = engine::control_flag::kValid;
  PageItem node;
  ItemDescriptor& descriptor = node.Own(std::make_unique<ItemDescriptor>());
  descriptor.itemClass = ItemClass::EngineControl;
  descriptor.control = &control;
  NodeArmRefresh(descriptor);
  EXPECT_EQ(descriptor.refreshCountdown, 0);
  EXPECT_FALSE(PageItemRefreshTick(node));
}

}  // namespace
}  // namespace vorn::pages
