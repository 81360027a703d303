#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "platform/services/firmware.h"
#include "tests/firmware/hii/cell_font.h"
#include "tests/firmware/hii/hii_services.h"
#include "tests/firmware/machine.h"

namespace vorn::testfw {
namespace {

namespace flag = efi::hii_out_flag;

constexpr efi::BltPixel kInk = {0x10, 0x20, 0xF0, 0};
constexpr efi::BltPixel kPaper = {0xE0, 0x30, 0x00, 0};
constexpr efi::BltPixel kMarker = {0x5A, 0x5A, 0x5A, 0};
constexpr uintptr_t kNoColumn = ~uintptr_t{0};

bool operator==(const efi::BltPixel& a, const efi::BltPixel& b) {
  return a.blue == b.blue && a.green == b.green && a.red == b.red;
}

efi::FontDisplayInfo Colours() {
  efi::FontDisplayInfo info{};
  info.foregroundColor = kInk;
  info.backgroundColor = kPaper;
  return info;
}

void FreeImage(efi::ImageOutput* image) {
  fw::PoolFree(image->image.bitmap);
  fw::PoolFree(image);
}

class HiiFont : public ::testing::Test {
 protected:
  using Row = std::tuple<uintptr_t, uintptr_t, uintptr_t>;  // start, end, width

  // Lays the text out into a caller's image of the given width, as the protocol reports it.
  std::vector<Row> Rows(const std::u16string& text, uint32_t flags, uint16_t width,
                        std::vector<uintptr_t>* columns = nullptr) {
    std::vector<efi::BltPixel> pixels(size_t(width) * 200);
    efi::ImageOutput image{.width = width, .height = 200, .image = {.bitmap = pixels.data()}};
    efi::ImageOutput* target = &image;
    efi::RowInfo* rows = nullptr;
    uintptr_t count = 0;
    if (columns != nullptr) columns->assign(text.size(), 0);
    EXPECT_EQ(font_->StringToImage(font_, flags, text.c_str(), nullptr, &target, 0, 0, &rows, &count,
                                   columns ? columns->data() : nullptr),
              efi::status::kSuccess);
    std::vector<Row> out;
    for (uintptr_t i = 0; i < count; ++i) {
      EXPECT_EQ(rows[i].lineHeight, cell_font::kHeight);
      out.emplace_back(rows[i].startIndex, rows[i].endIndex, rows[i].lineWidth);
    }
    if (rows != nullptr) fw::PoolFree(rows);
    return out;
  }

