#include "core/screen/screen_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/hii/hii_protocols.h"
#include "core/screen/post_messages.h"
#include "core/screen/text_layout.h"
#include "tests/core/console_recorder.h"
#include "tests/firmware/console_devices.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/text_screen.h"

namespace vorn::engine {
namespace {

using testing::ConsoleRecorder;

constexpr uintptr_t kConsoleMode100x31 = 2;
constexpr uint8_t kWhiteOnBlue = efi::TextAttribute(efi::text_color::kWhite, efi::text_color::kBlue);
constexpr char16_t kIdeograph = u'\u4E2D';  // two columns wide

// A machine whose console shows 100 x 31 cells, and a fresh engine screen over it.
struct ScreenRig {
  ScreenRig() {
    efi::SimpleTextOutputProtocol* out = machine.System()->conOut;
    out->SetMode(out, kConsoleMode100x31);
    EngineScreen().columns = kScreenColumnsMax;
    EngineScreen().rows = kScreenRowsMax;
    EngineMessageArea() = {};
    EXPECT_TRUE(ScreenBufferAllocate());
  }
  ~ScreenRig() {
    ScreenBufferRelease();
    ResetHiiState();
  }

  // Draws the whole screen once, so that later flushes send only what changes.
  void Settle() {
    ScreenMarkAllDirty();
    ScreenFlush();
  }
  ScreenCells& Cells() { return *EngineScreen().active; }
  size_t Cell(uint32_t column, uint32_t row) { return EngineScreen().CellAt(column, row); }
  std::u16string ConsoleRow(size_t row) { return machine.Consoles().Out().Row(row); }

