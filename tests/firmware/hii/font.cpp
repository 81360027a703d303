/*
 * Implements the HII font protocol over a single built-in cell font: it breaks text into rows,
 * draws them into a bitmap or onto the screen, and describes the font. StringIdToImage fetches a
 * string and passes it to StringToImage, which checks the image argument and hands over to Render.
 * Render lays out the text, counts the rows that fit, draws them and fills in the caller's
 * optional outputs. Layout positions are relative to the start of a row; the caller's x and y are
 * added when drawing. Images, row arrays and font descriptions come from BootCalls and pass to the
 * caller on success.
 */
#include "tests/firmware/hii/font.h"

#include <algorithm>
#include <cstring>

#include "platform/uefi/protocols/graphics_output.h"
#include "tests/firmware/hii/cell_font.h"
#include "tests/firmware/hii/config_text.h"

namespace vorn::testfw {
namespace {

namespace flag = efi::hii_out_flag;
namespace mask = efi::font_info_mask;
using cell_font::Cover;

// White on black, used when the caller gives no display info or asks for the system colours in its
// mask.
constexpr efi::BltPixel kSystemForeground = {0xFF, 0xFF, 0xFF, 0};
constexpr efi::BltPixel kSystemBackground = {0x00, 0x00, 0x00, 0};
// There is one font; its handle only needs to be recognised when it comes back.
const efi::HiiFontHandle kSystemFontHandle = reinterpret_cast<efi::HiiFontHandle>(uintptr_t{0x4B5F0000});
// Marks a character without a position in the caller's column array: a line break, a space dropped
// at a wrap, a character with no glyph, or one in a row that is not shown.
constexpr uintptr_t kNotPlaced = ~uintptr_t{0};

// Besides line feed and carriage return, these are Unicode's line separator and paragraph
// separator.
bool IsLineBreak(char16_t c) { return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029; }
bool IsControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

struct Colors {
  efi::BltPixel foreground;
  efi::BltPixel background;
};

Colors ColorsOf(const efi::FontDisplayInfo* info) {
  if (info == nullptr) return {kSystemForeground, kSystemBackground};
  // Each mask bit replaces its own colour, so a caller can keep its foreground over the system
  // background.
  return {(info->fontInfoMask & mask::kSysForeColor) ? kSystemForeground : info->foregroundColor,
          (info->fontInfoMask & mask::kSysBackColor) ? kSystemBackground : info->backgroundColor};
}

// Where drawing lands: a block of pixels standing for the image area from (originX, originY).
struct Canvas {
  // Rows of `width` pixels without padding. Image position (column, row) is found at (row -
  // originY) * width + (column - originX).
  efi::BltPixel* pixels;
  uint32_t width;
  uint32_t height;
  // Zero for a whole bitmap; on the screen, the corner of the area read back. Drawing code can
  // thus use image coordinates in both cases.
  uint32_t originX = 0;
  uint32_t originY = 0;
};

// Draws one character cell with its top left corner at (left, top), clipped pixel by pixel to the
// canvas, so a cell may hang over any edge.
void DrawGlyph(const Canvas& canvas, char16_t glyph, uint64_t left, uint64_t top, const Colors& colors,
               bool transparent) {
  const uint32_t width = cell_font::WidthOf(cell_font::CoverOf(glyph));
  for (uint32_t y = 0; y < cell_font::kHeight; ++y) {
    const uint64_t row = top + y;
    // The origin is compared first because the subtraction is unsigned and would wrap for a row
    // above the canvas. With originY 100 and height 38, rows 100 to 137 are drawn.
    if (row < canvas.originY || row - canvas.originY >= canvas.height) continue;
    for (uint32_t x = 0; x < width; ++x) {
      const uint64_t column = left + x;
      if (column < canvas.originX || column - canvas.originX >= canvas.width) continue;
      const bool ink = cell_font::Ink(glyph, x, y);
      if (!ink && transparent) continue;
      canvas.pixels[(row - canvas.originY) * canvas.width + (column - canvas.originX)] =
          ink ? colors.foreground : colors.background;
    }
  }
}

// What a glyph of a character is drawn with, or none when the character is not drawn at all.
std::optional<char16_t> GlyphFor(char16_t c, uint32_t flags) {
  // A covered character is drawn as itself whatever the flags say. Of the others, controls vanish
  // in any case, the rest vanish with kIgnoreIfNoGlyph and otherwise show the replacement.
  if (cell_font::CoverOf(c) != Cover::None) return c;
  if (IsControl(c) || (flags & flag::kIgnoreIfNoGlyph)) return std::nullopt;
  return cell_font::kReplacement;
}

// Builds the rows one at a time; a row always takes at least one character, so layout ends.
class RowBuilder {
 public:
  RowBuilder(std::u16string_view text, uint32_t flags, uint32_t available)
      : text_(text), flags_(flags), available_(available), wrap_(flags & flag::kWrap) {}

