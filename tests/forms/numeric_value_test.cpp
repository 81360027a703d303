/*
 * Checks how numeric questions are shown, range-checked, clamped, stepped and parsed. Values
 * travel as raw 64-bit patterns, and a spec's size and base decide how they are read, so most
 * cases use numbers whose signed and unsigned readings disagree. The functions keep no state
 * between calls, and each expectation stands alone. Where no value can be given, for a step out of
 * range or text that is no number, the result is an empty optional.
 */
#include "forms/values/numeric_value.h"

#include <gtest/gtest.h>

#include <string>

namespace vorn::engine {
namespace {

// Limits are given as bit patterns of the question's size: uint8_t(-10) is 0xF6, which a signed
// spec reads as -10 and an unsigned one as 246.
NumericSpec Spec(uint16_t size, NumericBase base, uint64_t minimum, uint64_t maximum, uint64_t step = 1) {
  return NumericSpec{.size = size, .base = base, .minimum = minimum, .maximum = maximum, .step = step};
}

TEST(NumericValue, BaseFromDisplayFlags) {
  EXPECT_EQ(NumericBaseFromFlags(0x20), NumericBase::Hex);
  EXPECT_EQ(NumericBaseFromFlags(0x10), NumericBase::Unsigned);
  // With both display bits set the result is Unsigned, not Hex. The 0x01 below has neither bit,
  // and that means Signed.
  EXPECT_EQ(NumericBaseFromFlags(0x30), NumericBase::Unsigned);
  EXPECT_EQ(NumericBaseFromFlags(0x01), NumericBase::Signed);
}

TEST(NumericValue, FormatsEverySizeWhole) {
  struct Case {
    NumericSpec spec;
    uint64_t value;
    std::u16string text;
  };
  // Covers the longest texts, such as 20 digits for the largest 64-bit number. Hex is lowercase
  // and not padded to the size. The specs with limits 0 and 0 still print -1, so formatting does
  // not depend on the range.
  const Case cases[] = {
      {Spec(1, NumericBase::Signed, 0x80, 0x7F), 0xFF, u"-1"},
      {Spec(1, NumericBase::Signed, 0x80, 0x7F), 0x80, u"-128"},  // all four characters
      {Spec(2, NumericBase::Signed, 0x8000, 0x7FFF), 0x8000, u"-32768"},
      {Spec(4, NumericBase::Signed, 0, 0), 0xFFFFFFFF, u"-1"},
      {Spec(8, NumericBase::Signed, 0, 0), ~uint64_t{0}, u"-1"},
      {Spec(8, NumericBase::Unsigned, 0, ~uint64_t{0}), ~uint64_t{0}, u"18446744073709551615"},
      {Spec(8, NumericBase::Hex, 0, ~uint64_t{0}), 0xFEDCBA9876543210, u"fedcba9876543210"},
      {Spec(2, NumericBase::Hex, 0, 0xFFFF), 0xAB, u"ab"},
  };
  for (const Case& c : cases) EXPECT_EQ(NumericFormat(c.spec, c.value), c.text);
}

TEST(NumericValue, SignedRangesCompareAsSignedNumbers) {
  // Read as unsigned, this range would run from 246 to 10 and hold nothing.
  const NumericSpec spec = Spec(1, NumericBase::Signed, uint8_t(-10), 10);
  EXPECT_TRUE(NumericInRange(spec, uint8_t(-5)));
  EXPECT_TRUE(NumericInRange(spec, uint8_t(-10)));
  EXPECT_FALSE(NumericInRange(spec, uint8_t(-11)));
  EXPECT_FALSE(NumericInRange(spec, 11));
  // A signed -5 is inside; clamped as unsigned it would become the maximum.
  EXPECT_EQ(NumericClamp(spec, uint8_t(-5)), uint8_t(-5));
  EXPECT_EQ(NumericClamp(spec, uint8_t(-100)), uint8_t(-10));
  EXPECT_EQ(NumericClamp(spec, 100), 10u);
  const NumericSpec unsignedSpec = Spec(1, NumericBase::Unsigned, 5, 10);
  EXPECT_EQ(NumericClamp(unsignedSpec, 0xFF), 10u);
  EXPECT_EQ(NumericClamp(unsignedSpec, 1), 5u);
}

TEST(NumericValue, StepsStopAtTheRangeAndNeverWrap) {
  const NumericSpec spec = Spec(1, NumericBase::Unsigned, 0, 10, 3);
  EXPECT_EQ(NumericStep(spec, 6, true), 9u);
  EXPECT_EQ(NumericStep(spec, 9, true), std::nullopt);   // would pass the maximum
  EXPECT_EQ(NumericStep(spec, 2, false), std::nullopt);  // would wrap below 0
  // One below the largest 64-bit value plus 2 wraps to 0, which lies inside the range; comparing
  // only the sum with the maximum would accept it.
  EXPECT_EQ(NumericStep(Spec(8, NumericBase::Unsigned, 0, ~uint64_t{0}, 2), ~uint64_t{0} - 1, true), std::nullopt);
  // A step of 0 moves nowhere and gives no value, although 1 is in range.
  EXPECT_EQ(NumericStep(Spec(1, NumericBase::Unsigned, 0, 10, 0), 1, true), std::nullopt);

  const NumericSpec signedSpec = Spec(1, NumericBase::Signed, uint8_t(-10), 10, 5);
  EXPECT_EQ(NumericStep(signedSpec, 0, false), uint8_t(-5));
  EXPECT_EQ(NumericStep(signedSpec, uint8_t(-5), false), uint8_t(-10));
  EXPECT_EQ(NumericStep(signedSpec, uint8_t(-10), false), std::nullopt);
  // In one byte this is 0xFB + 5 = 0x100, and the expected result is a plain 0 without the carry.
  EXPECT_EQ(NumericStep(signedSpec, uint8_t(-5), true), 0u);
}

TEST(NumericValue, ParsingAndDigits) {
  const NumericSpec hex = Spec(2, NumericBase::Hex, 0, 0xFFFF);
  EXPECT_EQ(NumericParse(hex, u"aF"), 0xAFu);
  EXPECT_EQ(NumericParse(hex, u""), std::nullopt);
  const NumericSpec signedSpec = Spec(1, NumericBase::Signed, uint8_t(-10), 10);
  EXPECT_EQ(NumericParse(signedSpec, u"-"), std::nullopt);
  // The parsed value is a bit pattern, so it is sign-extended from one byte before it is compared
  // with -7.
  EXPECT_EQ(NumericSignExtend(*NumericParse(signedSpec, u"-7"), 1), -7);
  EXPECT_TRUE(NumericAcceptsDigit(NumericBase::Hex, u'f'));
  EXPECT_TRUE(NumericAcceptsDigit(NumericBase::Hex, u'F'));
  EXPECT_FALSE(NumericAcceptsDigit(NumericBase::Unsigned, u'a'));
  EXPECT_TRUE(NumericAcceptsDigit(NumericBase::Signed, u'9'));
}

}  // namespace
}  // namespace vorn::engine
