#include "toolkit/text/text_layout.h"

#include <algorithm>
#include <climits>

#include "graphics/glyph_cache.h"
#include "graphics/text.h"

namespace vorn::toolkit {
namespace {

constexpr std::u16string_view kControlIntroducer = u"\x1b[";
constexpr std::u16string_view kLiteralIntroducer = u"\\x1b[";
constexpr char16_t kEscapeEnd = u'm';
// Parameters longer than this select no colour (the escape is still left out).
constexpr size_t kMaxEscapeParameters = 8;
constexpr char16_t kNewline = u'\n';
constexpr char16_t kSpace = u' ';
constexpr char32_t kLastBlank = 32;

struct AnsiColorEntry {
  uint32_t code;
  gfx::Argb color;
};
constexpr AnsiColorEntry kAnsiColorTable[] = {
    {30, 0xFF000000}, {31, 0xFFFF0037}, {32, 0xFF178918}, {33, 0xFFFFF100}, {34, 0xFF5BEBE5}, {35, 0xFFF421CC},
    {36, 0xFF08E0E0}, {37, 0xFF9E9E9E}, {38, 0xFF101010}, {39, 0xFF1010FF}, {40, 0xFF10FF10}, {41, 0xFF10FFFF},
    {42, 0xFFFF1010}, {43, 0xFFFF10F0}, {44, 0xFFFFFF10}, {45, 0xFFFFFFFF},
};

bool IsBlank(char32_t c) { return c >= 1 && c <= kLastBlank; }

// Chinese and Japanese are written without spaces: a line may break between any two of their
// characters, and between one of them and a neighbouring word. Korean puts spaces between words
// and keeps breaking at them.
struct CodeRange {
  char32_t first;
  char32_t last;
};
constexpr CodeRange kIdeographicRanges[] = {
    {0x2E80, 0x2FFF},    // radicals, ideographic description
    {0x3000, 0x303F},    // ideographic punctuation
    {0x3040, 0x30FF},    // hiragana, katakana
    {0x3100, 0x31FF},    // bopomofo, katakana extensions
    {0x3400, 0x4DBF},    // ideographs, extension A
    {0x4E00, 0x9FFF},    // unified ideographs
    {0xF900, 0xFAFF},    // compatibility ideographs
    {0xFF00, 0xFF60},    // full-width forms
    {0x20000, 0x3FFFF},  // supplementary ideographs
};
// No line may begin with these (closing marks, small kana, the prolonged sound mark) ...
constexpr std::u16string_view kNoBreakBefore =
    u"!%),.:;?]}\u3001\u3002\u3005\u3009\u300B\u300D\u300F\u3011\u3015\u3017\u3019\u301B\u301E\u301F"
    u"\u3041\u3043\u3045\u3047\u3049\u3063\u3083\u3085\u3087\u308E\u309D\u309E"
    u"\u30A1\u30A3\u30A5\u30A7\u30A9\u30C3\u30E3\u30E5\u30E7\u30EE\u30F5\u30F6\u30FB\u30FC\u30FD\u30FE"
    u"\uFF01\uFF05\uFF09\uFF0C\uFF0E\uFF1A\uFF1B\uFF1F\uFF3D\uFF5D\uFF60";
// ... and none may end with these (opening marks).
constexpr std::u16string_view kNoBreakAfter =
    u"([{\u3008\u300A\u300C\u300E\u3010\u3014\u3016\u3018\u301A\u301D\uFF08\uFF3B\uFF5B\uFF5F";

bool IsIdeographic(char32_t c) {
  return std::any_of(std::begin(kIdeographicRanges), std::end(kIdeographicRanges),
                     [c](const CodeRange& range) { return c >= range.first && c <= range.last; });
}

bool InSet(std::u16string_view set, char32_t c) { return c <= 0xFFFF && set.find(char16_t(c)) != set.npos; }

// Whether a line may break between two characters that no blank separates.
bool BreaksBetween(char32_t before, char32_t after) {
  if (!IsIdeographic(before) && !IsIdeographic(after)) return false;
  return !InSet(kNoBreakAfter, before) && !InSet(kNoBreakBefore, after);
}

// One code point at `i`: a high surrogate takes the unit after it along, whatever that is.
struct CodePoint {
  char32_t value;
  size_t units;
};
CodePoint ReadCodePoint(std::u16string_view text, size_t i) {
  const char32_t unit = text[i];
  if ((unit & 0xFC00) == 0xD800 && i + 1 < text.size()) {
    const char32_t low = text[i + 1];
    return {(unit - 0xD800) * 1024 + (low - 0xDC00) + 0x10000, 2};
  }
  return {unit, 1};
}

// The colour code an escape's parameters keep: the number between the first and second ';'.
std::optional<uint32_t> ColorCodeOf(std::u16string_view parameters) {
  if (parameters.size() > kMaxEscapeParameters) return std::nullopt;
  uint32_t number = 0;
  int separators = 0;
  for (char16_t c : parameters) {
    if (c >= u'0' && c <= u'9') {
      number = number * 10 + uint32_t(c - u'0');
    } else if (c == u';') {
      if (++separators == 2) return number;
      number = 0;
    }
  }
  return std::nullopt;
}

class GlyphWalk {
 public:
  explicit GlyphWalk(const gfx::Paint& paint) : cache_(gfx::GlyphCacheFor(paint)) {}
  // The 16.16 step of the code point after the previous one.
  int32_t Step(char32_t codePoint) {
    if (cache_ == nullptr) return 0;
    const gfx::GlyphMetrics glyph = cache_->Metrics(codePoint);
    const int32_t step = glyph.advance + gfx::KerningShift(glyph, previousRsb_);
    previousRsb_ = glyph.rsbDelta;
    return step;
  }

