// The toolkit's file layer: small stdio-like streams through which the image cache, the font
// loader and the decoders read files. "file://" and a path names a file on a file-system volume
// (the driver's own volume first, then every other; a path may name its volume itself, as in
// "file://fs1:\a.png"); the embedded font "DroidSans.ttf" is served from memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/base/bytes.h"
#include "toolkit/files/file_object.h"
#include "toolkit/files/heap.h"

namespace vorn::toolkit {

// The one file served from memory: the driver's embedded Latin font.
inline constexpr std::string_view kEmbeddedFontName = "DroidSans.ttf";

namespace file_flags {
inline constexpr uint32_t kRead = 0x1;
inline constexpr uint32_t kWrite = 0x2;
}  // namespace file_flags

enum class StreamKind : uint32_t { kMemory = 0, kFileObject = 1 };

class FileStream {
 public:
  static std::unique_ptr<FileStream> OverMemory(Bytes data, uint32_t flags);
  static std::unique_ptr<FileStream> OverFile(FileObjectPtr file, uint32_t flags);

  StreamKind Kind() const { return kind_; }
  // The flags it was opened with.
  uint32_t Mode() const { return mode_; }
  // In bytes; a file larger than 4 GiB is cut to its low 32 bits.
  uint32_t Size() const { return size_; }

  // Memory: all `count` bytes, or none (0) when they would pass the end. A file: the bytes the
  // file read, 0 on failure.
  uint32_t Read(void* buffer, uint32_t count);
  // Origin 0 from the start, 1 from the position, 2 to the end; past the end is refused.
  efi::Status Seek(uint32_t offset, uint32_t origin);
  efi::Status Rewind();

 private:
  FileStream() = default;

  const uint8_t* data_ = nullptr;
  uint32_t position_ = 0;
  uint32_t mode_ = 0;
  uint32_t size_ = 0;
  StreamKind kind_ = StreamKind::kMemory;
  FileObjectPtr file_;
};

using FileStreamPtr = std::unique_ptr<FileStream>;

// Null when the name maps to nothing that opens. `flags` is a file_flags set.
FileStreamPtr FileOpen(std::string_view name, uint32_t flags);
inline FileStreamPtr FileOpenRead(std::string_view name) { return FileOpen(name, file_flags::kRead); }

// The whole stream from its start, in a heap block of its size.
struct WholeFile {
  HeapPtr<uint8_t> data;
  size_t size = 0;
  Bytes bytes() const { return Bytes(data.get(), size); }
};
Result<WholeFile> FileReadWhole(FileStream& stream);

}  // namespace vorn::toolkit