  Machine machine_;
  const efi::HiiFontProtocol* font_ = fw::LocateProtocol<efi::HiiFontProtocol>(efi::kHiiFontProtocolGuid).value();
};

TEST_F(HiiFont, GlyphsAreNarrowOrWideCellsAndUnknownOnesAreReplaced) {
  struct Case {
    char16_t c;
    uint16_t width;
    efi::Status expected;
  };
  const Case cases[] = {
      {u'A', 8, efi::status::kSuccess},
      {u'\u00E9', 8, efi::status::kSuccess},
      {u'\u0416', 8, efi::status::kSuccess},           // Cyrillic
      {u'\u4E2D', 16, efi::status::kSuccess},          // CJK
      {u'\uAC00', 16, efi::status::kSuccess},          // Hangul
      {u'\uFF21', 16, efi::status::kSuccess},          // full-width A
      {u'\uE000', 8, efi::status::kWarnUnknownGlyph},  // private use: the replacement's cell
      {u'\u0007', 8, efi::status::kWarnUnknownGlyph},
  };
  const efi::FontDisplayInfo colours = Colours();
  for (const Case& c : cases) {
    efi::ImageOutput* image = nullptr;
    uintptr_t baseline = 0;
    ASSERT_EQ(font_->GetGlyph(font_, c.c, &colours, &image, &baseline), c.expected) << int(c.c);
    EXPECT_EQ(image->width, c.width) << int(c.c);
    EXPECT_EQ(image->height, cell_font::kHeight);
    EXPECT_EQ(baseline, cell_font::kDescent);
    size_t ink = 0;
    for (size_t i = 0; i < size_t(image->width) * image->height; ++i) {
      const efi::BltPixel p = image->image.bitmap[i];
      ASSERT_TRUE(p == kInk || p == kPaper);
      ink += p == kInk;
    }
    EXPECT_GT(ink, 0u) << int(c.c);
    FreeImage(image);
  }
  efi::ImageOutput* space = nullptr;
  ASSERT_EQ(font_->GetGlyph(font_, u' ', nullptr, &space, nullptr), efi::status::kSuccess);
  EXPECT_EQ(space->width, 8);
  EXPECT_EQ(font_->GetGlyph(font_, u'A', nullptr, &space, nullptr), efi::status::kInvalidParameter)
      << "the image pointer must come in empty";
  FreeImage(space);
}

TEST_F(HiiFont, TextIsMeasuredInAnImageOfItsOwnWhenTheCallerGivesNone) {
  efi::ImageOutput* image = nullptr;
  efi::RowInfo* rows = nullptr;
  uintptr_t count = 0;
  const efi::FontDisplayInfo colours = Colours();
  ASSERT_EQ(font_->StringToImage(font_, flag::kWrap, u"Setup \u4E2D", &colours, &image, 0, 0, &rows, &count, nullptr),
            efi::status::kSuccess);
  EXPECT_EQ(image->width, HiiFonts::kDefaultImageWidth);
  EXPECT_EQ(image->height, HiiFonts::kDefaultImageHeight);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(rows[0].lineWidth, 6 * 8u + 16u);
  EXPECT_EQ(rows[0].endIndex, 6u);

  // Drawn where GetGlyph would draw each character: the first cell is GetGlyph's 'S'.
  efi::ImageOutput* glyph = nullptr;
  ASSERT_EQ(font_->GetGlyph(font_, u'S', &colours, &glyph, nullptr), efi::status::kSuccess);
  for (uint32_t y = 0; y < cell_font::kHeight; ++y)
    for (uint32_t x = 0; x < 8; ++x)
      ASSERT_TRUE(image->image.bitmap[y * image->width + x] == glyph->image.bitmap[y * 8 + x]) << x << "," << y;
  FreeImage(glyph);
  FreeImage(image);
  fw::PoolFree(rows);
}

TEST_F(HiiFont, RowsWrapAtSpacesAndBesideWideGlyphsAndBreakAtLineEnds) {
  struct Case {
    std::u16string text;
    uint32_t flags;
    uint16_t width;
    std::vector<Row> rows;
  };
  const Case cases[] = {
      {u"Hello world", flag::kWrap, 48, {{0, 4, 40}, {6, 10, 40}}},
      {u"Hello world", 0, 48, {{0, 10, 88}}},  // without wrap the row runs past the image
      {u"a  bb cc", flag::kWrap, 40, {{0, 4, 40}, {6, 7, 16}}},
      {u"abcdefgh", flag::kWrap, 40, {{0, 4, 40}, {5, 7, 24}}},  // no break: at the last fitting glyph
      {u"\u4E2D\u6587\u5B57", flag::kWrap, 40, {{0, 1, 32}, {2, 2, 16}}},
      {u"ab\u4E2Dcd", flag::kWrap, 30, {{0, 1, 16}, {2, 2, 16}, {3, 4, 16}}},  // a break after an ideograph too
      {u"a\r\nb\nc", 0, 100, {{0, 0, 8}, {3, 3, 8}, {5, 5, 8}}},
      {u"a\r\nb", flag::kIgnoreLineBreak, 100, {{0, 3, 16}}},
      {u"", flag::kWrap, 100, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Rows(c.text, c.flags, c.width), c.rows) << std::string(c.text.begin(), c.text.end());

  std::vector<uintptr_t> columns;
  Rows(u"ab cd", flag::kWrap, 24, &columns);
  EXPECT_EQ(columns, (std::vector<uintptr_t>{0, 8, kNoColumn, 0, 8})) << "the space the row broke at is not drawn";
}

// A tiny screen for text sent straight to it.
struct Screen {
  static constexpr uint32_t kWidth = 40, kHeight = 24;
  efi::GraphicsOutputProtocol gop{nullptr, nullptr, Blt, nullptr};
  std::vector<efi::BltPixel> pixels = std::vector<efi::BltPixel>(kWidth * kHeight, kMarker);

  static efi::Status EFIAPI Blt(efi::GraphicsOutputProtocol* self, efi::BltPixel* buffer, efi::BltOperation op,
                                uintptr_t sx, uintptr_t sy, uintptr_t dx, uintptr_t dy, uintptr_t w, uintptr_t h,
                                uintptr_t delta) {
    auto& screen = *reinterpret_cast<Screen*>(self);
    const uintptr_t pitch = delta == 0 ? w : delta / sizeof(efi::BltPixel);
    for (uintptr_t y = 0; y < h; ++y)
      for (uintptr_t x = 0; x < w; ++x) {
        if (op == efi::BltOperation::VideoToBltBuffer)
          buffer[y * pitch + x] = screen.pixels[(sy + y) * kWidth + sx + x];
        if (op == efi::BltOperation::BufferToVideo)
          screen.pixels[(dy + y) * kWidth + dx + x] = buffer[(sy + y) * pitch + sx + x];
      }
    return efi::status::kSuccess;
  }
};

TEST_F(HiiFont, TransparentTextTouchesOnlyItsInkAndCleanClippingDropsWhatDoesNotFit) {
  Screen screen;
  efi::ImageOutput target{.width = Screen::kWidth, .height = Screen::kHeight, .image = {.screen = &screen.gop}};
  efi::ImageOutput* image = &target;
  const efi::FontDisplayInfo colours = Colours();
  ASSERT_EQ(font_->StringToImage(font_, flag::kDirectToScreen | flag::kTransparent, u"A", &colours, &image, 4, 2,
                                 nullptr, nullptr, nullptr),
            efi::status::kSuccess);
  for (uint32_t y = 0; y < Screen::kHeight; ++y)
    for (uint32_t x = 0; x < Screen::kWidth; ++x) {
      const bool inCell = x >= 4 && x < 12 && y >= 2 && y < 2 + cell_font::kHeight;
      const bool ink = inCell && cell_font::Ink(u'A', x - 4, y - 2);
      ASSERT_TRUE(screen.pixels[y * Screen::kWidth + x] == (ink ? kInk : kMarker)) << x << "," << y;
    }

  // Clean clipping: a glyph that would be cut at the right edge is left out, a cut row too.
  std::vector<efi::BltPixel> pixels(20 * 30, kMarker);
  efi::ImageOutput small{.width = 20, .height = 30, .image = {.bitmap = pixels.data()}};
  image = &small;
  uintptr_t count = 0;
  std::vector<uintptr_t> columns(5);
  ASSERT_EQ(font_->StringToImage(font_, flag::kClipCleanX | flag::kClipCleanY, u"abc\nd", &colours, &image, 0, 0,
                                 nullptr, &count, columns.data()),
            efi::status::kSuccess);
  EXPECT_EQ(count, 1u) << "the second row would be cut at the bottom";
  EXPECT_TRUE(pixels[16] == kMarker) << "'c' does not fit in 20 pixels and is not drawn";
  EXPECT_TRUE(pixels[8] == kPaper || pixels[8] == kInk);
}

}  // namespace
}  // namespace vorn::testfw