 private:
  gfx::GlyphCache* cache_;
  int32_t previousRsb_ = 0;
};

int32_t FixedLimit(float width) {
  const float limit = width * float(gfx::kFixedOne);
  if (limit >= float(INT32_MAX)) return INT32_MAX;
  if (limit <= float(INT32_MIN)) return INT32_MIN;
  return int32_t(limit);
}

}  // namespace

gfx::Argb AnsiColor(uint32_t code) {
  for (const AnsiColorEntry& entry : kAnsiColorTable)
    if (entry.code == code) return entry.color;
  return kAnsiColorTable[0].color;
}

void CTextLayout::SetText(std::u16string_view text, const gfx::Paint& paint) {
  paint_ = paint;
  text_.clear();
  colorChanges_.clear();
  text_.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t introducer = 0;
    if (text.substr(i).starts_with(kControlIntroducer))
      introducer = kControlIntroducer.size();
    else if (text.substr(i).starts_with(kLiteralIntroducer))
      introducer = kLiteralIntroducer.size();
    if (introducer == 0) {
      text_.push_back(text[i++]);
      continue;
    }
    const size_t close = text.find(kEscapeEnd, i + introducer);
    if (close == std::u16string_view::npos) break;  // an escape never closed runs to the end
    if (auto code = ColorCodeOf(text.substr(i + introducer, close - i - introducer)))
      colorChanges_.emplace_back(text_.size(), AnsiColor(*code));
    i = close + 1;
  }
}

int32_t CTextLayout::MeasureIn(std::u16string_view text, size_t start, size_t end) const {
  GlyphWalk walk(paint_);
  int32_t sum = 0;
  for (size_t i = start; i < end && i < text.size();) {
    const CodePoint cp = ReadCodePoint(text, i);
    sum += walk.Step(cp.value);
    i += cp.units;
  }
  return sum / gfx::kFixedOne;
}

int32_t CTextLayout::MeasureWidth(size_t start, size_t end) const { return MeasureIn(text_, start, end); }

size_t CTextLayout::CharFitIn(std::u16string_view text, size_t start, size_t end, float width) const {
  GlyphWalk walk(paint_);
  const int32_t limit = FixedLimit(width);
  int32_t sum = 0;
  size_t i = start;
  end = std::min(end, text.size());
  while (i < end) {
    const CodePoint cp = ReadCodePoint(text, i);
    sum += walk.Step(cp.value);
    i += cp.units;
    if (sum >= limit) break;
  }
  return i - start;
}

