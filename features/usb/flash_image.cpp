#include "features/usb/flash_image.h"

#include <lzma.h>

#include <algorithm>
#include <cstddef>
#include <limits>

#include "platform/libguard/library_guard.h"
#include "platform/uefi/protocols/decompress.h"

namespace vorn::features {
namespace {

// ---- Outside layouts -------------------------------------------------------------------------

struct CapsuleHeader {
  efi::Guid capsuleGuid;
  uint32_t headerSize;
  uint32_t flags;
  uint32_t capsuleImageSize;
  uint16_t imageOffset;
} __attribute__((packed));
static_assert(offsetof(CapsuleHeader, capsuleImageSize) == 24);
static_assert(offsetof(CapsuleHeader, imageOffset) == 28);

struct FirmwareVolumeHeader {
  uint8_t zeroVector[16];
  efi::Guid fileSystemGuid;
  uint64_t fvLength;
  uint32_t signature;
  uint32_t attributes;
  uint16_t headerLength;
  uint16_t checksum;
  uint16_t extHeaderOffset;
  uint8_t reserved;
  uint8_t revision;
} __attribute__((packed));
static_assert(sizeof(FirmwareVolumeHeader) == 56);
static_assert(offsetof(FirmwareVolumeHeader, signature) == 40);
static_assert(offsetof(FirmwareVolumeHeader, extHeaderOffset) == 52);

struct VolumeExtHeader {
  efi::Guid fvName;
  uint32_t extHeaderSize;
} __attribute__((packed));
static_assert(sizeof(VolumeExtHeader) == 20);

struct FfsFileHeader {
  efi::Guid name;
  uint16_t integrityCheck;
  uint8_t type;
  uint8_t attributes;
  uint8_t size[3];
  uint8_t state;
} __attribute__((packed));
static_assert(sizeof(FfsFileHeader) == 24);

struct SectionHeader {
  uint8_t size[3];
  uint8_t type;
} __attribute__((packed));
static_assert(sizeof(SectionHeader) == 4);

constexpr uint32_t kVolumeSignature = 0x4856465F;  // "_FVH"
constexpr size_t kVolumeSearchStep = 4096;
constexpr size_t kFileAlignment = 8;
constexpr size_t kSectionAlignment = 4;
constexpr uint8_t kFfsLargeFile = 0x01;
constexpr uint8_t kErasedState = 0xFF;
constexpr uint32_t kSize24Escape = 0xFFFFFF;
constexpr uint8_t kAllOnesType = 0xFF;
constexpr size_t kFileHeader2Size = sizeof(FfsFileHeader) + sizeof(uint64_t);
constexpr size_t kSectionHeader2Size = sizeof(SectionHeader) + sizeof(uint32_t);
constexpr size_t kLzmaHeaderSize = 13;
constexpr size_t kLzmaSizeField = 5;
constexpr uint64_t kLzmaUnknownSize = std::numeric_limits<uint64_t>::max();
constexpr uint64_t kLzmaMemoryLimit = uint64_t{128} << 20;
// Bytes decoded per guarded call: the guard masks interrupts, so its stretches stay short.
constexpr size_t kLzmaChunk = 64 * 1024;

constexpr uint32_t Size24(const uint8_t (&size)[3]) {
  return uint32_t(size[0]) | uint32_t(size[1]) << 8 | uint32_t(size[2]) << 16;
}
constexpr size_t AlignUp(size_t value, size_t alignment) { return (value + alignment - 1) / alignment * alignment; }

struct FfsFile {
  FfsFileHeader header;
  size_t headerSize = sizeof(FfsFileHeader);
  size_t size = 0;
};

// A file's header, its size checked against what is left of its volume.
Result<FfsFile> ReadFfsFile(Bytes rest) {
  ByteReader in(rest);
  FfsFile file{.header = TRY(in.Struct<FfsFileHeader>())};
  file.size = Size24(file.header.size);
  if (file.header.attributes & kFfsLargeFile) {
    const uint64_t extended = TRY(in.U64());
    if (extended > rest.size()) return Fail(efi::status::kVolumeCorrupted);
    file.size = size_t(extended);
    file.headerSize = kFileHeader2Size;
  }
  if (file.size < file.headerSize || file.size > rest.size()) return Fail(efi::status::kVolumeCorrupted);
  return file;
}

// Where a volume's files begin: after the extended header when there is one, else after the header.
Result<size_t> FirstFileOffset(Bytes volume, const FirmwareVolumeHeader& header) {
  size_t start = header.headerLength;
  if (header.extHeaderOffset != 0) {
    ByteReader in(volume);
    TRY(in.Seek(header.extHeaderOffset));
    const auto ext = TRY(in.Struct<VolumeExtHeader>());
    if (ext.extHeaderSize < sizeof(VolumeExtHeader)) return Fail(efi::status::kVolumeCorrupted);
    start = size_t(header.extHeaderOffset) + ext.extHeaderSize;
  }
  start = AlignUp(start, kFileAlignment);
  if (start > volume.size()) return Fail(efi::status::kVolumeCorrupted);
  return start;
}

bool IsNotFound(efi::Status status) { return status == efi::status::kNotFound; }

}  // namespace

Bytes CapsuleImage(Bytes file) {
  if (file.size() <= offsetof(CapsuleHeader, imageOffset)) return file;
  ByteReader in(file);
  const auto header = in.Struct<CapsuleHeader>();
  if (!header || !(header->capsuleGuid == kCapsuleGuid) || header->capsuleImageSize != file.size()) return file;
  return file.subspan(std::min<size_t>(header->imageOffset, file.size()));
}

bool CapsuleClaimsMore(Bytes file) {
  ByteReader in(file);
  const auto header = in.Struct<CapsuleHeader>();
  return header && header->capsuleGuid == kCapsuleGuid && header->capsuleImageSize > file.size();
}

Result<Bytes> ImageSearch::FindFfsFile(Bytes image, const efi::Guid& name) { return FindFileIn(image, name, 0); }

Result<FoundSection> ImageSearch::FindSection(Bytes image, const efi::Guid& fileName, uint8_t type) {
  const Bytes whole = TRY(FindFfsFile(image, fileName));
  const FfsFile file = TRY(ReadFfsFile(whole));
  if (file.header.type == ffs_type::kRaw || file.header.type == ffs_type::kPad) return Fail(efi::status::kNotFound);
  return FindSectionIn(whole.subspan(file.headerSize), type, 0);
}

Result<FoundSection> ImageSearch::FindSectionInStream(Bytes stream, uint8_t type) {
  return FindSectionIn(stream, type, 0);
}

Result<Bytes> ImageSearch::FindFileIn(Bytes buffer, const efi::Guid& name, int depth) {
  if (depth > kMaxImageNesting) return Fail(efi::status::kVolumeCorrupted);
  size_t at = 0;
  while (buffer.size() - at >= sizeof(FirmwareVolumeHeader)) {
    ByteReader in(buffer.subspan(at));
    const auto header = TRY(in.Struct<FirmwareVolumeHeader>());
    const bool volume = header.signature == kVolumeSignature && header.headerLength >= sizeof(FirmwareVolumeHeader) &&
                        header.fvLength >= header.headerLength && header.fvLength <= buffer.size() - at;
    if (!volume) {
      at += std::min(kVolumeSearchStep, buffer.size() - at);
      continue;
    }
    auto found = FindFileInVolume(buffer.subspan(at, size_t(header.fvLength)), name, depth);
    if (found) return found;
    if (!IsNotFound(found.status()) && found.status() != efi::status::kVolumeCorrupted) return found;
    at += size_t(header.fvLength);
  }
  return Fail(efi::status::kNotFound);
}

Result<Bytes> ImageSearch::FindFileInVolume(Bytes volume, const efi::Guid& name, int depth) {
  ByteReader in(volume);
  const auto header = TRY(in.Struct<FirmwareVolumeHeader>());
  size_t at = TRY(FirstFileOffset(volume, header));
  while (volume.size() - at >= sizeof(FfsFileHeader)) {
    const Bytes rest = volume.subspan(at);
    if (rest[offsetof(FfsFileHeader, state)] == kErasedState) break;
    const FfsFile file = TRY(ReadFfsFile(rest));
    const Bytes whole = rest.first(file.size);
    if (file.header.name == name) return whole;
    if (file.header.type == ffs_type::kFirmwareVolumeImage) {
      auto image = FindSectionIn(whole.subspan(file.headerSize), section_type::kFirmwareVolumeImage, depth + 1);
      if (image) {
        auto found = FindFileIn(image->data, name, depth + 1);
        if (found || !IsNotFound(found.status())) return found;
      } else if (!IsNotFound(image.status())) {
        return Fail(image.status());
      }
    }
    at = std::min(volume.size(), AlignUp(at + file.size, kFileAlignment));
  }
  return Fail(efi::status::kNotFound);
}

Result<FoundSection> ImageSearch::FindSectionIn(Bytes stream, uint8_t type, int depth) {
  if (depth > kMaxImageNesting) return Fail(efi::status::kVolumeCorrupted);
  size_t at = 0;
  while (stream.size() - at >= sizeof(SectionHeader)) {
    ByteReader in(stream.subspan(at));
    const auto header = TRY(in.Struct<SectionHeader>());
    size_t size = Size24(header.size);
    if (size == kSize24Escape && header.type == kAllOnesType) break;
    size_t headerSize = sizeof(SectionHeader);
    if (size == kSize24Escape) {
      size = TRY(in.U32());
      headerSize = kSectionHeader2Size;
    }
    if (size < headerSize || size > stream.size() - at) return Fail(efi::status::kVolumeCorrupted);
    const Bytes whole = stream.subspan(at, size);
    const Bytes body = whole.subspan(headerSize);
    if (header.type == type) return FoundSection{.type = header.type, .data = body};
    if (header.type == section_type::kCompression || header.type == section_type::kGuidDefined) {
      auto found = SearchEncapsulated(header.type, whole, body, type, depth);
      if (found || !IsNotFound(found.status())) return found;
    }
    at = std::min(stream.size(), AlignUp(at + size, kSectionAlignment));
  }
  return Fail(efi::status::kNotFound);
}

Result<FoundSection> ImageSearch::SearchEncapsulated(uint8_t kind, Bytes whole, Bytes body, uint8_t type, int depth) {
  const Bytes inner = kind == section_type::kCompression ? TRY(Decompress(body)) : TRY(ExtractGuided(whole, body));
  return FindSectionIn(inner, type, depth + 1);
}

Result<Bytes> ImageSearch::Decompress(Bytes body) {
  ByteReader in(body);
  TRY(in.U32());  // the uncompressed length: each decoder checks its own
  const uint8_t kind = TRY(in.U8());
  const Bytes data = in.Rest();
  if (kind == compression_type::kNone) return data;
  if (kind != compression_type::kStandard) {
    size_t size = 0;
    auto decoded = TRY(LzmaDecode(data, size, Budget()));
    return Keep(std::move(decoded), size);
  }
  auto* decompress = TRY(fw::LocateProtocol<efi::DecompressProtocol>(efi::kDecompressProtocolGuid));
  if (data.size() > std::numeric_limits<uint32_t>::max()) return Fail(efi::status::kBadBufferSize);
  uint32_t size = 0;
  uint32_t scratchSize = 0;
  TRY(Result<void>::FromStatus(
      decompress->GetInfo(decompress, data.data(), uint32_t(data.size()), &size, &scratchSize)));
  if (size > Budget() || scratchSize > kMaxExpandedSize) return Fail(efi::status::kBadBufferSize);
  auto output = TRY(fw::PoolNew<uint8_t>(size + 1, false));
  auto scratch = TRY(fw::PoolNew<uint8_t>(scratchSize + 1, false));
  TRY(Result<void>::FromStatus(decompress->Decompress(decompress, data.data(), uint32_t(data.size()), output.get(),
                                                      size, scratch.get(), scratchSize)));
  return Keep(std::move(output), size);
}

Result<Bytes> ImageSearch::ExtractGuided(Bytes whole, Bytes body) {
  ByteReader in(body);
  const efi::Guid encoding = TRY(in.Guid());
  auto* extraction = TRY(fw::LocateProtocol<efi::GuidedSectionExtractionProtocol>(encoding));
  void* output = nullptr;
  uintptr_t size = 0;
  uint32_t authentication = 0;
  TRY(Result<void>::FromStatus(extraction->ExtractSection(extraction, whole.data(), &output, &size, &authentication)));
  fw::PoolPtr<uint8_t> block(static_cast<uint8_t*>(output));
  if (block == nullptr || size > Budget()) return Fail(efi::status::kBadBufferSize);
  return Keep(std::move(block), size);
}

Bytes ImageSearch::Keep(fw::PoolPtr<uint8_t> block, size_t size) {
  expanded_ += size;
  kept_.push_back(std::move(block));
  return Bytes(kept_.back().get(), size);
}

Result<fw::PoolPtr<uint8_t>> LzmaDecode(Bytes stream, size_t& size, size_t limit) {
  if (stream.size() <= kLzmaHeaderSize) return Fail(efi::status::kInvalidParameter);
  ByteReader in(stream);
  TRY(in.Skip(kLzmaSizeField));
  const uint64_t declared = TRY(in.U64());
  if (declared == kLzmaUnknownSize || declared > limit) return Fail(efi::status::kBadBufferSize);
  auto output = TRY(fw::PoolNew<uint8_t>(size_t(declared) + 1, false));
  lzma_stream decoder = LZMA_STREAM_INIT;
  {
    LibraryGuard guard;
    if (lzma_alone_decoder(&decoder, kLzmaMemoryLimit) != LZMA_OK) return Fail(efi::status::kOutOfResources);
  }
  decoder.next_in = stream.data();
  decoder.avail_in = stream.size();
  lzma_ret result = LZMA_OK;
  size_t produced = 0;
  // One byte of room past the declared size shows a stream that runs on.
  while (result == LZMA_OK && produced <= declared) {
    const size_t room = std::min(kLzmaChunk, size_t(declared) + 1 - produced);
    decoder.next_out = output.get() + produced;
    decoder.avail_out = room;
    {
      LibraryGuard guard;
      result = lzma_code(&decoder, LZMA_FINISH);
    }
    produced += room - decoder.avail_out;
    if (room == decoder.avail_out && result == LZMA_OK) break;
  }
  {
    LibraryGuard guard;
    lzma_end(&decoder);
  }
  if (result != LZMA_STREAM_END || produced != declared) return Fail(efi::status::kVolumeCorrupted);
  size = produced;
  return output;
}

}  // namespace vorn::features
