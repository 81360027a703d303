#include "toolkit/image/image_cache.h"

#include <cstring>

#include "graphics/codecs/image_decoder.h"
#include "platform/services/firmware_volume.h"
#include "platform/uefi/protocols/picture_provider.h"
#include "toolkit/files/file_stream.h"

namespace vorn::toolkit {
namespace {

RefPtr<CPicture> Decode(Bytes data) {
  auto bitmap = gfx::DecodeImage(data);
  if (!bitmap) return nullptr;
  return CPicture::Make(std::move(*bitmap));
}

Bytes BytesOf(const std::string_view& text) {
  return Bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace

CImageCache::Key CImageCache::KeyOf(const efi::Guid& guid) {
  Key key;
  memcpy(key.data(), &guid, sizeof key);
  return key;
}

RefPtr<CPicture> CImageCache::DecodeFile(std::string_view name) {
  FileStreamPtr stream = FileOpenRead(name);
  if (!stream) return nullptr;
  auto whole = FileReadWhole(*stream);
  if (!whole) return nullptr;
  return Decode(whole->bytes());
}

RefPtr<CPicture> CImageCache::DecodeFvFile(const efi::Guid& file) {
  auto volumes = fw::LocateHandles(efi::kFirmwareVolume2ProtocolGuid);
  if (!volumes) return nullptr;
  auto section = fw::FvReadRawSection(file, std::move(*volumes));
  if (!section || section->size == 0) return nullptr;
  return Decode(section->bytes());
}

RefPtr<CPicture> CImageCache::DecodePicture(const efi::Guid& file, uint16_t id) {
  auto provider = fw::LocateProtocol<efi::PictureProviderProtocol>(efi::kPictureProviderProtocolGuid);
  if (!provider) return nullptr;
  const void* data = nullptr;
  uint64_t size = 0;
  efi::Status status = efi::status::kNotFound;
  bool inStrip = false;
  for (const PictureStrip& strip : kPictureStrips) {
    if (id < strip.firstId || id > strip.lastId) continue;
    status = (*provider)->getIndexed(&file, id, kStripFrames, int64_t(id - strip.firstId), &data, &size);
    inStrip = true;
    break;
  }
  if (!inStrip) status = (*provider)->get(&file, id, &data, &size);
  if (status != efi::status::kSuccess || data == nullptr || size == 0 || size > SIZE_MAX) return nullptr;
  return Decode(Bytes(static_cast<const uint8_t*>(data), size_t(size)));
}

RefPtr<CPicture> CImageCache::Placeholder() {
  if (!placeholder_) placeholder_ = DecodeFile(kPlaceholderPath);
  // Without that file, a picture of no size: it has a size to read and draws nothing.
  if (!placeholder_) placeholder_ = CPicture::Make(gfx::Bitmap());
  return placeholder_;
}

RefPtr<CPicture> CImageCache::GetByPath(std::string_view name) {
  const Bytes key = BytesOf(name);
  if (auto cached = byPath_.Find(key)) return cached;
  RefPtr<CPicture> picture = DecodeFile(name);
  if (!picture) return Placeholder();
  byPath_.Put(key, picture);  // a path too long for the table is decoded each time
  return picture;
}

RefPtr<CPicture> CImageCache::GetById(const efi::Guid& file, uint16_t id) {
  if (id == 0) {
    const Key key = KeyOf(file);
    if (auto cached = byKey_.Find(key)) return cached;
    RefPtr<CPicture> picture = DecodeFvFile(file);
    if (!picture) return Placeholder();
    byKey_.Put(key, picture);
    return picture;
  }
  // The picture file is not part of the key: an id names one picture whichever file asked.
  const uint32_t wideId = id;
  const Bytes key(reinterpret_cast<const uint8_t*>(&wideId), sizeof wideId);
  if (auto cached = byId_.Find(key)) return cached;
  RefPtr<CPicture> picture = DecodePicture(file, id);
  if (!picture) return Placeholder();
  byId_.Put(key, picture);
  return picture;
}

RefPtr<CPicture> CImageCache::SetFromPixels(Bytes pixels, int32_t width, int32_t height, const Key& key) {
  if (pixels.empty() || width <= 0 || height <= 0 || width > gfx::Bitmap::kMaxSide || height > gfx::Bitmap::kMaxSide)
    return Placeholder();
  const size_t rowBytes = size_t(width) * sizeof(uint32_t);
  if (pixels.size() / rowBytes < size_t(height)) return Placeholder();
  auto bitmap = gfx::Bitmap::Create(width, height);
  if (!bitmap) return Placeholder();
  for (int32_t y = 0; y < height; ++y) memcpy(bitmap->Row(y), pixels.data() + size_t(y) * rowBytes, rowBytes);
  RefPtr<CPicture> picture = CPicture::Make(std::move(*bitmap));
  if (!picture) return Placeholder();
  byKey_.Put(key, picture);
  return picture;
}

}  // namespace vorn::toolkit
