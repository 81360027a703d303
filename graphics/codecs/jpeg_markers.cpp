#include "graphics/codecs/jpeg_markers.h"

#include <algorithm>

namespace vorn::gfx {
namespace {

namespace marker {
inline constexpr uint8_t kPrefix = 0xFF;
inline constexpr uint8_t kSof0 = 0xC0;  // baseline sequential, Huffman coded
inline constexpr uint8_t kDht = 0xC4;
inline constexpr uint8_t kRst0 = 0xD0;
inline constexpr uint8_t kRst7 = 0xD7;
inline constexpr uint8_t kSoi = 0xD8;
inline constexpr uint8_t kEoi = 0xD9;
inline constexpr uint8_t kSos = 0xDA;
inline constexpr uint8_t kDqt = 0xDB;
inline constexpr uint8_t kDri = 0xDD;
inline constexpr uint8_t kApp0 = 0xE0;
inline constexpr uint8_t kApp15 = 0xEF;
inline constexpr uint8_t kFirstReserved = 0xF0;  // JPG0 to JPG13 and COM: skipped
inline constexpr uint8_t kLastReserved = 0xFE;
}  // namespace marker

// A segment's length field counts itself.
inline constexpr uint16_t kLengthFieldSize = 2;
inline constexpr uint8_t kSamplePrecision = 8;
inline constexpr uint8_t kComponents = 3;
inline constexpr uint8_t kFullSampling = 0x11;  // one horizontal, one vertical
inline constexpr uint8_t kDoubleSampling = 0x22;
inline constexpr uint16_t kSosLength = kLengthFieldSize + 1 + 2 * kComponents + 3;
inline constexpr uint16_t kDriLength = kLengthFieldSize + 2;
// The JFIF identifier that opens the APP0 segment of a JFIF file: "JFIF" and a zero byte.
inline constexpr uint8_t kJfifIdentifier[] = {'J', 'F', 'I', 'F', 0};
// Table class (high nibble) and destination (low nibble) of the four Huffman tables.
inline constexpr uint8_t kDcLuma = 0x00, kDcChroma = 0x01, kAcLuma = 0x10, kAcChroma = 0x11;
// The most codes a baseline table can need: DC categories 0 to 11, and every run/size pair.
inline constexpr size_t kMaxDcCodes = 12;
inline constexpr size_t kMaxAcCodes = 162;
inline constexpr size_t kQuantTables = 2;
inline constexpr size_t kHuffmanTables = 4;

Result<uint16_t> BigEndian16(ByteReader& in) {
  const Bytes raw = TRY(in.Take(2));
  return uint16_t(raw[0] << 8 | raw[1]);
}

class MarkerWalk {
 public:
  MarkerWalk(Bytes data, JpegDialect dialect) : in_(data), dialect_(dialect) {}

  Result<JpegFrame> Run() {
    TRY(ExpectMarker(marker::kSoi));
    for (;;) {
      if (TRY(in_.U8()) != marker::kPrefix) return Refuse();
      const uint8_t code = TRY(in_.U8());
      if (code == marker::kSoi || (code >= marker::kRst0 && code <= marker::kRst7)) continue;  // no length
      if (code == marker::kEoi) return Refuse();  // an image without a scan
      const uint16_t length = TRY(BigEndian16(in_));
      if (length < kLengthFieldSize) return Refuse();
      ByteReader body(TRY(in_.Take(length - kLengthFieldSize)));
      if (code == marker::kSos) {
        TRY(StartOfScan(body, length));
        return Finish();
      }
      TRY(Segment(code, body));
    }
  }

 private:
  static Failure Refuse() { return Fail(status::kUnsupported); }

  Result<void> ExpectMarker(uint8_t code) {
    if (TRY(in_.U8()) != marker::kPrefix || TRY(in_.U8()) != code) return Refuse();
    return Ok();
  }

  Result<void> Segment(uint8_t code, ByteReader& body) {
    switch (code) {
      case marker::kSof0: return StartOfFrame(body);
      case marker::kDht: return HuffmanTables(body);
      case marker::kDqt: return QuantTables(body);
      case marker::kDri: return RestartInterval(body);
      case marker::kApp0: return Application0(body);
      default:
        if (code > marker::kApp0 && code <= marker::kApp15) return Ok();
        if (code >= marker::kFirstReserved && code <= marker::kLastReserved) return Ok();
        return Refuse();  // other coding processes, DNL, hierarchical and arithmetic-coding markers
    }
  }

