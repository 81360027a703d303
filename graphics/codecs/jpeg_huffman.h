// Huffman decoding of a JPEG scan: canonical code tables built from the file's counts, and the
// bit reader over the entropy-coded bytes. The reader never reads past the scan: at a marker or
// at the end of the data it supplies zero bits and remembers that it did, so a decoder that used
// them can tell the data was cut short.
#pragma once

#include <array>
#include <cstdint>

#include "graphics/codecs/jpeg_markers.h"

namespace vorn::gfx {

class JpegHuffmanTable {
 public:
  // Codes up to this many bits long are found with one lookup; longer ones by their lengths.
  static constexpr int kFastBits = 9;
  static constexpr int kMaxLength = 16;
  static constexpr size_t kMaxSymbols = 256;

  // The symbol of the code at the top of `bits` (the next 16 bits of the scan, first bit in bit
  // 15) and its length; a length of 0 when no code of up to 16 bits matches.
  struct Match {
    uint8_t symbol;
    uint8_t length;
  };
  Match Find(uint32_t bits) const {
    const uint16_t fast = fast_[bits >> (kMaxLength - kFastBits)];
    if (fast != 0) return {uint8_t(fast), uint8_t(fast >> 8)};
    return FindLong(bits);
  }

 private:
  friend Result<JpegHuffmanTable> JpegBuildHuffmanCodes(const JpegHuffmanSpec& spec);
  Match FindLong(uint32_t bits) const;

  std::array<uint16_t, 1 << kFastBits> fast_{};        // (length << 8) | symbol, or 0
  std::array<int32_t, kMaxLength + 1> maxCode_{};      // the last code of each length, -1 for none
  std::array<int32_t, kMaxLength + 1> firstSymbol_{};  // symbol index of the length's first code
  std::array<int32_t, kMaxLength + 1> firstCode_{};
  std::array<uint8_t, kMaxSymbols> symbols_{};
};

// Assigns the canonical codes: shortest first, each length's codes counting up from twice the
// last code of the length before. Fails with EFI_UNSUPPORTED when the counts ask for more codes
// of a length than there are.
Result<JpegHuffmanTable> JpegBuildHuffmanCodes(const JpegHuffmanSpec& spec);

class JpegBitReader {
 public:
  explicit JpegBitReader(Bytes scan) : cursor_(scan.data()), end_(scan.data() + scan.size()) {}

  // The next symbol of the table, or false when no code matches.
  bool Decode(const JpegHuffmanTable& table, uint8_t& symbol) {
    if (bits_ < kMinimumBits) Refill();
    const JpegHuffmanTable::Match match = table.Find(uint32_t(buffer_ >> (64 - JpegHuffmanTable::kMaxLength)));
    if (match.length == 0) return false;
    Consume(match.length);
    symbol = match.symbol;
    return true;
  }

  // `count` (0 to 15) more bits as a signed value, by the standard's EXTEND rule: a value whose
  // top bit is 0 stands for value - 2^count + 1.
  int32_t Extended(uint32_t count) {
    if (count == 0) return 0;
    if (bits_ < kMinimumBits) Refill();
    const int32_t value = int32_t(buffer_ >> (64 - count));
    Consume(int32_t(count));
    return value < (1 << (count - 1)) ? value - (1 << count) + 1 : value;
  }

  // True once the decoder has used bits that the scan did not have.
  bool Overrun() const { return bits_ < padding_; }

  // At the end of a restart interval: when the data stand at a restart marker, passes it and
  // starts afresh at the byte after it. False, changing nothing, when they do not.
  bool PassRestartMarker();

 private:
  static constexpr int32_t kMinimumBits = 32;  // a code and its extra bits

  void Consume(int32_t count) {
    buffer_ <<= count;
    bits_ -= count;
  }
  void Refill();

  const uint8_t* cursor_;
  const uint8_t* end_;
  uint64_t buffer_ = 0;   // unread bits, the next one in bit 63
  int32_t bits_ = 0;      // how many of them there are
  int32_t padding_ = 0;   // how many of them are zeros put in past a marker or the end
  bool stopped_ = false;  // at a marker or the end: only zeros follow
};

}  // namespace vorn::gfx
