#include "graphics/codecs/jpeg_decoder.h"

#include <algorithm>
#include <memory>
#include <new>

#include "graphics/codecs/jpeg_huffman.h"
#include "graphics/color.h"

namespace vorn::gfx {
namespace {

// The natural (row-major) position of each coefficient in zig-zag order.
constexpr uint8_t kNaturalOrder[kBlockSize] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                               12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                               35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                               58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

constexpr int kBlockSide = 8;
constexpr uint8_t kEndOfBlock = 0x00;
constexpr uint8_t kExtraBitsMask = 0x0F;  // low nibble of a symbol: how many value bits follow
constexpr int kRunShift = 4;              // high nibble of an AC symbol: zeros skipped before it
constexpr int16_t kLevelShift = 128;
// Each block takes at least one DC code and one end-of-block code.
constexpr uint64_t kLeastBitsPerBlock = 2;

// The transform's and the colour conversion's constants, in 14-bit fixed point.
constexpr int kFixedShift = 14;
constexpr int32_t kCos4 = 11585;  // cos(pi/4)
constexpr int32_t kEven2 = 8867;  // the even part's rotation
constexpr int32_t kEven3 = 21407;
constexpr int32_t kOdd0 = 8352;  // the odd part's output factors
constexpr int32_t kOdd1 = 9852;
constexpr int32_t kOdd2 = 14745;
constexpr int32_t kOdd3 = 41990;
constexpr int32_t kLumaFactor = 16384;
constexpr int32_t kCrToRed = 23400;
constexpr int32_t kCbToGreen = 5638;
constexpr int32_t kCrToGreen = 11700;
constexpr int32_t kCbToBlue = 28190;
constexpr int kCbToBlueFineShift = 3;  // blue also gets (Cb x kCbToGreen) / 8

// A product of the transform: 32 bits, wrapping on overflow as the hardware's does (only a
// damaged file gets there), then the arithmetic shift.
inline int32_t Scaled(int32_t value, int32_t factor) {
  return int32_t(uint32_t(value) * uint32_t(factor)) >> kFixedShift;
}

template <int kStride>
inline void IdctPass(int16_t* values) {
  const int32_t x0 = values[0], x1 = values[kStride], x2 = values[2 * kStride], x3 = values[3 * kStride];
  const int32_t x4 = values[4 * kStride], x5 = values[5 * kStride], x6 = values[6 * kStride], x7 = values[7 * kStride];

  const int32_t a0 = Scaled(x0, kCos4), a4 = Scaled(x4, kCos4);
  const int32_t e0 = a0 + a4, e1 = a0 - a4;
  const int32_t s26 = Scaled(x2 + x6, kCos4);
  const int32_t c2 = Scaled(x2 + s26, kEven2), c3 = Scaled(x2 - s26, kEven3);
  const int32_t even0 = e0 + c2, even3 = e0 - c2, even1 = e1 + c3, even2 = e1 - c3;

  const int32_t s35 = Scaled(x3 + x5, kCos4);
  const int32_t s1357 = Scaled(x1 + x3 + x5 + x7, kCos4);
  const int32_t d1 = Scaled(x1 + x3 + s1357, kEven2), d2 = Scaled(x1 + x3 - s1357, kEven3);
  const int32_t o0 = Scaled(x1 + s35 + d1, kOdd0), o3 = Scaled(x1 + s35 - d1, kOdd3);
  const int32_t o1 = Scaled(x1 - s35 + d2, kOdd1), o2 = Scaled(x1 - s35 - d2, kOdd2);

  values[0] = int16_t((even0 + o0) >> 1);
  values[7 * kStride] = int16_t((even0 - o0) >> 1);
  values[kStride] = int16_t((even1 + o1) >> 1);
  values[6 * kStride] = int16_t((even1 - o1) >> 1);
  values[2 * kStride] = int16_t((even2 + o2) >> 1);
  values[5 * kStride] = int16_t((even2 - o2) >> 1);
  values[3 * kStride] = int16_t((even3 + o3) >> 1);
  values[4 * kStride] = int16_t((even3 - o3) >> 1);
}

// A colour channel from its 14-bit fixed-point value: the low 16 bits of the whole part, 0 when
// they read as negative and 255 when above it.
inline uint32_t Channel(int32_t fixed) {
  const int16_t low = int16_t(fixed >> kFixedShift);
  return uint32_t(std::clamp<int16_t>(low, 0, 255));
}

// The chroma part of a pixel's three channels, shared by every pixel of one chroma sample.
struct ChromaTerms {
  int32_t red;
  int32_t green;
  int32_t blue;
};

inline ChromaTerms TermsOf(int32_t cb, int32_t cr) {
  return {cr * kCrToRed, -cb * kCbToGreen - cr * kCrToGreen,
          cb * kCbToBlue + ((cb * kCbToGreen) >> kCbToBlueFineShift)};
}

inline uint32_t RgbOf(int32_t y, const ChromaTerms& chroma) {
  const int32_t luma = y * kLumaFactor;
  return Channel(luma + chroma.red) << 16 | Channel(luma + chroma.green) << 8 | Channel(luma + chroma.blue);
}

// The chroma terms of a run of pixels, one array a channel, so that a row converts in one simple
// loop the compiler can run several pixels at a time.
template <size_t N>
struct ChromaPlanes {
  int32_t red[N];
  int32_t green[N];
  int32_t blue[N];

