#include "graphics/codecs/jpeg_huffman.h"

#include <cstring>

namespace vorn::gfx {
namespace {

inline constexpr uint8_t kMarkerPrefix = 0xFF;
inline constexpr uint8_t kStuffedZero = 0x00;  // FF 00 in a scan is the data byte FF
inline constexpr uint8_t kRst0 = 0xD0;
inline constexpr uint8_t kRst7 = 0xD7;
inline constexpr int32_t kBufferBits = 64;
inline constexpr int32_t kByteBits = 8;

}  // namespace

Result<JpegHuffmanTable> JpegBuildHuffmanCodes(const JpegHuffmanSpec& spec) {
  size_t total = 0;
  for (uint8_t count : spec.counts) total += count;
  if (total > JpegHuffmanTable::kMaxSymbols || spec.symbols.size() < total) return Fail(status::kUnsupported);
  JpegHuffmanTable table;
  int32_t code = 0;
  int32_t symbol = 0;
  for (int32_t length = 1; length <= JpegHuffmanTable::kMaxLength; ++length) {
    const int32_t count = spec.counts[length - 1];
    table.firstCode_[length] = code;
    table.firstSymbol_[length] = symbol;
    table.maxCode_[length] = count == 0 ? -1 : code + count - 1;
    if (code + count > (1 << length)) return Fail(status::kUnsupported);
    for (int32_t i = 0; i < count; ++i, ++code, ++symbol) {
      table.symbols_[symbol] = spec.symbols[symbol];
      if (length > JpegHuffmanTable::kFastBits) continue;
      // Every lookup index that starts with this code finds it.
      const int32_t spread = JpegHuffmanTable::kFastBits - length;
      for (int32_t fill = 0; fill < (1 << spread); ++fill)
        table.fast_[(code << spread) | fill] = uint16_t(length << 8 | spec.symbols[symbol]);
    }
    code <<= 1;
  }
  return table;
}

JpegHuffmanTable::Match JpegHuffmanTable::FindLong(uint32_t bits) const {
  for (int32_t length = kFastBits + 1; length <= kMaxLength; ++length) {
    const int32_t code = int32_t(bits >> (kMaxLength - length));
    if (code <= maxCode_[length] && code >= firstCode_[length])
      return {symbols_[firstSymbol_[length] + code - firstCode_[length]], uint8_t(length)};
  }
  return {0, 0};
}

namespace {

// True when one of the word's bytes is FF: only then must the bytes be looked at one by one.
bool HasMarkerPrefix(uint64_t word) {
  const uint64_t inverted = ~word;
  return ((inverted - 0x0101010101010101) & ~inverted & 0x8080808080808080) != 0;
}

}  // namespace

void JpegBitReader::Refill() {
  if (bits_ > kBufferBits - kByteBits) return;
  // Most of a scan is plain bytes: take as many as fit at once.
  if (!stopped_ && end_ - cursor_ >= 8) {
    uint64_t word;
    std::memcpy(&word, cursor_, sizeof word);
    word = __builtin_bswap64(word);
    if (!HasMarkerPrefix(word)) {
      const int32_t bytes = (kBufferBits - bits_) / kByteBits;
      const int32_t added = bytes * kByteBits;
      buffer_ |= (added == kBufferBits ? word : word >> (kBufferBits - added)) << (kBufferBits - bits_ - added);
      cursor_ += bytes;
      bits_ += added;
      return;
    }
  }
  while (bits_ <= kBufferBits - kByteBits) {
    uint8_t byte = 0;
    if (!stopped_) {
      if (cursor_ != end_ && *cursor_ != kMarkerPrefix) {
        byte = *cursor_++;
      } else if (end_ - cursor_ >= 2 && cursor_[1] == kStuffedZero) {
        byte = kMarkerPrefix;
        cursor_ += 2;
      } else {
        stopped_ = true;  // the data ended, or a marker ends it; the cursor stays on the marker
      }
    }
    if (stopped_) padding_ += kByteBits;
    buffer_ |= uint64_t(byte) << (kBufferBits - kByteBits - bits_);
    bits_ += kByteBits;
  }
}

bool JpegBitReader::PassRestartMarker() {
  Refill();  // at a true interval end only padding bits are left before the marker
  if (!stopped_ || end_ - cursor_ < 2 || cursor_[1] < kRst0 || cursor_[1] > kRst7) return false;
  cursor_ += 2;
  buffer_ = 0;
  bits_ = 0;
  padding_ = 0;
  stopped_ = false;
  return true;
}

}  // namespace vorn::gfx