  testfw::Machine machine;
};

TEST(ScreenFlush, SendsOnlyTheChangedPartOfEachRun) {
  struct Case {
    const char* what;
    std::vector<uint32_t> changedColumns;  // in a 30-cell run of one attribute at the start of row 2
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"a change in the middle is sent alone", {15, 16}, {"cursor off", "at 0,2", "attr 1f", "at 15,2", "out 'xx'"}},
      {"a short unchanged head goes with the change",
       {2, 3},
       {"cursor off", "at 0,2", "attr 1f", "at 0,2", "out 'aaxx'"}},
      {"a change near the end takes the tail along",
       {25},
       {"cursor off", "at 0,2", "attr 1f", "at 25,2", "out 'xaaaa'"}},
      {"an unchanged row is not touched", {}, {}},
  };
  for (const Case& c : cases) {
    ScreenRig rig;
    ScreenWriteString(0, 2, std::u16string(30, u'a'), kWhiteOnBlue);
    rig.Settle();
    for (uint32_t column : c.changedColumns) rig.Cells().character[rig.Cell(column, 2)] = u'x';
    ConsoleRecorder console(rig.machine.System());
    ScreenMarkDirty(0, 4);
    ScreenFlush();
    EXPECT_EQ(console.calls, c.expected) << c.what;
    EXPECT_EQ(rig.ConsoleRow(2), std::u16string(rig.Cells().character + rig.Cell(0, 2), 30)) << c.what;
  }
}

TEST(ScreenFlush, ShortRunsGoWholeAndAttributesAndCursorMovesAreNotRepeated) {
  ScreenRig rig;
  rig.Settle();
  ScreenWriteString(3, 5, u"abcdef", kWhiteOnBlue);
  ScreenWriteString(9, 5, u"ghi", kWhiteOnBlue);
  ScreenWriteString(20, 5, u"jk", kPlainAttribute);
  ConsoleRecorder console(rig.machine.System());
  ScreenMarkDirty(5, 5);
  ScreenFlush();
  // The three blanks in front are a short run and go whole; the blue run follows on without a
  // cursor move; the long plain run behind it is cut after its last change.
  EXPECT_EQ(console.calls, (std::vector<std::string>{"cursor off", "at 0,5", "attr 07", "at 0,5", "out '   '",
                                                     "attr 1f", "out 'abcdefghi'", "attr 07", "out '        jk'"}));
  EXPECT_EQ(rig.ConsoleRow(5), u"   abcdefghi        jk");

  // A flush with nothing marked, and one without a console, send nothing.
  console.calls.clear();
  ScreenFlush();
  efi::SimpleTextOutputProtocol* out = rig.machine.System()->conOut;
  rig.machine.System()->conOut = nullptr;
  ScreenMarkDirty(0, 30);
  ScreenFlush();
  rig.machine.System()->conOut = out;
  EXPECT_TRUE(console.calls.empty());
  EXPECT_FALSE(EngineScreen().dirty.Clean()) << "the marks stay for a flush that has a console";
}

TEST(ScreenFlush, NeverWritesTheLastCellOfTheScreen) {
  ScreenRig rig;
  rig.Settle();
  rig.Cells().character[kScreenCells - 1] = u'z';
  ConsoleRecorder console(rig.machine.System());
  ScreenMarkAllDirty();
  ScreenFlush();
  EXPECT_TRUE(console.Outputs().empty());
}

TEST(ScreenFlush, FallsBackToOneCallACellWithoutMemoryAndKeepsTheMarks) {
  ScreenRig rig;
  rig.Settle();
  ScreenWriteString(0, 1, u"hi", kWhiteOnBlue);
  ConsoleRecorder console(rig.machine.System());
  ScreenMarkDirty(1, 1);
  rig.machine.FailAllocation(1);
  ScreenFlush();
  EXPECT_EQ(rig.ConsoleRow(1), u"hi");
  EXPECT_EQ(console.Outputs().size(), kScreenColumnsMax);
  EXPECT_FALSE(EngineScreen().dirty.Clean());
}

TEST(ScreenWriteString, AppliesColourEscapesAndSkipsGlyphMarkers) {
  struct Case {
    const char* what;
    std::u16string text;
    std::u16string shown;
    std::vector<uint8_t> attributes;
  };
  const std::u16string esc(1, kEscape);
  const Case cases[] = {
      {"bright grey on blue", esc + u"[1;37;44ma", u"a", {0x1F}},
      {"a reset returns to the writer's attribute", esc + u"[1;37;44ma" + esc + u"[mb", u"ab", {0x1F, 0x02}},
      {"one number is a background", esc + u"[44ma", u"a", {0x12}},
      {"an escape without '[' is a character", esc + u"x", esc + u"x", {0x02, 0x02}},
      {"glyph markers take no cell", u"\uFFF0a\uFFF1b", u"ab", {0x02, 0x02}},
  };
  for (const Case& c : cases) {
    ScreenRig rig;
    ScreenWriteString(4, 3, c.text, 0x02);
    EXPECT_EQ(std::u16string(rig.Cells().character + rig.Cell(4, 3), c.shown.size()), c.shown) << c.what;
    for (size_t i = 0; i < c.attributes.size(); ++i)
      EXPECT_EQ(rig.Cells().attribute[rig.Cell(4 + uint32_t(i), 3)], c.attributes[i]) << c.what << " cell " << i;
  }
}

TEST(AnsiColourEscapeParse, ReadsTheThreeNumbers) {
  const std::u16string esc(1, kEscape);
  struct Case {
    std::u16string text;
    size_t taken;
    uint8_t intensity, foreground, background;
  };
  const Case cases[] = {
      {esc + u"[1;37;44m", 9, 1, 37, 44},
      {esc + u"[m", 2, kEscapeFieldAbsent, kEscapeFieldAbsent, kEscapeFieldAbsent},
      {esc + u"[37m", 4, kEscapeFieldAbsent, kEscapeFieldAbsent, 37},
      {esc + u"[0;1;2;3m", 9, 0, 1, 23},       // a third separator is passed over
      {esc + u"[1;37;44;12345m", 0, 0, 0, 0},  // no 'm' within reach
      {esc + u"[1;3", 0, 0, 0, 0},             // the text ends first
      {u"[1;37;44m", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    ColourEscape escape;
    EXPECT_EQ(AnsiColourEscapeParse(c.text, escape), c.taken);
    if (c.taken == 0) continue;
    EXPECT_EQ(escape.intensity, c.intensity);
    EXPECT_EQ(escape.foreground, c.foreground);
    EXPECT_EQ(escape.background, c.background);
  }
}

TEST(ScreenWriteAligned, CentresCutsAndRightAligns) {
  ScreenRig rig;
  ScreenWriteAligned(10, 20, 0, TextAlign::Centre, u"abcd", 0);
  ScreenWriteAligned(10, 14, 1, TextAlign::Centre, u"abcdefgh", 0);
  ScreenWriteAligned(10, 14, 2, TextAlign::Right, u"abcdefgh", 0);
  ScreenWriteAligned(10, 20, 3, TextAlign::Right, u"abc", 0);
  auto row = [&](uint32_t r) { return std::u16string(rig.Cells().character + rig.Cell(0, r), 24); };
  EXPECT_EQ(row(0), u"             abcd       ");
  EXPECT_EQ(row(1), u"          abcd          ");
  EXPECT_EQ(row(2), u"          abcdefgh      ");
  EXPECT_EQ(row(3), u"                 abc    ");
}

TEST(TextWrapToWidth, BreaksAtBlanksCutsLongWordsAndRepeatsTheEscape) {
  const std::u16string esc(1, kEscape);
  const std::u16string wide(1, kIdeograph);
  std::u16string everyCharacter;  // 50 one-character lines: each cut adds a line feed
  for (int i = 0; i < 50; ++i) everyCharacter += u"w\n";
  struct Case {
    const char* what;
    std::u16string text;
    uint16_t width;
    std::u16string wrapped;
    uint16_t lines;
  };
  const Case cases[] = {
      {"two words", u"abcd efgh", 6, u"abcd\nefgh\n", 2},
      {"a long word is cut", u"abcdefghij", 4, u"abcd\nefgh\nij\n", 3},
      {"line breaks are kept", u"ab\r\ncd\ref\ngh", 10, u"ab\ncd\nef\ngh\n", 4},
      {"empty", u"", 5, u"", 0},
      {"a wide glyph takes two columns", wide + wide + wide, 4, wide + wide + u"\n" + wide + u"\n", 2},
      {"the colour goes on", esc + u"[1;37;44mabc def", 14, esc + u"[1;37;44mabc\n" + esc + u"[1;37;44mdef\n", 2},
      {"a word cut at every character", std::u16string(50, u'w'), 1, everyCharacter, 50},
  };
  for (const Case& c : cases) {
    ScreenRig rig;
    auto wrapped = TextWrapToWidth(c.text, c.width);
    ASSERT_TRUE(wrapped) << c.what;
    EXPECT_EQ(std::u16string(wrapped->View()), c.wrapped) << c.what;
    EXPECT_EQ(wrapped->lineCount, c.lines) << c.what;
  }
}

TEST(ScreenWriteLines, WritesOneWrappedLineARowUpToTheLimit) {
  ScreenRig rig;
  ScreenWriteLines(2, 4, 6, 2, u"abcd efgh ijkl", 0);
  auto row = [&](uint32_t r) { return std::u16string(rig.Cells().character + rig.Cell(0, r), 8); };
  EXPECT_EQ(row(4), u"  abcd  ");
  EXPECT_EQ(row(5), u"  efgh  ");
  EXPECT_EQ(row(6), u"        ");
}

TEST(ScreenBoxes, FillKeepsOffTheLastRowAndColumnAndFramesKeepAttributes) {
  ScreenRig rig;
  ScreenDrawBox(96, 28, 10, 10, kWhiteOnBlue, true, false);
  EXPECT_EQ(rig.Cells().attribute[rig.Cell(98, 29)], kWhiteOnBlue);
  EXPECT_EQ(rig.Cells().attribute[rig.Cell(99, 29)], kPlainAttribute) << "the last column is left alone";
  EXPECT_EQ(rig.Cells().attribute[rig.Cell(96, 30)], kPlainAttribute) << "the last row is left alone";

  ScreenDrawBox(1, 1, 4, 3, kWhiteOnBlue, true, true);
  auto row = [&](uint32_t r) { return std::u16string(rig.Cells().character + rig.Cell(1, r), 4); };
  EXPECT_EQ(row(1), u"\u250C\u2500\u2500\u2510");
  EXPECT_EQ(row(2), u"\u2502  \u2502");
  EXPECT_EQ(row(3), u"\u2514\u2500\u2500\u2518");
  EXPECT_EQ(rig.Cells().attribute[rig.Cell(1, 1)], kWhiteOnBlue);
  EXPECT_EQ(rig.Cells().attribute[rig.Cell(6, 3)], 0) << "the shadow";
}

TEST(ScreenSaveRestore, PutsTheCopyBackAndRedrawsEverything) {
  ScreenRig rig;
  ScreenWriteString(0, 0, u"before", 0);
  rig.Settle();
  SavedScreenPtr saved = ScreenSave();
  ASSERT_TRUE(saved);
  ScreenClearAll();
  ScreenWriteString(0, 0, u"after", 0);
  ScreenFlush();
  EXPECT_EQ(rig.ConsoleRow(0), u"after");

  ScreenRestore(nullptr);
  EXPECT_EQ(rig.ConsoleRow(0), u"after") << "nothing to restore";
  ScreenRestore(std::move(saved));
  EXPECT_EQ(rig.ConsoleRow(0), u"before");
}

TEST(PostMessages, MoveBelowTheLogoContinueWrapAndScroll) {
  ScreenRig rig;
  PostMessageAreaReset();
  PostMessageWrite(u"one", true);
  PostMessageWrite(u"two", true);
  EXPECT_TRUE(rig.machine.Consoles().Out().Text().empty()) << "not flushed before the area is placed";

  PostMessageAreaMoveTo(3);
  EXPECT_EQ(rig.ConsoleRow(3), u"one");
  EXPECT_EQ(rig.ConsoleRow(4), u"two");
  EXPECT_EQ(EngineMessageArea().row, 5u);

  // Messages on the same line continue it; a message that reaches the area's right edge wraps by
  // characters.
  PostMessageWrite(u"three ", false);
  PostMessageWrite(u"four", false);
  PostMessageWrite(std::u16string(85, u'x'), true);
  EXPECT_EQ(rig.ConsoleRow(5), u"three four" + std::u16string(70, u'x'));
  EXPECT_EQ(rig.ConsoleRow(6), std::u16string(15, u'x'));
  EXPECT_EQ(EngineMessageArea().row, 7u);

  // Past the bottom, the next message first scrolls the area up one row.
  EngineMessageArea().row = EngineMessageArea().bottom + 1;
  PostMessageWrite(u"last", true);
  EXPECT_EQ(rig.ConsoleRow(3), u"two");
  EXPECT_EQ(rig.ConsoleRow(24), u"last");
}

TEST(ScreenNarrowColumns, RepacksThePrintedRows) {
  ScreenRig rig;
  PostMessageAreaReset();
  PostMessageWrite(u"first", true);
  PostMessageWrite(u"second", true);
  ScreenNarrowColumns(80);
  EngineScreen().columns = 80;
  EXPECT_EQ(std::u16string(rig.Cells().character, 6), u"first ");
  EXPECT_EQ(std::u16string(rig.Cells().character + 80, 6), u"second");
  EXPECT_EQ(std::u16string(rig.Cells().character + 160, 40), std::u16string(40, u' '));
}

}  // namespace
}  // namespace vorn::engine