  std::vector<TextRow> Run() {
    while (at_ < text_.size()) Step();
    // The last row is still open here. It is kept if it has glyphs, if it is the sole row, or if
    // the text ended in a break: "a\n" gives two rows, the second empty. Spaces swallowed after a
    // wrap add none.
    if (!row_.glyphs.empty() || rows_.empty() || endedByBreak_) Finish(false);
    if (text_.empty()) rows_.clear();
    return std::move(rows_);
  }

 private:
  // Takes the character at at_ as a line break, as undrawn, or as a glyph on the current row. If
  // it does not fit, the row is closed and the character is left for a later step.
  void Step() {
    const char16_t c = text_[at_];
    // With kIgnoreLineBreak the character goes on to GlyphFor like any other and may be dropped or
    // drawn there.
    if (!(flags_ & flag::kIgnoreLineBreak) && IsLineBreak(c)) {
      Finish(false);
      // A carriage return followed by a line feed is one break: in "a\r\nb" the next row starts at
      // index 3. The reverse order makes two breaks.
      at_ += (c == u'\r' && at_ + 1 < text_.size() && text_[at_ + 1] == u'\n') ? 2 : 1;
      Begin(at_);
      endedByBreak_ = true;
      return;
    }
    endedByBreak_ = false;
    const auto glyph = GlyphFor(c, flags_);
    if (!glyph) {
      ++at_;
      return;
    }
    const uint32_t width = cell_font::WidthOf(cell_font::CoverOf(*glyph));
    const bool wide = width == cell_font::kWideWidth;
    // A glyph is placed on an empty row even if it is too wide; otherwise the same character would
    // wrap forever. With no room at all, each row gets one glyph.
    if (wrap_ && x_ + width > available_ && !row_.glyphs.empty()) {
      // A space or a wide glyph is itself a place to break, so the row can end right before it
      // without going back to an earlier one.
      WrapBefore(c == u' ' || wide);
      return;
    }
    row_.glyphs.push_back({at_, *glyph, x_, width});
    x_ += width;
    ++at_;
    // The space is left out of the count to keep, a wide glyph is included. In "ab cd" the space
    // sets next to 3 and keep to 2. A space that opens a row gives keep 0, which counts as no
    // break.
    if (c == u' ' || wide) MarkBreak(at_, c == u' ' ? row_.glyphs.size() - 1 : row_.glyphs.size());
  }

  // A break may fall after a space (which then ends no row) and on either side of a wide glyph.
  void MarkBreak(size_t next, size_t keep) {
    breakNext_ = next;
    breakKeep_ = keep;
  }

  void WrapBefore(bool breakHere) {
    // Goes back to the last break and returns the glyphs after it to the text. If "ab cd" has room
    // for four equal glyphs, the d does not fit: the row is cut to "ab", at_ returns to 3 and the
    // next row holds "cd". A word with no break before it is cut where it stands.
    if (!breakHere && breakKeep_ != 0) {
      row_.glyphs.resize(breakKeep_);
      at_ = breakNext_;
    }
    Finish(true);
    while (at_ < text_.size() && text_[at_] == u' ') ++at_;
    Begin(at_);
  }

