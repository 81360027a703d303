#include "netupdate/client/zip_entry.h"

#include <zlib.h>

#include <algorithm>
#include <optional>

#include "platform/libguard/library_guard.h"

namespace vorn::net {
namespace {

constexpr uint32_t kLocalHeaderSignature = 0x04034B50;  // "PK\3\4"
constexpr uint16_t kMethodDeflated = 8;
constexpr uint16_t kFlagEncrypted = 0x0001;
// Sizes and CRC follow the data instead of standing in the header (a zip written to a pipe).
constexpr uint16_t kFlagDataDescriptor = 0x0008;
constexpr uint16_t kFlagStrongEncryption = 0x0040;
constexpr uint32_t kZip64Marker = 0xFFFFFFFF;
constexpr int kRawDeflateWindow = -MAX_WBITS;
// Bytes inflated per guarded call: the guard masks interrupts, so its stretches stay short.
constexpr size_t kInflateChunk = 64 * 1024;

struct LocalHeader {
  uint32_t signature;
  uint16_t versionNeeded;
  uint16_t flags;
  uint16_t method;
  uint16_t modifiedTime;
  uint16_t modifiedDate;
  uint32_t crc32;
  uint32_t compressedSize;
  uint32_t uncompressedSize;
  uint16_t nameLength;
  uint16_t extraLength;
} __attribute__((packed));
static_assert(sizeof(LocalHeader) == 30);
static_assert(offsetof(LocalHeader, crc32) == 14);
static_assert(offsetof(LocalHeader, nameLength) == 26);

bool IsSeparator(uint8_t c) { return c == '/' || c == '\\'; }

}  // namespace

std::optional<std::u16string> EntryFileName(Bytes rawName) {
  size_t start = rawName.size();
  while (start > 0 && !IsSeparator(rawName[start - 1])) --start;
  const Bytes last = rawName.subspan(start);
  if (last.empty() || last.size() > kEntryNameLimit) return std::nullopt;
  std::u16string name;
  for (uint8_t c : last) {
    if (c < 0x20 || c == 0x7F) return std::nullopt;
    name.push_back(char16_t(c));
  }
  if (name == u"." || name == u"..") return std::nullopt;
  return name;
}

Result<ZipEntry> ReadFirstEntry(Bytes archive) {
  ByteReader in(archive);
  const auto header = in.Struct<LocalHeader>();
  if (!header || header->signature != kLocalHeaderSignature) return Fail(status::kVolumeCorrupted);
  if (header->flags & (kFlagEncrypted | kFlagStrongEncryption | kFlagDataDescriptor)) return Fail(status::kUnsupported);
  if (header->method != kMethodDeflated) return Fail(status::kUnsupported);
  if (header->compressedSize == kZip64Marker || header->uncompressedSize == kZip64Marker)
    return Fail(status::kUnsupported);
  if (header->uncompressedSize == 0 || header->compressedSize == 0 || header->uncompressedSize > kImageSizeLimit)
    return Fail(status::kUnsupported);
  const auto rawName = in.Take(header->nameLength);
  if (!rawName || !in.Skip(header->extraLength)) return Fail(status::kVolumeCorrupted);
  const auto deflated = in.Take(header->compressedSize);
  if (!deflated) return Fail(status::kVolumeCorrupted);
  auto name = EntryFileName(*rawName);
  if (!name) return Fail(status::kUnsupported);
  return ZipEntry{
      .fileName = std::move(*name), .crc32 = header->crc32, .size = header->uncompressedSize, .deflated = *deflated};
}

Result<UnpackedImage> InflateEntry(const ZipEntry& entry, uint32_t* computedCrc) {
  UnpackedImage image;
  image.bytes = TRY(fw::PoolNew<uint8_t>(entry.size, false));
  z_stream stream{};
  {
    LibraryGuard guard;
    if (inflateInit2(&stream, kRawDeflateWindow) != Z_OK) return Fail(status::kOutOfResources);
  }
  stream.next_in = const_cast<uint8_t*>(entry.deflated.data());
  stream.avail_in = uInt(entry.deflated.size());
  int result = Z_OK;
  size_t produced = 0;
  while (result == Z_OK && produced < entry.size) {
    const size_t room = std::min(kInflateChunk, entry.size - produced);
    stream.next_out = image.bytes.get() + produced;
    stream.avail_out = uInt(room);
    {
      LibraryGuard guard;
      result = inflate(&stream, Z_NO_FLUSH);
    }
    produced += room - stream.avail_out;
    if (result == Z_BUF_ERROR && stream.avail_in != 0 && stream.avail_out == 0) result = Z_OK;
  }
  // A stream that needs more room than declared has not ended: try once more with none left.
  if (result == Z_OK && produced == entry.size) {
    uint8_t probe = 0;
    stream.next_out = &probe;
    stream.avail_out = 1;
    LibraryGuard guard;
    result = inflate(&stream, Z_NO_FLUSH);
    if (stream.avail_out == 0) result = Z_DATA_ERROR;
  }
  {
    LibraryGuard guard;
    inflateEnd(&stream);
  }
  uint32_t crc = 0;
  fw::Boot().CalculateCrc32(image.bytes.get(), produced, &crc);
  if (computedCrc != nullptr) *computedCrc = crc;
  if (result != Z_STREAM_END || produced != entry.size || crc != entry.crc32) return Fail(status::kCrcError);
  image.size = produced;
  return image;
}

}  // namespace vorn::net
