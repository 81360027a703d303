// Text layout: breaking at words and characters (and between Chinese and Japanese characters), the lines Draw records
// (those that fit above the rectangle's bottom, the empty last line, the bound of 50), caret positions and colour
// escapes.
#include "toolkit/text/text_layout.h"

#include <gtest/gtest.h>

#include <string>

#include "graphics/bitmap.h"
#include "graphics/canvas.h"
#include "tests/firmware/machine.h"
#include "tests/graphics/raster_fixtures.h"

namespace vorn::toolkit {
namespace {

class TextLayoutTest : public ::testing::Test {
 protected:
  TextLayoutTest() {
    // The paint only borrows the typeface. font_ is declared before paint_, so it is loaded by the
    // time this body runs and destroyed after the paint.
    paint_.typeface = font_.typeface.get();
    paint_.textSize = 18;
    paint_.antiAlias = true;
  }

  // The rectangle is given by its edges, so its bottom is top + height. With text size 18,
  // multiplier 1 and 4 added, lines come out 22 pixels apart;
  // DrawKeepsEveryLineThatFitsAboveTheBottom counts on that number.
  CTextLayout Layout(std::u16string_view text, float width, float top = 0, float height = 400) {
    CTextLayout layout;
    layout.lineSpacingMul = 1;
    layout.lineSpacingAdd = 4;
    layout.rect = {0, top, width, top + height};
    layout.SetText(text, paint_);
    return layout;
  }