  void Set(size_t i, const ChromaTerms& terms) {
    red[i] = terms.red;
    green[i] = terms.green;
    blue[i] = terms.blue;
  }
};

template <size_t N>
inline void ConvertRow(const int16_t* luma, const ChromaPlanes<N>& chroma, uint32_t* out) {
  for (size_t i = 0; i < N; ++i) {
    const int32_t y = luma[i] * kLumaFactor;
    out[i] =
        kAlphaMask | Channel(y + chroma.red[i]) << 16 | Channel(y + chroma.green[i]) << 8 | Channel(y + chroma.blue[i]);
  }
}

// A converted row into the bitmap, cut at its right edge.
template <size_t N>
inline void StoreRow(const int16_t* luma, const ChromaPlanes<N>& chroma, uint32_t* out, uint32_t columns) {
  if (columns == N) {
    ConvertRow(luma, chroma, out);
    return;
  }
  uint32_t row[N];
  ConvertRow(luma, chroma, row);
  std::copy_n(row, columns, out);
}

// The transform of a block whose coefficients are all zero but the first: one value throughout.
int16_t FlatValue(int16_t dc) {
  const int16_t row = int16_t(Scaled(dc, kCos4) >> 1);
  return int16_t(Scaled(row, kCos4) >> 1);
}

bool OnlyFirstOfEight(const int16_t* values, int stride) {
  for (int i = 1; i < kBlockSide; ++i)
    if (values[i * stride] != 0) return false;
  return true;
}

// Rows, then columns; a line with nothing but its first value transforms to that value halved
// and scaled, which is what the full pass gives too.
void InverseTransform(int16_t* block, int lastCoefficient) {
  if (lastCoefficient == 0) {
    std::fill_n(block, kBlockSize, FlatValue(block[0]));
    return;
  }
  for (int row = 0; row < kBlockSide; ++row) {
    int16_t* line = block + row * kBlockSide;
    if (!OnlyFirstOfEight(line, 1)) {
      IdctPass<1>(line);
    } else if (line[0] != 0) {
      std::fill_n(line, kBlockSide, int16_t(Scaled(line[0], kCos4) >> 1));
    }
  }
  for (int column = 0; column < kBlockSide; ++column) {
    int16_t* line = block + column;
    if (!OnlyFirstOfEight(line, kBlockSide)) {
      IdctPass<kBlockSide>(line);
    } else {
      const int16_t value = int16_t(Scaled(line[0], kCos4) >> 1);
      for (int i = 0; i < kBlockSide; ++i) line[i * kBlockSide] = value;
    }
  }
}

struct ComponentTables {
  JpegHuffmanTable dc;
  JpegHuffmanTable ac;
  const JpegQuantTable* quant = nullptr;
};

// The decode of one scan into a bitmap of the frame's size. Large (its code tables), so it lives
// on the heap rather than the firmware's small stack.
class ScanDecoder {
 public:
  ScanDecoder(const JpegFrame& frame, Bitmap& out) : frame_(frame), out_(out), reader_(frame.scan) {}