  // A row that wrapped ends at its last visible glyph: the spaces it broke at belong to no row.
  void Finish(bool wrapped) {
    while (wrapped && !row_.glyphs.empty() && row_.glyphs.back().glyph == u' ') row_.glyphs.pop_back();
    // The end is the index of the last glyph's character itself, not one past it. A row without
    // glyphs ends where it starts.
    row_.end = row_.glyphs.empty() ? row_.start : std::max(row_.start, row_.glyphs.back().index);
    // Measured from the last remaining glyph, because x_ still counts glyphs that WrapBefore or
    // the loop above took away.
    row_.width = row_.glyphs.empty() ? 0 : row_.glyphs.back().x + row_.glyphs.back().width;
    rows_.push_back(std::move(row_));
  }

  void Begin(size_t start) {
    row_ = TextRow{.start = start, .end = start, .width = 0, .glyphs = {}};
    x_ = 0;
    // The count refers to the glyphs of the row just closed and would cut the new one in the wrong
    // place. breakNext_ can stay, as it is read only when this is not zero.
    breakKeep_ = 0;
  }

  std::u16string_view text_;
  uint32_t flags_;
  uint32_t available_;
  bool wrap_;
  size_t at_ = 0;
  TextRow row_{};
  uint32_t x_ = 0;
  // Where the next row would start, and how many glyphs this one would keep, if it were broken at
  // its last opportunity.
  size_t breakNext_ = 0;
  size_t breakKeep_ = 0;
  // Set by a line break and cleared by the next step, so Run can tell whether the text ended in
  // one.
  bool endedByBreak_ = false;
  std::vector<TextRow> rows_;
};

}  // namespace

// `available` counts only with kWrap; without it a row runs on to its line break however wide it
// gets.
std::vector<TextRow> LayOutText(std::u16string_view text, uint32_t flags, uint32_t available) {
  return RowBuilder(text, flags, available).Run();
}

// ---- The protocol ---------------------------------------------------------------------------------

struct HiiFonts::Calls {
  // The protocol table is the first member of Interface, so the pointer a caller passes is also
  // the address of the Interface. It must be the table handed out, not a copy, which would have no
  // owner behind it.
  static HiiFonts& Self(const efi::HiiFontProtocol* self) { return *reinterpret_cast<const Interface*>(self)->owner; }

  // An image record and its bitmap, two pool blocks, as the caller frees them.
  static efi::ImageOutput* NewImage(const BootCalls& boot, uint16_t width, uint16_t height) {
    auto* image = static_cast<efi::ImageOutput*>(boot.Allocate(sizeof(efi::ImageOutput)));
    // Widened before multiplying: two 16-bit sizes are promoted to int, where 65535 * 65535 does
    // not fit.
    const size_t bytes = size_t(width) * height * sizeof(efi::BltPixel);
    auto* bitmap = static_cast<efi::BltPixel*>(boot.Allocate(bytes));
    // Both blocks are requested before either is checked, so when one fails the other has to be
    // given back.
    if (image == nullptr || bitmap == nullptr) {
      boot.Free(image);
      boot.Free(bitmap);
      return nullptr;
    }
    // A new image starts out black, which is what shows around the text and between transparent
    // glyphs.
    std::memset(bitmap, 0, bytes);
    *image = efi::ImageOutput{.width = width, .height = height, .image = {.bitmap = bitmap}};
    return image;
  }