size_t CTextLayout::WordFitIn(std::u16string_view text, size_t start, size_t end, float width) const {
  end = std::min(end, text.size());
  const size_t newline = std::min(text.find(kNewline, start), text.size());
  GlyphWalk walk(paint_);
  const int32_t limit = FixedLimit(width);
  int32_t sum = 0;
  size_t i = start;
  size_t wordStart = start;
  bool previousBlank = true;
  char32_t previous = 0;
  size_t fitted = 0;
  bool overflowed = false;
  while (i < end) {
    const size_t at = i;
    const CodePoint cp = ReadCodePoint(text, i);
    const bool blank = IsBlank(cp.value);
    if (!blank && (previousBlank || BreaksBetween(previous, cp.value))) wordStart = at;
    sum += walk.Step(cp.value);
    i += cp.units;
    if (sum > limit) {
      overflowed = true;
      if (blank) {
        // The line takes the blanks that follow along.
        while (i < end) {
          const CodePoint next = ReadCodePoint(text, i);
          if (!IsBlank(next.value)) break;
          i += next.units;
        }
        fitted = i - start;
      } else if (wordStart != start) {
        fitted = wordStart - start;
      } else {
        // One word longer than the line: broken inside it, after at least one code point.
        fitted = at == start ? i - start : at - start;
      }
      break;
    }
    previousBlank = blank;
    previous = cp.value;
  }
  if (!overflowed) fitted = i - start;
  // A newline ends the line and belongs to it.
  return std::min(fitted, newline + 1 - start);
}

size_t CTextLayout::CharFit(size_t start, size_t end, float width) const { return CharFitIn(text_, start, end, width); }
size_t CTextLayout::WordFit(size_t start, size_t end, float width) const { return WordFitIn(text_, start, end, width); }

uint32_t CTextLayout::CountLines() const {
  const float width = rect.width();
  if (!(width > 0)) return 0;
  if (text_.empty()) return 1;
  uint32_t lines = 0;
  for (size_t start = 0; start < text_.size(); ++lines) {
    const size_t units = wrapMode == WrapMode::kLinesAtCharacters ? CharFit(start, text_.size(), width)
                                                                  : WordFit(start, text_.size(), width);
    start += std::max<size_t>(units, 1);
  }
  return lines;
}

void CTextLayout::Draw(gfx::Canvas& canvas, const gfx::Paint& paint) {
  paint_ = paint;
  const float width = rect.width();
  const size_t length = text_.size();
  if (!(width > 0) || length == 0) return;

  gfx::Paint working = paint;
  working.textAlign = gfx::TextAlign::kLeft;  // placed glyph by glyph from the anchor
  float xAnchor = rect.x0;
  if (paint.textAlign == gfx::TextAlign::kCenter) xAnchor += width * 0.5f;
  if (paint.textAlign == gfx::TextAlign::kRight) xAnchor += width;
  const gfx::FontMetrics metrics = gfx::MetricsOf(paint);
  const float lh = LineHeight();

  const bool atWords = wrapMode == WrapMode::kOneLineAtWords || wrapMode == WrapMode::kLinesAtWords;
  const bool oneLine = wrapMode == WrapMode::kOneLineAtWords || wrapMode == WrapMode::kOneLineAtCharacters;
  float blockHeight = lh;
  if (wrapMode == WrapMode::kLinesAtWords && verticalMode != vertical_mode::kTop) {
    uint32_t lines = 0;
    for (size_t start = 0; start < length; ++lines) start += std::max<size_t>(WordFit(start, length, width), 1);
    blockHeight = float(lines) * lh;
  }
  const float offset = verticalMode == vertical_mode::kTop      ? 0
                       : verticalMode == vertical_mode::kCentre ? (rect.height() - blockHeight) * 0.5f
                                                                : rect.height() - blockHeight;
  float y = rect.y0 + offset - metrics.ascent;

  // Tabs, carriage returns and the newline that ends a line are drawn as spaces.
  std::u16string work = text_;
  size_t nextColor = 0;
  size_t lineStart = 0;
  size_t consumed = 0;
  bool caretDrawn = false;
  lastLine_ = 0;
  lines_[0] = Line{};
  for (;;) {
    size_t units;
    if (atWords) {
      units = std::max<size_t>(WordFitIn(work, lineStart, length, width), 1);
      consumed += units;
      const char16_t last = work[consumed - 1];
      const bool endsInBlank = last == kNewline || (last == kSpace && consumed < length);
      lines_[lastLine_] = Line{consumed - units, endsInBlank ? consumed - 1 : consumed, float(int32_t(y))};
      if (work[lineStart] == kNewline) {
        work[lineStart] = kSpace;
      } else {
        for (size_t i = lineStart; i <= lineStart + units && i < length; ++i) {
          if (work[i] == kNewline) {
            work[i] = kSpace;
            break;
          }
          if (i < lineStart + units && (work[i] == u'\t' || work[i] == u'\r')) work[i] = kSpace;
        }
      }
    } else {
      units = std::max<size_t>(CharFitIn(work, lineStart, length, width), 1);
    }

    const bool visible = metrics.descent + y + metrics.leading > 0;
    float x = xAnchor;
    for (size_t i = lineStart; i < lineStart + units && i < length;) {
      for (; nextColor < colorChanges_.size() && colorChanges_[nextColor].first <= i; ++nextColor)
        working.color = colorChanges_[nextColor].second;
      const CodePoint cp = ReadCodePoint(work, i);
      if (visible) {
        std::u16string glyph(work.substr(i, cp.units));
        for (char16_t& unit : glyph)
          if (unit == u'\t' || unit == u'\r' || unit == kNewline) unit = kSpace;
        canvas.DrawText(glyph, x, y, working);
        x += float(MeasureIn(glyph, 0, glyph.size()));
      }
      i += cp.units;
    }

    if (!caretDrawn && consumed >= caretIndex) {
      DrawCaret(canvas, work, lineStart, units + caretIndex - consumed, xAnchor, y, lh, working);
      caretDrawn = true;
    }
    if (oneLine) break;
    lineStart += units;
    if (lineStart >= length) break;
    y += lh;
    // The next line must still begin above the rectangle's bottom, and find a record.
    if (y + metrics.ascent >= rect.y1 || size_t(lastLine_) + 1 >= kMaxLines) break;
    ++lastLine_;
  }

  // A text that ends in a newline has one more, empty line.
  if (atWords && !oneLine && lineStart >= length && text_.back() == kNewline && size_t(lastLine_) + 1 < kMaxLines) {
    ++lastLine_;
    y += lh;
    lines_[lastLine_] = Line{consumed, consumed, float(int32_t(y))};
  }
}

