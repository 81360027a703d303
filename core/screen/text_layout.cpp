#include "core/screen/text_layout.h"

#include <algorithm>
#include <limits>

#include "core/hii/text_measure.h"
#include "core/util/text.h"

namespace vorn::engine {
namespace {

constexpr char16_t kBlank = u' ';
constexpr char16_t kLineFeed = u'\n';
constexpr char16_t kCarriageReturn = u'\r';

// An escape's numbers stand in at most this many characters after its '['.
constexpr size_t kEscapeNumberCharacters = 8;
constexpr size_t kEscapeFirstNumber = 2;  // the position after ESC '['

bool IsLineBreak(char16_t c) { return c == kLineFeed || c == kCarriageReturn; }

bool StartsWithEscape(std::u16string_view text) { return text.size() >= 2 && text[0] == kEscape && text[1] == u'['; }

// The last complete colour escape of a line, when it fits the escape buffer the wrap keeps.
std::u16string_view LastColourEscape(std::u16string_view line) {
  std::u16string_view last;
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    if (line[i] != kEscape || line[i + 1] != u'[') continue;
    const size_t close = line.find(u'm', i + kEscapeFirstNumber);
    if (close == std::u16string_view::npos) break;
    const std::u16string_view escape = line.substr(i, close - i + 1);
    if (escape.size() <= kColorEscapeCapacity) last = escape;
    i = close;
  }
  return last;
}

// Where the wrapped text goes: first only counted, then written into a buffer of that size.
struct CountingSink {
  size_t length = 0;
  void Put(std::u16string_view text) { length += text.size(); }
  void Put(char16_t) { ++length; }
};
struct BufferSink {
  char16_t* next;
  void Put(std::u16string_view text) { next = std::copy(text.begin(), text.end(), next); }
  void Put(char16_t c) { *next++ = c; }
};

// The output line cut from the front of a source line that is too wide, and where the rest starts.
struct Cut {
  std::u16string_view line;
  size_t rest;
};
Cut CutToWidth(std::u16string_view line, uint16_t width) {
  // A first character wider than the width still makes a line of its own, so the wrap goes on.
  const size_t fits = std::max<size_t>(TextCharsInWidth(line, width), 1);
  for (size_t blank = fits - 1; blank >= 1; --blank)
    if (line[blank] == kBlank) return {line.substr(0, blank), blank + 1};
  return {line.substr(0, fits), fits};
}

template <typename Sink>
uint16_t Wrap(std::u16string_view text, uint16_t width, Sink& out) {
  std::u16string_view escapeInForce;
  size_t lines = 0;
  size_t position = 0;
  while (position < text.size()) {
    size_t end = position;
    while (end < text.size() && !IsLineBreak(text[end])) ++end;
    const std::u16string_view source = text.substr(position, end - position);

    std::u16string_view line = source;
    if (TextColumns(source) > width) {
      const Cut cut = CutToWidth(source, width);
      line = cut.line;
      position += cut.rest;
    } else {
      position = end;
      if (position < text.size()) {
        const bool crLf =
            text[position] == kCarriageReturn && position + 1 < text.size() && text[position + 1] == kLineFeed;
        position += crLf ? 2 : 1;
      }
    }

    if (!escapeInForce.empty() && !StartsWithEscape(line)) out.Put(escapeInForce);
    out.Put(line);
    out.Put(kLineFeed);
    if (const std::u16string_view escape = LastColourEscape(line); !escape.empty()) escapeInForce = escape;
    ++lines;
  }
  return uint16_t(std::min<size_t>(lines, std::numeric_limits<uint16_t>::max()));
}

}  // namespace

uint32_t TextColumns(std::u16string_view text) { return StringDisplayWidth(text) / kWidthUnitsPerColumn; }

bool GlyphIsWide(char16_t character) { return TextColumns(std::u16string_view(&character, 1)) == 2; }

uint16_t TextCharsInWidth(std::u16string_view text, uint32_t width) {
  uint32_t used = 0;
  size_t count = 0;
  for (char16_t c : text) {
    used += TextColumns(std::u16string_view(&c, 1));
    if (used > width) break;
    ++count;
  }
  return uint16_t(std::min<size_t>(count, std::numeric_limits<uint16_t>::max()));
}

size_t AnsiColourEscapeParse(std::u16string_view text, ColourEscape& escape) {
  if (!StartsWithEscape(text)) return 0;
  escape = {};
  if (text.size() > kEscapeFirstNumber && text[kEscapeFirstNumber] == u'm') return kEscapeFirstNumber;

  uint8_t number = kEscapeFieldAbsent;
  unsigned separators = 0;
  const size_t last = std::min(text.size(), kEscapeFirstNumber + kEscapeNumberCharacters);
  for (size_t i = kEscapeFirstNumber; i < last; ++i) {
    const char16_t c = text[i];
    if (c == u';') {
      ++separators;
      if (separators == 1) {
        escape.intensity = number;
        number = kEscapeFieldAbsent;
      } else if (separators == 2) {
        escape.foreground = number;
        number = kEscapeFieldAbsent;
      }
    } else {
      // Anything but a separator counts as a digit, as the escapes other drivers send have it.
      const uint8_t digit = uint8_t(c - u'0');
      number = number == kEscapeFieldAbsent ? digit : uint8_t(number * 10 + digit);
    }
    if (i + 1 < text.size() && text[i + 1] == u'm') {
      escape.background = number;
      return i + 1;
    }
  }
  return 0;
}

Result<WrappedText> TextWrapToWidth(std::u16string_view text, uint16_t width) {
  CountingSink counted;
  Wrap(text, width, counted);
  WrappedText wrapped;
  wrapped.text = TRY(fw::PoolNew<char16_t>((counted.length + 1) * sizeof(char16_t), false));
  BufferSink sink{wrapped.text.get()};
  wrapped.lineCount = Wrap(text, width, sink);
  *sink.next = 0;
  wrapped.length = counted.length;
  return wrapped;
}

}  // namespace vorn::engine