  static efi::Status EFIAPI GetGlyph(const efi::HiiFontProtocol* self, efi::Char16 c, const efi::FontDisplayInfo* info,
                                     efi::ImageOutput** blt, uintptr_t* baseline) {
    // The caller's pointer must be null, since this call makes its own image and would overwrite
    // the pointer to an earlier one.
    if (blt == nullptr || *blt != nullptr) return status::kInvalidParameter;
    const bool known = cell_font::CoverOf(c) != Cover::None;
    const char16_t glyph = known ? c : cell_font::kReplacement;
    const uint32_t width = cell_font::WidthOf(cell_font::CoverOf(glyph));
    efi::ImageOutput* image = NewImage(Self(self).boot_, uint16_t(width), uint16_t(cell_font::kHeight));
    if (image == nullptr) return status::kOutOfResources;
    DrawGlyph(Canvas{image->image.bitmap, width, cell_font::kHeight}, glyph, 0, 0, ColorsOf(info), false);
    *blt = image;
    if (baseline != nullptr) *baseline = cell_font::kDescent;
    // The warning still comes with an image, showing the replacement glyph, which the caller has
    // to free. Unlike in string drawing, a control character without a glyph is replaced here too.
    return known ? status::kSuccess : status::kWarnUnknownGlyph;
  }

  static efi::Status EFIAPI StringToImage(const efi::HiiFontProtocol* self, uint32_t flags, const efi::Char16* string,
                                          const efi::FontDisplayInfo* info, efi::ImageOutput** blt, uintptr_t x,
                                          uintptr_t y, efi::RowInfo** rowInfo, uintptr_t* rowCount,
                                          uintptr_t* columns) {
    if (string == nullptr || blt == nullptr) return status::kInvalidParameter;
    // The flag decides how the image record is read. With it the record must exist and name a
    // screen; without it a null record asks for a new image, and an existing one must bring its
    // bitmap.
    if (flags & flag::kDirectToScreen) {
      if (*blt == nullptr || (*blt)->image.screen == nullptr) return status::kInvalidParameter;
    } else if (*blt != nullptr && (*blt)->image.bitmap == nullptr) {
      return status::kInvalidParameter;
    }
    return Render(Self(self).boot_, flags, string, info, blt, x, y, rowInfo, rowCount, columns);
  }

  // Rows are counted from the top until one does not fit, so the shown rows are the first ones. An
  // image two and a half rows high, with y 0, shows three rows, the last one cut, or two with
  // kClipCleanY.
  static size_t RowsShown(size_t rows, uint32_t flags, uint64_t y, uint32_t height) {
    size_t shown = 0;
    for (; shown < rows; ++shown) {
      const uint64_t top = y + shown * cell_font::kHeight;
      if (top >= height) break;
      if ((flags & flag::kClipCleanY) && top + cell_font::kHeight > height) break;
    }
    return shown;
  }

  static void DrawRows(const Canvas& canvas, const std::vector<TextRow>& rows, size_t shown, uint32_t flags, uint64_t x,
                       uint64_t y, uint32_t imageWidth, const Colors& colors) {
    for (size_t r = 0; r < shown; ++r) {
      for (const PlacedGlyph& g : rows[r].glyphs) {
        const uint64_t left = x + g.x;
        // Leaves out a whole glyph that would cross the right edge; without the flag DrawGlyph
        // cuts it there. The edge is the image's, since the canvas may cover just a part of it.
        if ((flags & flag::kClipCleanX) && left + g.width > imageWidth) continue;
        DrawGlyph(canvas, g.glyph, left, y + r * cell_font::kHeight, colors, flags & flag::kTransparent);
      }
    }
  }

  // Straight onto the screen: the covered area is read, drawn on and written back, so what lies
  // between the glyphs stays as it was when the text is transparent.
  static efi::Status DrawOnScreen(efi::GraphicsOutputProtocol* screen, const std::vector<TextRow>& rows, size_t shown,
                                  uint32_t flags, uintptr_t x, uintptr_t y, uint32_t width, uint32_t height,
                                  const Colors& colors) {
    uint32_t widest = 0;
    for (size_t r = 0; r < shown; ++r) widest = std::max(widest, rows[r].width);
    // With nothing to draw the screen is not touched. The test also keeps the subtractions below
    // from wrapping when the text starts beyond an edge.
    if (x >= width || y >= height || widest == 0) return status::kSuccess;
    // The area ends at the screen's edge: at x 780 on a screen 800 wide, a row of 64 pixels gives
    // 20.
    const uint32_t w = std::min<uint64_t>(widest, width - x);
    const uint32_t h = std::min<uint64_t>(shown * cell_font::kHeight, height - y);
    std::vector<efi::BltPixel> area(size_t(w) * h);
    efi::Status s = screen->Blt(screen, area.data(), efi::BltOperation::VideoToBltBuffer, x, y, 0, 0, w, h, 0);
    if (efi::IsError(s)) return s;
    DrawRows(Canvas{area.data(), w, h, uint32_t(x), uint32_t(y)}, rows, shown, flags, x, y, width, colors);
    return screen->Blt(screen, area.data(), efi::BltOperation::BufferToVideo, 0, 0, x, y, w, h, 0);
  }

