#include "graphics/codecs/png_decoder.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>

#include "graphics/color.h"
#include "platform/libguard/library_guard.h"

namespace vorn::gfx {
namespace {

constexpr size_t kSignatureSize = 8;
// What libpng may allocate for one ancillary chunk (text, colour profiles): far above what a
// picture of ours carries, far below what a hostile file could ask for.
constexpr png_alloc_size_t kChunkMemoryLimit = 1 << 20;
constexpr png_byte kOpaqueFiller = 0xFF;

// What libpng's callbacks share: the bytes being read and whether memory ran out.
struct ReadContext {
  Bytes data;
  size_t offset = 0;
  bool outOfMemory = false;
};

ReadContext& ContextOf(png_structp png) { return *static_cast<ReadContext*>(png_get_io_ptr(png)); }

// Every callback ends with Reassert: a pool call unmasks interrupts, and libpng is about to run
// again on the red zone.
png_voidp Allocate(png_structp png, png_alloc_size_t size) {
  void* block = ::operator new (size, std::nothrow_t{});
  if (block == nullptr) static_cast<ReadContext*>(png_get_mem_ptr(png))->outOfMemory = true;
  LibraryGuard::Reassert();
  return block;
}

void Release(png_structp, png_voidp block) {
  ::operator delete(block);
  LibraryGuard::Reassert();
}

void ReadBytes(png_structp png, png_bytep out, size_t length) {
  ReadContext& context = ContextOf(png);
  if (length > context.data.size() - context.offset) png_error(png, "truncated");
  std::memcpy(out, context.data.data() + context.offset, length);
  context.offset += length;
}

[[noreturn]] void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

// The read structures, destroyed with their owner (libpng frees through our allocator).
class PngReader {
 public:
  explicit PngReader(ReadContext& context) {
    LibraryGuard guard;
    png_ = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning, &context, Allocate, Release);
    if (png_ == nullptr) return;
    info_ = png_create_info_struct(png_);
    png_set_read_fn(png_, &context, ReadBytes);
  }
  ~PngReader() {
    LibraryGuard guard;
    if (png_ != nullptr) png_destroy_read_struct(&png_, info_ != nullptr ? &info_ : nullptr, nullptr);
  }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  bool ok() const { return png_ != nullptr && info_ != nullptr; }
  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

 private:
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

// The two steps that run libpng's decoding. Each sets its own jump point, so an error anywhere
// inside libpng comes back here as false; they hold nothing that a jump would have to destroy.
bool ReadHeader(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_user_limits(png, Bitmap::kMaxSide, Bitmap::kMaxSide);
  png_set_chunk_malloc_max(png, kChunkMemoryLimit);
  png_read_info(png, info);
  // Whatever the file holds, rows arrive as 8-bit blue, green, red, alpha: a bitmap's memory order.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  png_set_filler(png, kOpaqueFiller, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  return true;
}

bool ReadRows(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  return true;
}

// libpng gives straight alpha; bitmaps hold premultiplied colours.
void PremultiplyAll(Bitmap& bitmap) {
  bool opaque = true;
  for (int32_t y = 0; y < bitmap.height(); ++y) {
    uint32_t* row = bitmap.Row(y);
    for (int32_t x = 0; x < bitmap.width(); ++x) {
      if (AlphaOf(row[x]) == 0xFF) continue;
      opaque = false;
      row[x] = Premultiply(row[x]);
    }
  }
  bitmap.SetOpaque(opaque);
}

}  // namespace

bool IsPng(Bytes data) { return data.size() >= kSignatureSize && png_sig_cmp(data.data(), 0, kSignatureSize) == 0; }

Result<Bitmap> PngDecode(Bytes data) {
  if (!IsPng(data)) return Fail(status::kUnsupported);
  ReadContext context{.data = data};
  PngReader reader(context);
  if (!reader.ok()) return Fail(status::kOutOfResources);
  LibraryGuard guard;
  const auto failed = [&context] { return Fail(context.outOfMemory ? status::kOutOfResources : status::kUnsupported); };
  if (!ReadHeader(reader.png(), reader.info())) return failed();

  const uint32_t width = png_get_image_width(reader.png(), reader.info());
  const uint32_t height = png_get_image_height(reader.png(), reader.info());
  if (png_get_rowbytes(reader.png(), reader.info()) != size_t(width) * sizeof(uint32_t))
    return Fail(status::kUnsupported);
  auto created = Bitmap::Create(int32_t(width), int32_t(height));
  std::unique_ptr<png_bytep[]> rows(new (std::nothrow_t{}) png_bytep[height]);
  LibraryGuard::Reassert();
  if (!created || !rows) return Fail(status::kOutOfResources);
  Bitmap bitmap = std::move(created.value());
  for (uint32_t y = 0; y < height; ++y) rows[y] = reinterpret_cast<png_bytep>(bitmap.Row(int32_t(y)));
  if (!ReadRows(reader.png(), rows.get())) return failed();
  PremultiplyAll(bitmap);
  return bitmap;
}

}  // namespace vorn::gfx