  Result<void> BuildTables() {
    for (size_t set = 0; set < kTableSets; ++set) {
      tables_[set].dc = TRY(JpegBuildHuffmanCodes(frame_.dc[set]));
      tables_[set].ac = TRY(JpegBuildHuffmanCodes(frame_.ac[set]));
      tables_[set].quant = &frame_.quant[set];
    }
    return Ok();
  }

  Result<void> Run() {
    const bool half = frame_.sampling == JpegSampling::Half420;
    const uint32_t side = half ? 2 * kBlockSide : kBlockSide;
    const uint32_t across = (frame_.width + side - 1) / side;
    const uint32_t down = (frame_.height + side - 1) / side;
    uint32_t decoded = 0;
    for (uint32_t row = 0; row < down; ++row) {
      for (uint32_t column = 0; column < across; ++column) {
        if (half ? !DecodeMcu420(column * side, row * side) : !DecodeMcu444(column * side, row * side))
          return Fail(status::kUnsupported);
        if (reader_.Overrun()) return Fail(status::kUnsupported);
        ++decoded;
        if (frame_.restartInterval != 0 && decoded % frame_.restartInterval == 0 && reader_.PassRestartMarker())
          predictors_ = {};
      }
    }
    return Ok();
  }

 private:
  enum Component : uint8_t { kY, kCb, kCr };

  // One block: its coefficients decoded, dequantised and transformed into samples.
  bool DecodeBlock(JpegTableSet set, Component component, int16_t* block) {
    const ComponentTables& tables = tables_[set];
    const JpegQuantTable& quant = *tables.quant;
    std::fill_n(block, kBlockSize, 0);
    uint8_t symbol;
    if (!reader_.Decode(tables.dc, symbol)) return false;
    int16_t& predictor = predictors_[component];
    predictor = int16_t(predictor + reader_.Extended(symbol & kExtraBitsMask));
    block[0] = int16_t(predictor * quant[0]);
    int last = 0;
    for (int k = 1; k < int(kBlockSize); ++k) {
      if (!reader_.Decode(tables.ac, symbol)) return false;
      if (symbol == kEndOfBlock) break;
      k += symbol >> kRunShift;
      if (k >= int(kBlockSize)) return false;  // a run past the last coefficient
      block[kNaturalOrder[k]] = int16_t(reader_.Extended(symbol & kExtraBitsMask) * quant[k]);
      last = k;
    }
    InverseTransform(block, last);
    if (set == kLumaTables)
      for (size_t i = 0; i < kBlockSize; ++i) block[i] = int16_t(block[i] + kLevelShift);
    return true;
  }

  bool DecodeMcu444(uint32_t x, uint32_t y) {
    if (!DecodeBlock(kLumaTables, kY, luma_[0]) || !DecodeBlock(kChromaTables, kCb, cb_) ||
        !DecodeBlock(kChromaTables, kCr, cr_))
      return false;
    const uint32_t rows = std::min<uint32_t>(kBlockSide, frame_.height - y);
    const uint32_t columns = std::min<uint32_t>(kBlockSide, frame_.width - x);
    ChromaPlanes<kBlockSide> chroma;
    for (uint32_t r = 0; r < rows; ++r) {
      for (uint32_t c = 0; c < kBlockSide; ++c)
        chroma.Set(c, TermsOf(cb_[r * kBlockSide + c], cr_[r * kBlockSide + c]));
      StoreRow(luma_[0] + r * kBlockSide, chroma, out_.Row(int32_t(y + r)) + x, columns);
    }
    return true;
  }