  static efi::Status Render(const BootCalls& boot, uint32_t flags, const efi::Char16* string,
                            const efi::FontDisplayInfo* info, efi::ImageOutput** blt, uintptr_t x, uintptr_t y,
                            efi::RowInfo** rowInfo, uintptr_t* rowCount, uintptr_t* columns) {
    const std::u16string_view text = config::Terminated(string);
    efi::ImageOutput* image = *blt;
    const bool created = image == nullptr;
    if (created) image = NewImage(boot, kDefaultImageWidth, kDefaultImageHeight);
    if (image == nullptr) return status::kOutOfResources;
    // Frees an image made here; one passed in stays the caller's. *blt is written at the very end,
    // so a failed call leaves it as it was.
    auto dropImage = [&] {
      if (!created) return;
      boot.Free(image->image.bitmap);
      boot.Free(image);
    };

    const uint32_t width = image->width, height = image->height;
    // A start at or past the right edge gives no room instead of a wrapped subtraction.
    const auto rows = LayOutText(text, flags, x < width ? uint32_t(width - x) : 0);
    const size_t shown = RowsShown(rows.size(), flags, y, height);
    efi::RowInfo* rowArray = nullptr;
    // Allocated before anything is drawn, so running out of memory leaves the bitmap or screen
    // unchanged. With no row shown the caller gets a null array and a count of 0.
    if (rowInfo != nullptr && shown != 0) {
      rowArray = static_cast<efi::RowInfo*>(boot.Allocate(shown * sizeof(efi::RowInfo)));
      if (rowArray == nullptr) {
        dropImage();
        return status::kOutOfResources;
      }
    }

    const Colors colors = ColorsOf(info);
    if (flags & flag::kDirectToScreen) {
      const efi::Status drawn = DrawOnScreen(image->image.screen, rows, shown, flags, x, y, width, height, colors);
      // There is no image to drop here: StringToImage requires the caller to supply one when
      // drawing to the screen.
      if (efi::IsError(drawn)) {
        boot.Free(rowArray);
        return drawn;
      }
    } else {
      DrawRows(Canvas{image->image.bitmap, width, height}, rows, shown, flags, x, y, width, colors);
    }

    for (size_t r = 0; r < shown && rowArray != nullptr; ++r)
      rowArray[r] = efi::RowInfo{.startIndex = rows[r].start,
                                 .endIndex = rows[r].end,
                                 .lineHeight = cell_font::kHeight,
                                 .lineWidth = rows[r].width,
                                 .baselineOffset = cell_font::kDescent};
    // The caller's array needs an entry for each character, without the terminator. Entries are
    // offsets within the row, so x must be added to get a position in the image.
    if (columns != nullptr) {
      std::fill_n(columns, text.size(), kNotPlaced);
      for (size_t r = 0; r < shown; ++r)
        for (const PlacedGlyph& g : rows[r].glyphs) columns[g.index] = g.x;
    }
    *blt = image;
    if (rowInfo != nullptr) *rowInfo = rowArray;
    if (rowCount != nullptr) *rowCount = shown;
    return status::kSuccess;
  }