  Result<void> StartOfFrame(ByteReader& body) {
    if (haveFrame_) return Refuse();
    haveFrame_ = true;
    if (TRY(body.U8()) != kSamplePrecision) return Refuse();
    frame_.height = TRY(BigEndian16(body));
    frame_.width = TRY(BigEndian16(body));
    if (frame_.width == 0 || frame_.height == 0) return Refuse();
    if (TRY(body.U8()) != kComponents) return Refuse();
    for (uint8_t component = 0; component < kComponents; ++component) {
      TRY(body.U8());  // identifier: components are taken in order
      const uint8_t sampling = TRY(body.U8());
      TRY(body.U8());  // quantisation table: luma for the first component, chroma for the others
      if (component == 0 && sampling == kDoubleSampling) {
        frame_.sampling = JpegSampling::Half420;
      } else if (sampling != kFullSampling) {
        return Refuse();
      }
    }
    return Ok();
  }

  Result<void> QuantTables(ByteReader& body) {
    while (!body.AtEnd()) {
      const uint8_t id = TRY(body.U8());  // precision in the high nibble: 8-bit tables only
      const Bytes values = TRY(body.Take(kBlockSize));
      if (id >= kTableSets || haveQuant_[id]) return Refuse();
      haveQuant_[id] = true;
      ++quantCount_;
      std::copy(values.begin(), values.end(), frame_.quant[id].begin());
    }
    return Ok();
  }

  Result<void> HuffmanTables(ByteReader& body) {
    while (!body.AtEnd()) {
      const uint8_t id = TRY(body.U8());
      JpegHuffmanSpec spec;
      const Bytes counts = TRY(body.Take(kHuffmanLengths));
      std::copy(counts.begin(), counts.end(), spec.counts.begin());
      size_t total = 0;
      for (uint8_t count : spec.counts) total += count;
      spec.symbols = TRY(body.Take(total));
      TRY(Install(id, spec, total));
      ++huffmanCount_;
    }
    return Ok();
  }

  Result<void> Install(uint8_t id, const JpegHuffmanSpec& spec, size_t codes) {
    const bool dc = id == kDcLuma || id == kDcChroma;
    if (!dc && id != kAcLuma && id != kAcChroma) return Refuse();
    if (codes > (dc ? kMaxDcCodes : kMaxAcCodes)) return Refuse();
    const size_t set = id & 0x0F;
    bool& seen = dc ? haveDc_[set] : haveAc_[set];
    if (seen) return Refuse();
    seen = true;
    (dc ? frame_.dc : frame_.ac)[set] = spec;
    return Ok();
  }

  Result<void> RestartInterval(ByteReader& body) {
    if (dialect_ == JpegDialect::Picture) return Refuse();
    if (body.Remaining() != kDriLength - kLengthFieldSize) return Refuse();
    frame_.restartInterval = TRY(BigEndian16(body));
    return Ok();
  }

  Result<void> Application0(ByteReader& body) {
    const Bytes identifier = body.Peek().first(std::min(body.Remaining(), sizeof kJfifIdentifier));
    if (std::equal(identifier.begin(), identifier.end(), std::begin(kJfifIdentifier), std::end(kJfifIdentifier)))
      jfif_ = true;
    return Ok();
  }

  // The scan header: three components, in frame order, with the fixed table assignment.
  Result<void> StartOfScan(ByteReader& body, uint16_t length) {
    if (!haveFrame_ || length != kSosLength || TRY(body.U8()) != kComponents) return Refuse();
    frame_.scan = in_.Rest();
    return Ok();
  }

  Result<JpegFrame> Finish() {
    const bool tables = quantCount_ == kQuantTables && huffmanCount_ == kHuffmanTables;
    if (!tables || !haveQuant_[kLumaTables] || !haveQuant_[kChromaTables]) return Refuse();
    if (!haveDc_[kLumaTables] || !haveDc_[kChromaTables] || !haveAc_[kLumaTables] || !haveAc_[kChromaTables])
      return Refuse();
    if (dialect_ == JpegDialect::Picture && !jfif_) return Refuse();
    return frame_;
  }

  ByteReader in_;
  JpegDialect dialect_;
  JpegFrame frame_;
  bool haveFrame_ = false;
  bool jfif_ = false;
  size_t quantCount_ = 0;
  size_t huffmanCount_ = 0;
  std::array<bool, kTableSets> haveQuant_{};
  std::array<bool, kTableSets> haveDc_{};
  std::array<bool, kTableSets> haveAc_{};
};

}  // namespace

Result<JpegFrame> JpegParseMarkers(Bytes data, JpegDialect dialect) {
  auto frame = MarkerWalk(data, dialect).Run();
  // A walk that ran off the end of the file is as unusable as a marker it does not know.
  if (!frame) return Fail(status::kUnsupported);
  return frame;
}

}  // namespace vorn::gfx