  // Four luma blocks (top left, top right, bottom left, bottom right), then one of each chroma
  // component spread over the 16 x 16 pixels, each sample over a 2 x 2 square.
  bool DecodeMcu420(uint32_t x, uint32_t y) {
    for (auto& block : luma_)
      if (!DecodeBlock(kLumaTables, kY, block)) return false;
    if (!DecodeBlock(kChromaTables, kCb, cb_) || !DecodeBlock(kChromaTables, kCr, cr_)) return false;
    constexpr uint32_t kSide = 2 * kBlockSide;
    const uint32_t rows = std::min(kSide, frame_.height - y);
    const uint32_t columns = std::min(kSide, frame_.width - x);
    ChromaPlanes<kSide> chroma;
    int16_t luma[kSide];
    for (uint32_t r = 0; r < rows; ++r) {
      if (r % 2 == 0) {
        const uint32_t first = (r / 2) * kBlockSide;
        for (uint32_t c = 0; c < kSide; ++c) chroma.Set(c, TermsOf(cb_[first + c / 2], cr_[first + c / 2]));
      }
      const int16_t* left = luma_[(r / kBlockSide) * 2] + (r % kBlockSide) * kBlockSide;
      std::copy_n(left, kBlockSide, luma);
      std::copy_n(left + kBlockSize, kBlockSide, luma + kBlockSide);  // the next block of the same half
      StoreRow(luma, chroma, out_.Row(int32_t(y + r)) + x, columns);
    }
    return true;
  }

  const JpegFrame& frame_;
  Bitmap& out_;
  JpegBitReader reader_;
  ComponentTables tables_[kTableSets];
  std::array<int16_t, 3> predictors_{};
  int16_t luma_[4][kBlockSize];
  int16_t cb_[kBlockSize];
  int16_t cr_[kBlockSize];
};

// A scan too short to hold even the smallest coding of every block is refused before the bitmap
// is allocated: a few bytes cannot make a large picture.
bool ScanCanHold(const JpegFrame& frame) {
  const bool half = frame.sampling == JpegSampling::Half420;
  const uint64_t side = half ? 2 * kBlockSide : kBlockSide;
  const uint64_t mcus = ((frame.width + side - 1) / side) * ((frame.height + side - 1) / side);
  const uint64_t blocks = mcus * (half ? 6 : 3);
  return uint64_t(frame.scan.size()) * 8 >= blocks * kLeastBitsPerBlock;
}

}  // namespace

void JpegIdctPass(int16_t* values, int stride) {
  if (stride == 1) {
    IdctPass<1>(values);
  } else {
    IdctPass<kBlockSide>(values);
  }
}

uint32_t JpegYCbCrToRgb(int16_t y, int16_t cb, int16_t cr) { return RgbOf(y, TermsOf(cb, cr)); }

Result<Bitmap> JpegDecode(Bytes data, JpegDialect dialect) {
  const JpegFrame frame = TRY(JpegParseMarkers(data, dialect));
  if (frame.width > uint32_t(Bitmap::kMaxSide) || frame.height > uint32_t(Bitmap::kMaxSide) || !ScanCanHold(frame))
    return Fail(status::kUnsupported);
  Bitmap out = TRY(Bitmap::Create(int32_t(frame.width), int32_t(frame.height)));
  out.SetOpaque(true);
  std::unique_ptr<ScanDecoder> decoder(new (std::nothrow_t{}) ScanDecoder(frame, out));
  if (!decoder) return Fail(status::kOutOfResources);
  TRY(decoder->BuildTables());
  TRY(decoder->Run());
  return out;
}

}  // namespace vorn::gfx