void CTextLayout::DrawCaret(gfx::Canvas& canvas, std::u16string_view /*work*/, size_t lineStart, size_t offset,
                            float xAnchor, float y, float lh, const gfx::Paint& paint) const {
  if (!caretShown) return;
  const float w = float(MeasureWidth(lineStart, lineStart + offset));
  bool atNextLine = false;
  if (caretIndex > 0 && caretIndex <= text_.size()) {
    const char16_t before = text_[caretIndex - 1];
    if (before == kNewline || before == kSpace) {
      for (uint16_t k = 0; k <= lastLine_; ++k)
        if (caretIndex == lines_[k].end + 1) atNextLine = true;
    }
  }
  float x = xAnchor + w;
  if (atNextLine) {
    x = xAnchor;
    y += lh;
  }
  canvas.DrawLine({x, y}, {x, y - kCaretHeight}, paint);
}

size_t CTextLayout::WalkToX(uint16_t line, float x, int32_t& width) const {
  const Line& record = LineAt(std::min<uint16_t>(line, lastLine_));
  size_t k = 0;
  width = 0;
  while (x > float(width)) {
    if (record.start + k >= record.end) break;
    ++k;
    width = MeasureWidth(record.start, record.start + k);
  }
  return k;
}

size_t CTextLayout::IndexAtX(IndexKind kind, uint16_t line, float x) const {
  int32_t width = 0;
  const size_t k = WalkToX(line, x, width);
  const size_t start = LineAt(std::min<uint16_t>(line, lastLine_)).start;
  if (float(width) == x) return start + k;
  const size_t i = start + k;
  if (i >= text_.size() || text_[i] == kNewline || kind == IndexKind::kAtPosition) return i;
  if (kind == IndexKind::kBeforePosition) return i == 0 ? 0 : i - 1;
  return 0;
}

size_t CTextLayout::CaretIndexAtX(uint16_t line, float x) const {
  if (text_.empty()) return 0;
  int32_t width = 0;
  size_t k = WalkToX(line, x, width);
  const size_t start = LineAt(std::min<uint16_t>(line, lastLine_)).start;
  if (k != 0) {
    const float before = float(MeasureWidth(start, start + k - 1));
    if (float(width) - x > x - before) --k;  // the nearer boundary; a tie keeps the later one
  }
  return start + k;
}

}  // namespace vorn::toolkit
