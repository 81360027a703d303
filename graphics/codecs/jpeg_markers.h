// The marker walk of the JPEG decoder: from the file's bytes to a checked description of one
// baseline frame (its size, sampling, tables, restart interval and entropy-coded data). Nothing
// behind this walk reads the file's headers again.
#pragma once

#include <array>
#include <cstdint>

#include "platform/base/bytes.h"

namespace vorn::gfx {

// Which rules a file must meet. Logos come from the firmware volume and may carry restart
// intervals; pictures are asked of the image cache and must be JFIF files without them.
enum class JpegDialect : uint8_t { Logo, Picture };

// The two chroma layouts the decoder knows: every component at full resolution, or luma at
// twice the chroma resolution both ways.
enum class JpegSampling : uint8_t { Full444, Half420 };

inline constexpr size_t kBlockSize = 64;
inline constexpr size_t kHuffmanLengths = 16;

// A quantisation table as the file stores it, in zig-zag order.
using JpegQuantTable = std::array<uint16_t, kBlockSize>;

// A Huffman table as the file stores it: how many codes of each length 1 to 16, and their
// symbols in code order.
struct JpegHuffmanSpec {
  std::array<uint8_t, kHuffmanLengths> counts{};
  Bytes symbols;
};

// The two table sets: luma and chroma.
enum JpegTableSet : uint8_t { kLumaTables = 0, kChromaTables = 1, kTableSets = 2 };

struct JpegFrame {
  uint32_t width = 0;
  uint32_t height = 0;
  JpegSampling sampling = JpegSampling::Full444;
  std::array<JpegQuantTable, kTableSets> quant{};
  std::array<JpegHuffmanSpec, kTableSets> dc{};
  std::array<JpegHuffmanSpec, kTableSets> ac{};
  uint16_t restartInterval = 0;  // MCUs between restart markers; 0 for none
  Bytes scan;                    // the entropy-coded data, up to the end of the file
};

// Walks the markers up to the start of the scan. Fails with EFI_UNSUPPORTED for anything the
// decoder does not take: another coding process, a segment outside the file, missing or extra
// tables, a frame that is not three 8-bit components in one of the two layouts, a zero size, or
// (for pictures) a missing JFIF header or a restart interval.
Result<JpegFrame> JpegParseMarkers(Bytes data, JpegDialect dialect);

}  // namespace vorn::gfx