  static efi::Status EFIAPI StringIdToImage(const efi::HiiFontProtocol* self, uint32_t flags, efi::HiiHandle list,
                                            efi::StringId id, const char* language, const efi::FontDisplayInfo* info,
                                            efi::ImageOutput** blt, uintptr_t x, uintptr_t y, efi::RowInfo** rowInfo,
                                            uintptr_t* rowCount, uintptr_t* columns) {
    if (blt == nullptr) return status::kInvalidParameter;
    HiiFonts& fonts = Self(self);
    std::string chosen;
    if (language != nullptr) {
      chosen = language;
    } else {
      // Without a language the list's first stands in for the platform's.
      auto languages = fonts.strings_.Languages(list);
      if (!languages.ok()) return languages.status();
      // For "en-US;fr-FR" this takes "en-US"; with a single language find returns npos and substr
      // keeps the whole text.
      chosen = languages->substr(0, languages->find(';'));
    }
    auto text = fonts.strings_.Get(list, id, chosen);
    if (!text.ok()) return text.status();
    return StringToImage(self, flags, text->c_str(), info, blt, x, y, rowInfo, rowCount, columns);
  }

  // Name, size and style must each equal the one font's or be waived by a mask bit. Resize and
  // restyle requests also count as waivers, though the font is then described at its own size and
  // style.
  static bool Matches(const efi::FontDisplayInfo* info) {
    if (info == nullptr) return true;
    const uint32_t m = info->fontInfoMask;
    const bool name =
        (m & (mask::kSysFont | mask::kAnyFont)) || config::Terminated(info->fontInfo.fontName) == cell_font::kName;
    const bool size =
        (m & (mask::kSysSize | mask::kAnySize | mask::kResize)) || info->fontInfo.fontSize == cell_font::kHeight;
    const bool style = (m & (mask::kSysStyle | mask::kAnyStyle | mask::kRestyle)) ||
                       info->fontInfo.fontStyle == efi::font_style::kNormal;
    return name && size && style;
  }

  static efi::Status EFIAPI GetFontInfo(const efi::HiiFontProtocol* self, efi::HiiFontHandle* handle,
                                        const efi::FontDisplayInfo* in, efi::FontDisplayInfo** out,
                                        const efi::Char16* string) {
    // A caller lists fonts by passing back the handle it last received. There is no second font,
    // so its handle is reset to null and the listing ends.
    if (handle != nullptr && *handle == kSystemFontHandle) {  // the one font was handed out already
      *handle = nullptr;
      return status::kNotFound;
    }
    if (!Matches(in)) return status::kNotFound;
    // One character without a glyph rules the font out, as it could not show the whole string.
    for (char16_t c : config::Terminated(string))
      if (cell_font::CoverOf(c) == Cover::None) return status::kNotFound;
    if (out != nullptr) {
      const std::u16string_view name = cell_font::kName;
      // The name is stored at the end of the structure, so the size is the offset where it begins
      // plus its characters and a terminator.
      const size_t bytes = offsetof(efi::FontDisplayInfo, fontInfo) + offsetof(efi::FontInfo, fontName) +
                           (name.size() + 1) * sizeof(efi::Char16);
      auto* described = static_cast<efi::FontDisplayInfo*>(Self(self).boot_.Allocate(bytes));
      if (described == nullptr) return status::kOutOfResources;
      const Colors colors = ColorsOf(in);
      described->foregroundColor = colors.foreground;
      described->backgroundColor = colors.background;
      described->fontInfoMask = in != nullptr ? in->fontInfoMask : 0;
      described->fontInfo.fontStyle = efi::font_style::kNormal;
      described->fontInfo.fontSize = cell_font::kHeight;
      std::memcpy(described->fontInfo.fontName, cell_font::kName, sizeof cell_font::kName);
      *out = described;
    }
    if (handle != nullptr) *handle = kSystemFontHandle;
    return status::kSuccess;
  }
};

// The Interface keeps a pointer to this object, so the object must stay at its address as long as
// callers hold the protocol. The order of the functions must follow the protocol's table.
HiiFonts::HiiFonts(HiiStrings& strings, BootCalls boot)
    : interface_{{Calls::StringToImage, Calls::StringIdToImage, Calls::GetGlyph, Calls::GetFontInfo}, this},
      strings_(strings),
      boot_(boot) {}

}  // namespace vorn::testfw
