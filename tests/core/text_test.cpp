#include "core/util/text.h"

#include <gtest/gtest.h>

#include "core/util/config_hex.h"

namespace vorn::engine {
namespace {

TEST(Text, NumbersFromText) {
  struct Case {
    std::u16string_view text;
    unsigned base;
    uint64_t value;
  };
  const Case cases[] = {
      {u"1234x", 10, 1234},
      {u"-12", kSignedDecimal, uint64_t(-12)},
      {u"77", kSignedDecimal, 77},
      {u"1g", 16, 1},
      {u"aBcD", 16, 0xABCD},
      {u"12", 8, 0},
      {u"", 10, 0},
      {u"-", kSignedDecimal, 0},
      {u"x12", 16, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TextToNumber(c.text, c.base), c.value) << std::string(c.text.begin(), c.text.end());
}

TEST(Text, CompareFindAndTwoDigits) {
  EXPECT_EQ(WideStrCompareN(u"abcX", u"abcY", 3), 0);
  EXPECT_LT(WideStrCompareN(u"abcX", u"abcY", 4), 0);
  EXPECT_EQ(WideStrCompareN(u"ab", u"abc", 3), -int(u'c'));
  EXPECT_EQ(WideStrFind(u"Boot0001", u"0001"), 4u);
  EXPECT_FALSE(WideStrFind(u"Boot", u"Driver"));
  EXPECT_EQ(FormatTwoDigits(7), u"07");
  EXPECT_EQ(FormatTwoDigits(12), u"12");
  EXPECT_EQ(FormatTwoDigits(0), u"00");
}

TEST(Text, ColorEscapesAreStrippedOrExtracted) {
  EXPECT_EQ(StripColorEscapes(u"\x1b[1;31mRed\x1b[0m text"), u"Red text");
  EXPECT_EQ(StripColorEscapes(u"a\\x1b[32mb"), u"ab");
  EXPECT_EQ(StripColorEscapes(u"keep \x1b[31"), u"keep ");   // open at the end: dropped to the end
  EXPECT_EQ(StripColorEscapes(u"\x1bplain"), u"\x1bplain");  // ESC without '[' is no escape

  EXPECT_EQ(ColorEscapeExtract(u"x\x1b[1mA\x1b[31mB"), u"\x1b[1m\x1b[31m");
  // The output holds 11 characters: a sequence that would overflow it is left out.
  EXPECT_EQ(ColorEscapeExtract(u"\x1b[1;31;44m\x1b[5m"), u"\x1b[1;31;44m");
  EXPECT_EQ(ColorEscapeExtract(u"\x1b[1;31;44;5;7m"), u"");
  EXPECT_EQ(ColorEscapeExtract(u"\x1b[31"), u"");
}

TEST(ConfigHex, NumbersTextAndBuffers) {
  uint8_t out[2] = {0xFF, 0xFF};
  auto span = HexTextToNumberBytes(u"ABC&", out);
  ASSERT_TRUE(span);
  EXPECT_EQ(span->digits, 3u);
  EXPECT_EQ(span->bytes, 2u);
  EXPECT_EQ(out[0], 0xBC);
  EXPECT_EQ(out[1], 0x0A);
  uint8_t one[1];
  EXPECT_EQ(HexTextToNumberBytes(u"ABC", one).status(), status::kBufferTooSmall);
  EXPECT_EQ(MeasureHex(u"ABC").bytes, 2u);
  EXPECT_EQ(MeasureHex(u"&").bytes, 0u);

  const uint8_t value[] = {0x34, 0x12};
  EXPECT_EQ(ConfigValueToHex(value), u"1234");
  const uint8_t text[] = {'O', 0, 'K', 0, 0, 0, 'x', 0, 0, 0};  // longer than 8 bytes: a string
  EXPECT_EQ(ConfigValueToHex(text), u"004F004B");
  size_t digits = 0;
  EXPECT_EQ(ConfigHexToString(u"004F004B&", &digits), u"OK");
  EXPECT_EQ(digits, 8u);

  EXPECT_EQ(ConfigNameToHex(u"Setup"), u"00530065007400750070");
  EXPECT_EQ(HexToNameChars(u"00530065007400750070", 64), u"Setup");
  EXPECT_EQ(HexToNameChars(u"00530065007400750070", 3), u"Se");
  EXPECT_EQ(HexToNameChars(u"0053006G", 64), u"S");

  const uint8_t bytes[] = {0xAB, 0x01};
  EXPECT_EQ(ConfigBufferToHex(bytes), u"ab01");
  EXPECT_EQ(HexToBytes(u"ab01"), (std::vector<uint8_t>{0xAB, 0x01}));
  EXPECT_EQ(HexToBytes(u"ab0"), (std::vector<uint8_t>{0xAB, 0x00}));
}

TEST(ConfigHex, StripValuesTurnsAConfigurationIntoARequest) {
  std::u16string config = u"GUID=00&NAME=00&PATH=00&OFFSET=0&WIDTH=4&VALUE=12345678";
  StripConfigValues(config);
  EXPECT_EQ(config, u"GUID=00&NAME=00&PATH=00&OFFSET=0&WIDTH=4");
  config = u"&OFFSET=0&WIDTH=1&VALUE=01&OFFSET=4&WIDTH=2&VALUE=0203";
  StripConfigValues(config);
  EXPECT_EQ(config, u"&OFFSET=0&WIDTH=1&OFFSET=4&WIDTH=2");
}

}  // namespace
}  // namespace vorn::engine
