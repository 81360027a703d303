// The dial scale: its ticks and numbers over the arc, and the needles and label that follow the
// value.
#include "pages/widgets/controls/scale_control.h"

#include <gtest/gtest.h>

#include "tests/pages/control_fixture.h"

namespace vorn::pages {
namespace {

struct Arc {
  int32_t ticks = 0;
  int32_t major = 0;
  std::vector<int32_t> numbers;
  bool lastMajorUnnumbered = false;
};

Arc Walk(float start, float end) {
  Arc arc;
  ForEachDialTick(start, end, [&](const DialTick& tick) {
    ++arc.ticks;
    if (!tick.major) return;
    ++arc.major;
    if (tick.number) arc.numbers.push_back(*tick.number);
    arc.lastMajorUnnumbered = !tick.number.has_value();
  });
  return arc;
}

TEST(DialTicks, AThreeQuarterArcHasTenNumberedMajorTicksInStepsOfAHundred) {
  const Arc arc = Walk(45, 315);
  EXPECT_EQ(arc.ticks, 46);
  EXPECT_EQ(arc.major, 10);
  EXPECT_EQ(arc.numbers, (std::vector<int32_t>{0, 100, 200, 300, 400, 500, 600, 700, 800, 900}));
}

TEST(DialTicks, DegenerateAndFullArcs) {
  EXPECT_EQ(Walk(200, 100).ticks, 0);  // the end before the start
  const Arc point = Walk(90, 90);
  EXPECT_EQ(point.ticks, 1);
  EXPECT_EQ(point.major, 1);
  const Arc circle = Walk(0, 360);
  EXPECT_EQ(circle.ticks, 61);
  EXPECT_EQ(circle.major, 13);
  EXPECT_TRUE(circle.lastMajorUnnumbered);  // it would fall on the first
  EXPECT_EQ(circle.numbers.size(), 12u);
  // A wider arc draws one turn only.
  EXPECT_EQ(Walk(0, 100000).ticks, 61);
}

class ScaleControlTest : public control_test::ControlTest {
 protected:
  CScaleControl* Dial(uint32_t start, uint32_t end) {
    auto* dial = Make<CScaleControl>(100, 100, 200, 200);
    dial->ApplyAttributes(Attributes({{1, kScaleStartAngle, start}, {1, kScaleEndAngle, end}}));
    dial->SetValueType(ValueType::Unsigned16);
    return dial;
  }
};

TEST_F(ScaleControlTest, TheNeedlesTurnWithTheValueAndTheLabelShowsIt) {
  CScaleControl* dial = Dial(45, 315);
  dial->SetText(uint64_t{450});
  EXPECT_EQ(dial->FirstNeedle().Rotation(), 45 + 90 + 135);
  EXPECT_EQ(dial->SecondNeedle().Rotation(), 270);
  EXPECT_EQ(dial->ValueLabel().Text(), u"450");
  dial->SetText(uint64_t{900});
  EXPECT_EQ(dial->FirstNeedle().Rotation(), 405);
  // No value: the needles rest at the start and the label shows 0.
  dial->SetText(std::monostate{});
  EXPECT_EQ(dial->FirstNeedle().Rotation(), 135);
  EXPECT_EQ(dial->ValueLabel().Text(), u"0");
  // Only the lower 16 bits are the value; the angle truncates toward zero.
  dial->SetText(uint64_t{0x10001});
  EXPECT_EQ(dial->FirstNeedle().Rotation(), 135);
}

TEST_F(ScaleControlTest, TheNeedlesTurnAboutAFixedPointAndTheLabelSitsRightOfCentre) {
  CScaleControl* dial = Dial(45, 315);
  EXPECT_EQ(dial->FirstNeedle().Width(), 200);
  EXPECT_EQ(dial->FirstNeedle().PivotX(), CScaleControl::kNeedlePivot);
  EXPECT_EQ(dial->SecondNeedle().PivotY(), CScaleControl::kNeedlePivot);
  EXPECT_EQ(dial->ValueLabel().View()->X(), 114);
  EXPECT_EQ(dial->ValueLabel().View()->Y(), 114);
}

TEST_F(ScaleControlTest, ASignedValueTakesTheDisplayModeOfItsRange) {
  CScaleControl* dial = Dial(0, 270);
  dial->SetValueType(ValueType::Signed16);
  dial->SetValue(NumberRange{.kind = ValueKind::Signed16, .maximum = 900, .mode = DisplayMode::Hexadecimal});
  dial->SetText(uint64_t{255});
  EXPECT_EQ(dial->ValueLabel().Text(), u"FF");
}

TEST_F(ScaleControlTest, ItPaintsItsScaleWithoutABox) {
  CScaleControl* dial = Dial(0, 270);
  dial->SetText(uint64_t{100});
  toolkit::CWindowManager::Instance().Render();
  toolkit::CWindowManager::Instance().CompositeAndFlush();
  // The last tick, a major one, stands upright at the centre column from a tenth of the height
  // down; nothing is drawn in the corner where a box would be.
  int32_t orange = 0;
  for (uint32_t y = 100 + 20; y < 100 + 28; ++y) orange += machine.Screen().Pixel(200, y).red > 0x80 ? 1 : 0;
  EXPECT_GE(orange, 6);
  EXPECT_EQ(machine.Screen().Pixel(102, 102).red, machine.Screen().Pixel(5, 5).red);
}

}  // namespace
}  // namespace vorn::pages
