// Values to texts and typed texts back to values.
#include <gtest/gtest.h>

#include <climits>

#include "pages/format/value_formatter.h"

namespace vorn::pages {
namespace {

constexpr auto kSigned = DisplayMode::SignedDecimal;
constexpr auto kUnsigned = DisplayMode::UnsignedDecimal;
constexpr auto kHex = DisplayMode::Hexadecimal;

TEST(ValueFormatter, NumbersByTypeAndMode) {
  const CValueFormatter f;
  struct Case {
    uint64_t bits;
    ValueType type;
    DisplayMode mode;
    const char16_t* text;
  } cases[] = {
      {0, ValueType::Unsigned32, kSigned, u"0"},
      {uint64_t(-7), ValueType::Signed64, kSigned, u"-7"},
      {uint64_t(INT64_MIN), ValueType::Signed64, kSigned, u"-9223372036854775808"},
      {UINT64_MAX, ValueType::Unsigned64, kUnsigned, u"18446744073709551615"},
      {UINT64_MAX, ValueType::Unsigned64, kHex, u"FFFFFFFFFFFFFFFF"},
      {UINT64_MAX, ValueType::Unsigned64, kSigned, u"-1"},
      {0xFF, ValueType::Signed8, kSigned, u"-1"},
      {0xFF, ValueType::Unsigned8, kSigned, u"255"},
      {0x1FF, ValueType::Unsigned8, kUnsigned, u"255"},  // only the type's bytes count
      {6699, ValueType::Unsigned16, kHex, u"1A2B"},
      {0x8000, ValueType::Signed16, kSigned, u"-32768"},
      {0xFFFFFFFF, ValueType::Signed32, kUnsigned, u"18446744073709551615"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(f.ValueToText(NodeValue{c.bits}, c.type, c.mode), std::u16string(c.text)) << c.bits;
  }
  EXPECT_EQ(f.NumericToText(1, ValueType::Text, kSigned), std::nullopt);
}

TEST(ValueFormatter, TextsDatesTimesAndCheckBoxes) {
  const CValueFormatter f;
  efi::Time t{};
  t.year = 2024, t.month = 3, t.day = 15, t.hour = 7, t.minute = 5, t.second = 9;
  EXPECT_EQ(f.ValueToText(NodeValue{t}, ValueType::Date, kSigned), u"03/15/2024");
  EXPECT_EQ(f.ValueToText(NodeValue{t}, ValueType::Time, kSigned), u"07:05:09");
  EXPECT_EQ(f.ValueToText(NodeValue{t}, ValueType::HoursMinutes, kSigned), u"07:05");
  t.year = 12345;
  EXPECT_EQ(f.DateToText(t), u"03/15/1234") << "cut at the template's length";
  EXPECT_EQ(f.ValueToText(NodeValue{uint64_t(2)}, ValueType::CheckBox, kSigned), u"1");
  EXPECT_EQ(f.ValueToText(NodeValue{uint64_t(0)}, ValueType::CheckBox, kSigned), u"0");
  EXPECT_EQ(f.ValueToText(NodeValue{std::u16string(u"abc")}, ValueType::Password, kSigned), u"abc");
  EXPECT_EQ(f.ValueToText(NodeValue{uint64_t(1)}, ValueType::None, kSigned), std::nullopt);
  EXPECT_EQ(f.ValueToText(NodeValue{}, ValueType::Date, kSigned), std::nullopt) << "no date to show";
}

TEST(ValueFormatter, TextLengths) {
  const CValueFormatter f;
  EXPECT_EQ(f.ValueTextLength(uint64_t(-120), kSigned, ValueType::Signed64), 4);
  EXPECT_EQ(f.ValueTextLength(0x88, kSigned, ValueType::Signed8), 4) << "-120 as a byte";
  EXPECT_EQ(f.ValueTextLength(255, kHex, ValueType::Unsigned8), 2);
  EXPECT_EQ(f.ValueTextLength(UINT64_MAX, kUnsigned, ValueType::Unsigned64), 20);
  for (const DisplayMode mode : {kSigned, kUnsigned, kHex})
    EXPECT_EQ(f.ValueTextLength(0, mode, ValueType::Unsigned8), 0);
}

TEST(ValueFormatter, TypedTextsToValues) {
  const CValueFormatter f;
  struct Case {
    const char16_t* text;
    DisplayMode mode;
    std::optional<uint64_t> value;
  } cases[] = {
      {u"ff", kHex, 255},
      {u"FF", kHex, 255},
      {u"", kHex, 0},
      {u"0x10", kHex, std::nullopt},
      {u"-1", kHex, std::nullopt},
      {u" 1", kHex, std::nullopt},
      {u"FFFFFFFFFFFFFFFF", kHex, UINT64_MAX},
      {u"10000000000000000", kHex, std::nullopt},  // more than 64 bits
      {u"  -42abc", kSigned, uint64_t(-42)},
      {u"abc", kSigned, 0},
      {u"+17", kUnsigned, 17},
      {u"99999999999999999999999", kSigned, UINT64_MAX},
      {u"-9223372036854775808", kSigned, uint64_t(INT64_MIN)},
  };
  for (const Case& c : cases) {
    const std::optional<NodeValue> value = f.TextToValue(c.text, ValueType::Unsigned64, c.mode);
    if (!c.value) {
      EXPECT_FALSE(value.has_value()) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
      continue;
    }
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(std::get<uint64_t>(*value), *c.value);
  }
  EXPECT_EQ(std::get<std::u16string>(*f.TextToValue(u"pw", ValueType::Password, kSigned)), u"pw");
  for (const ValueType none : {ValueType::FieldText, ValueType::HoursMinutes, ValueType::Date, ValueType::CheckBox}) {
    EXPECT_FALSE(f.TextToValue(u"1", none, kSigned).has_value());
  }
}

TEST(ValueFormatter, RoundTripsThroughText) {
  const CValueFormatter f;
  for (const uint64_t bits : {uint64_t(0), uint64_t(1), uint64_t(INT64_MIN), uint64_t(INT64_MAX), UINT64_MAX}) {
    for (const DisplayMode mode : {kSigned, kUnsigned, kHex}) {
      const auto text = f.NumericToText(bits, ValueType::Unsigned64, mode);
      ASSERT_TRUE(text.has_value());
      const auto back = f.TextToValue(*text, ValueType::Unsigned64, mode);
      ASSERT_TRUE(back.has_value());
      EXPECT_EQ(std::get<uint64_t>(*back), bits);
    }
  }
}

}  // namespace
}  // namespace vorn::pages
