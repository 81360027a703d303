// Node data that needs no form: refresh countdowns of live questions.
#include <gtest/gtest.h>

#include "pages/tree/node_data.h"

namespace vorn::pages {
namespace {

// A date question; its refresh byte would hold the interval times 5.
engine::ControlRecord RefreshingDate() {
  engine::ControlRecord control{};
  control.type = uint16_t(engine::EngineControlType::Date);
  control.flags = engine::control_flag::kValid | (5u << engine::control_flag::kRefreshCountShift);
  return control;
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
  EXPECT_FALSE(PeriodicRefresh(node));
}

}  // namespace
}  // namespace vorn::pages