  testfw::Machine machine_{testfw::Machine::Options{.withHii = false, .withGraphics = false}};
  gfx::testing::LoadedFont font_ = gfx::testing::LoadFont(gfx::testing::kLatinFont);
  gfx::Paint paint_;
};

TEST_F(TextLayoutTest, WordsBreakBeforeTheWordThatDoesNotFit) {
  CTextLayout layout = Layout(u"one two", 1000);
  // The width of "one t" lets five characters in but not the whole second word. WordFit therefore
  // goes back to 4, which counts the space after "one", while CharFit keeps all 5.
  const float fiveUnits = float(layout.MeasureWidth(0, 5));
  EXPECT_EQ(layout.WordFit(0, 7, fiveUnits), 4u) << "the line ends before the second word";
  EXPECT_EQ(layout.WordFit(0, 7, 1000), 7u);
  EXPECT_EQ(layout.CharFit(0, 7, fiveUnits), 5u);

  CTextLayout word = Layout(u"unbreakable", 1000);
  const float three = float(word.MeasureWidth(0, 3));
  EXPECT_EQ(word.WordFit(0, 11, three), 3u) << "a word longer than the line breaks inside it";
  // The minimum of one matters to a caller that advances by the result: with 0 it would stay at
  // the same place forever.
  EXPECT_EQ(word.WordFit(0, 11, 0), 1u) << "but takes at least one character";

  CTextLayout lines = Layout(u"a\nb", 1000);
  EXPECT_EQ(lines.WordFit(0, 3, 1000), 2u) << "a newline ends the line and belongs to it";
  EXPECT_EQ(lines.CountLines(), 2u);
  // Empty text still has one line, where a caret can stand, but a rectangle without width has
  // none, whatever the text.
  EXPECT_EQ(Layout(u"", 100).CountLines(), 1u);
  EXPECT_EQ(Layout(u"text", 0).CountLines(), 0u);
}

TEST_F(TextLayoutTest, ChineseAndJapaneseBreakBetweenCharactersAndKeepLatinWordsWhole) {
  gfx::testing::LoadedFont cjk = gfx::testing::LoadFont(gfx::testing::kCjkFont);
  paint_.typeface = cjk.typeface.get();
  struct Case {
    std::u16string_view text;
    size_t fits;      // units that fit in the width
    size_t expected;  // units of the first line
    const char* why;
  };
  // In the third case the four units that fit are two ideographs and "Se"; the break moves back
  // before "Setup", which leaves 2. In the fourth, a break after 2 units would put the full stop
  // at the start of the next line, so one ideograph moves down with it and 1 is left.
  const Case cases[] = {
      {u"Boot \u8BBE\u7F6E\u4FDD\u5B58\u5E76\u9000\u51FA", 8, 8, "ideographs after a word fill the line"},
      {u"\u8BBE\u7F6E\u4FDD\u5B58\u5E76\u9000\u51FA", 3, 3, "between any two ideographs"},
      {u"\u8BBE\u7F6ESetup", 4, 2, "a Latin word after ideographs stays whole"},
      {u"\u4FDD\u5B58\u3002\u9000\u51FA", 2, 1, "no line begins with a full stop"},
      {u"\u8BBE\u7F6E\u300C\u4FDD\u5B58\u300D", 3, 2, "no line ends with an opening bracket"},
      {u"\u8A2D\u5B9A\u30FC\u30C9", 2, 1, "no line begins with the prolonged sound mark"},
      {u"\uC124\uC815 \uC800\uC7A5", 4, 3, "Korean breaks at its spaces"},
  };
  for (const Case& c : cases) {
    CTextLayout layout = Layout(c.text, 1000);
    // The half pixel keeps an exact fit from being lost to rounding and is too narrow to let in
    // another glyph.
    const float width = float(layout.MeasureWidth(0, c.fits)) + 0.5f;
    EXPECT_EQ(layout.WordFit(0, c.text.size(), width), c.expected) << c.why;
  }
}

TEST_F(TextLayoutTest, SurrogatePairsAreOneCodePoint) {
  // U+1D11E as a pair measures as the one glyph, not as two missing halves.
  CTextLayout pair = Layout(u"\U0001D11E", 100);
  CTextLayout halves = Layout(u"\xD834", 100);
  // The range asks for one unit and the width of 1 is too small for the glyph, yet 2 comes back:
  // the minimum is a whole code point, so the result can be larger than the range asked for.
  EXPECT_EQ(pair.CharFit(0, 1, 1), 2u) << "a high surrogate takes the unit after it along";
  EXPECT_EQ(pair.MeasureWidth(0, 2), pair.MeasureWidth(0, 1));
  EXPECT_EQ(halves.CharFit(0, 1, 1), 1u) << "a lone high surrogate at the end stands alone";
}

TEST_F(TextLayoutTest, DrawKeepsEveryLineThatFitsAboveTheBottom) {
  auto bitmap = gfx::Bitmap::Create(300, 400);
  ASSERT_TRUE(bitmap);
  gfx::Canvas canvas(*bitmap);
  // Two lines of 22 pixels in a 50-pixel rectangle far down: both fit above its bottom.
  CTextLayout two = Layout(u"first\nsecond", 300, 300, 50);
  // The rectangle spans 300 to 350 and two lines need 44 pixels, so the second ends at about 344.
  // LastLine is an index, not a count: 1 means two lines.
  two.Draw(canvas, paint_);
  EXPECT_EQ(two.LastLine(), 1);
  EXPECT_EQ(two.LineAt(1).start, 6u);
  EXPECT_EQ(two.LineAt(0).end, 5u) << "the newline is not part of the line's text";
  EXPECT_EQ(two.LineAt(1).y - two.LineAt(0).y, 22);

  // A text that ends in a newline has an empty last line.
  CTextLayout trailing = Layout(u"one\n", 300);
  trailing.Draw(canvas, paint_);
  ASSERT_EQ(trailing.LastLine(), 1);
  EXPECT_EQ(trailing.LineAt(1).start, 4u);
  EXPECT_EQ(trailing.LineAt(1).end, 4u);

  // Sixty lines in a rectangle tall enough for all: 50 are recorded, the empty last one too
  // finds no record beyond them.
  std::u16string many;
  for (int i = 0; i < 60; ++i) many += u"x\n";
  // Sixty-one lines need 61 * 22 = 1342 pixels, so the height does not limit them and only
  // kMaxLines does. Each "x\n" takes two units, which puts the start of record 49 at 98.
  CTextLayout tall = Layout(many, 300, 0, 10'000);
  tall.Draw(canvas, paint_);
  EXPECT_EQ(tall.LastLine(), CTextLayout::kMaxLines - 1);
  EXPECT_EQ(tall.LineAt(49).start, 98u);
}

TEST_F(TextLayoutTest, CaretsFindTheNearerBoundary) {
  auto bitmap = gfx::Bitmap::Create(300, 100);
  ASSERT_TRUE(bitmap);
  gfx::Canvas canvas(*bitmap);
  // Narrow and wide letters make the boundaries uneven, so an index worked out from an average
  // width would fail here.
  CTextLayout layout = Layout(u"iiWW", 300);
  layout.Draw(canvas, paint_);
  const float one = float(layout.MeasureWidth(0, 1));
  const float two = float(layout.MeasureWidth(0, 2));
  const float three = float(layout.MeasureWidth(0, 3));
  EXPECT_EQ(layout.CaretIndexAtX(0, (two + three) / 2), 3u) << "a tie keeps the later boundary";
  EXPECT_EQ(layout.CaretIndexAtX(0, two + 1), 2u);
  EXPECT_EQ(layout.CaretIndexAtX(0, 0), 0u);
  EXPECT_EQ(layout.IndexAtX(IndexKind::kAtPosition, 0, one), 1u);
  EXPECT_EQ(layout.IndexAtX(IndexKind::kBeforePosition, 0, two + 1), 2u);
  EXPECT_EQ(layout.CaretIndexAtX(0, 10'000), 4u);
}

TEST_F(TextLayoutTest, ColourEscapesAreNotDrawnAndSwitchTheColour) {
  // The second escape is spelled out as a backslash followed by x1b, while the other two hold the
  // real control character. The last one has no parameters at all.
  CTextLayout layout = Layout(u"\x1b[0;31;40mH\\x1b[1;32mi\x1b[m!", 300);
  EXPECT_EQ(layout.Text(), u"Hi!") << "all three forms are left out";
  auto bitmap = gfx::Bitmap::Create(60, 40);
  ASSERT_TRUE(bitmap);
  gfx::Canvas canvas(*bitmap);
  // Black paint means that red can come only from the escape, and without antialiasing a covered
  // pixel has the exact colour the comparison below looks for.
  paint_.color = gfx::kBlack;
  paint_.antiAlias = false;
  layout.Draw(canvas, paint_);
  bool red = false;
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 60; ++x) red = red || bitmap->At(x, y) == AnsiColor(31);
  EXPECT_TRUE(red) << "the letter after 0;31;40 is drawn in 0xFFFF0037";
  EXPECT_EQ(AnsiColor(31), 0xFFFF0037u);
  EXPECT_EQ(AnsiColor(99), 0xFF000000u);
}

}  // namespace
}  // namespace vorn::toolkit
