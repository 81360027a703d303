// The range test, steps and step alignment of typed numbers, in full width and with signs.
#include "pages/widgets/controls/number_entry.h"

#include <gtest/gtest.h>

#include <limits>

namespace vorn::pages {
namespace {

constexpr uint64_t Bits(int64_t value) { return static_cast<uint64_t>(value); }

NumberRange Unsigned(uint64_t minimum, uint64_t maximum, uint64_t step) {
  return NumberRange{.kind = ValueKind::Unsigned64, .minimum = minimum, .maximum = maximum, .step = step};
}
NumberRange Signed(int64_t minimum, int64_t maximum, uint64_t step) {
  return NumberRange{.kind = ValueKind::Signed8,
                     .minimum = Bits(minimum),
                     .maximum = Bits(maximum),
                     .step = step,
                     .mode = DisplayMode::SignedDecimal};
}

TEST(NumberEntry, RangeTestComparesSignedTypesSigned) {
  const auto signedRange = Signed(-128, 127, 1);
  for (int64_t v : {-128, -1, 0, 127}) EXPECT_TRUE(IsValueInRange(signedRange, Bits(v), ValueType::Signed8)) << v;
  for (int64_t v : {-129, 128}) EXPECT_FALSE(IsValueInRange(signedRange, Bits(v), ValueType::Signed8)) << v;
  const auto byte = Unsigned(0, 255, 1);
  EXPECT_TRUE(IsValueInRange(byte, 255, ValueType::Unsigned8));
  // 300 is not 44: the value is compared in full, never cut to the type's width.
  EXPECT_FALSE(IsValueInRange(byte, 300, ValueType::Unsigned8));
  EXPECT_FALSE(IsValueInRange(byte, 5, ValueType::Text));
}

TEST(NumberEntry, StepsStayInsideTheRangeWithoutWrapping) {
  constexpr uint64_t kTop = std::numeric_limits<uint64_t>::max();
  struct Case {
    NumberRange range;
    ValueType type;
    uint64_t value;
    StepDirection direction;
    uint64_t expected;
  } cases[] = {
      {Unsigned(0, 255, 1), ValueType::Unsigned8, 255, StepDirection::Up, 255},
      {Unsigned(0, 255, 1), ValueType::Unsigned8, 0, StepDirection::Down, 0},
      {Unsigned(0, 255, 1), ValueType::Unsigned8, 7, StepDirection::Up, 8},
      {Unsigned(0, 100, 30), ValueType::Unsigned8, 90, StepDirection::Up, 90},
      {Unsigned(0, kTop, 10), ValueType::Unsigned64, kTop - 5, StepDirection::Up, kTop - 5},
      {Unsigned(5, kTop, 10), ValueType::Unsigned64, 9, StepDirection::Down, 9},
      {Signed(-128, 127, 1), ValueType::Signed8, Bits(-128), StepDirection::Down, Bits(-128)},
      {Signed(-128, 127, 1), ValueType::Signed8, Bits(127), StepDirection::Up, Bits(127)},
      {Signed(-128, 127, 10), ValueType::Signed8, Bits(-5), StepDirection::Up, Bits(5)},
      {Signed(-128, 127, 10), ValueType::Signed8, Bits(5), StepDirection::Down, Bits(-5)},
      {Signed(-128, 127, 1000), ValueType::Signed8, Bits(0), StepDirection::Up, Bits(0)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StepNumericValue(c.range, c.value, c.type, c.direction), c.expected)
        << static_cast<int64_t>(c.value) << (c.direction == StepDirection::Up ? " up" : " down");
  }
}

TEST(NumberEntry, AlignmentRoundsDownToTheNearestStepFromTheMinimum) {
  EXPECT_EQ(AlignToStep(Unsigned(0, 100, 5), 17, ValueType::Unsigned8), 15u);
  EXPECT_EQ(AlignToStep(Unsigned(0, 100, 5), 15, ValueType::Unsigned8), std::nullopt);
  EXPECT_EQ(AlignToStep(Unsigned(3, 100, 5), 17, ValueType::Unsigned8), 13u);
  EXPECT_EQ(AlignToStep(Unsigned(0, 100, 0), 17, ValueType::Unsigned8), std::nullopt);
  EXPECT_EQ(AlignToStep(Signed(-128, 127, 10), Bits(-5), ValueType::Signed8), Bits(-8));
}

TEST(NumberEntry, DecimalDigits) {
  EXPECT_EQ(DecimalDigits(0), 0);
  EXPECT_EQ(DecimalDigits(9), 1);
  EXPECT_EQ(DecimalDigits(255), 3);
  EXPECT_EQ(DecimalDigits(std::numeric_limits<uint64_t>::max()), 20);
}

}  // namespace
}  // namespace vorn::pages
