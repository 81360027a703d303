// Colour prefixes and markers in option texts, which come from other drivers' strings.
#include "pages/widgets/controls/option_text.h"

#include <gtest/gtest.h>

namespace vorn::pages {
namespace {

TEST(ColourPrefix, ReadsLengthColoursAndShownText) {
  const auto prefix = ParseColourPrefix(u"[:C 05 FF00FF00 FF123ABC Hello world");
  ASSERT_TRUE(prefix);
  EXPECT_EQ(prefix->textColour, 0xFF00FF00u);
  EXPECT_EQ(prefix->backgroundColour, 0xFF123ABCu);
  EXPECT_EQ(prefix->shown, u"Hello");
}

TEST(ColourPrefix, LowerCaseAndOtherCharactersCountAsZero) {
  const auto prefix = ParseColourPrefix(u"[:C 02 ffG0FF00 00000001 Hi");
  ASSERT_TRUE(prefix);
  EXPECT_EQ(prefix->textColour, 0x0000FF00u);
  EXPECT_EQ(prefix->backgroundColour, 1u);
}

TEST(ColourPrefix, ShortTextsAreNoPrefixAndLengthsStopAtTheEnd) {
  // Each of these once read past the end of the text.
  for (std::u16string_view text : {u"[:C", u"[:C 05 FF00FF00", u"[:C 05 FF00FF00 FF123AB"}) {
    EXPECT_FALSE(ParseColourPrefix(text)) << std::u16string(text).size();
  }
  const auto longer = ParseColourPrefix(u"[:C FF FF00FF00 FF123ABC abc");
  ASSERT_TRUE(longer);
  EXPECT_EQ(longer->shown, u"abc");
  const auto empty = ParseColourPrefix(u"[:C 00 FF00FF00 FF123ABC ");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->shown.empty());
  EXPECT_FALSE(ParseColourPrefix(u"[:D 05 FF00FF00 FF123ABC Hello"));
}

TEST(OptionMarker, FieldsAndDisplays) {
  struct Case {
    std::u16string_view text;
    bool marker;
    uint32_t colour;
    std::u16string_view shown;
  } cases[] = {
      {u"[:M 04 R    ]Warn and more", true, kMarkerRed, u"Warn"},
      {u"[:M 03 B    ]Yes", true, kMarkerWhite, u"Yes"},
      {u"[:M 03 x    ]Yes", true, kMarkerWhite, u"Yes"},
      {u"[:N 03 R    ]Yes", false, kMarkerRed, u"Yes"},
      {u"[:M 20 R    ]Short", true, kMarkerRed, u"Short"},  // the length stops at the text's end
      {u"[:M 04 R    ", false, 0, u""},                     // too short: no marker
      {u"[;M 04 R    ]Warn", false, 0, u""},
      {u"[:M 04 R    )Warn", false, 0, u""},
  };
  for (const auto& c : cases) {
    const auto marker = ParseOptionMarker(c.text);
    EXPECT_EQ(marker.markerDisplay, c.marker) << std::u16string(c.text).size();
    EXPECT_EQ(marker.colour, c.colour);
    EXPECT_EQ(marker.text, c.shown);
  }
}

TEST(OptionMarker, ALongMarkerTextIsCutAt128) {
  std::u16string text = u"[:M FF R    ]";
  text.append(300, u'x');
  EXPECT_EQ(ParseOptionMarker(text).text.size(), kMarkerTextLimit);
}

TEST(OptionMarker, OnlyTheThirdOfThreeOptionsIsAMarker) {
  const OptionItem marker{.text = u"[:M 02 R    ]On", .hasText = true};
  const OptionItem plain{.text = u"Plain", .hasText = true};
  EXPECT_TRUE(HasMarkerOption(OptionsRecord{.items = {plain, plain, marker}}));
  EXPECT_FALSE(HasMarkerOption(OptionsRecord{.items = {plain, marker}}));
  EXPECT_FALSE(HasMarkerOption(OptionsRecord{.items = {plain, plain, plain, marker}}));
  EXPECT_FALSE(HasMarkerOption(OptionsRecord{.items = {plain, plain, plain}}));
}

}  // namespace
}  // namespace vorn::pages
