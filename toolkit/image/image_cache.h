// The image cache: every picture the views show, decoded once and kept for the run. Pictures are
// found by a file-layer name ("file://..."), by a picture id of a picture file (served by the
// board's picture provider) or, with id 0, by the GUID of a firmware-volume file, and by a 16-byte
// key under which a caller stored raw pixels. A lookup that cannot produce a picture answers with
// the placeholder, decoded once from "file://invalid.png" (a picture of no size when that file is
// missing), and caches nothing, so the next lookup tries again.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/base/bytes.h"
#include "platform/uefi/base.h"
#include "toolkit/base/singleton.h"
#include "toolkit/image/picture.h"
#include "toolkit/image/picture_table.h"

namespace vorn::toolkit {

inline constexpr std::string_view kPlaceholderPath = "file://invalid.png";

// Two strips of animation frames that the provider serves by frame index.
struct PictureStrip {
  uint16_t firstId;
  uint16_t lastId;
};
inline constexpr PictureStrip kPictureStrips[] = {{2385, 2414}, {2415, 2444}};
// The frame count the provider is told for a strip.
inline constexpr uint32_t kStripFrames = 28;

class CImageCache final : public Singleton<CImageCache> {
 public:
  using Key = std::array<uint8_t, 16>;
  static constexpr size_t kMaxPathLength = 255;

  // Null only when not even an empty picture could be made; asked again next time.
  RefPtr<CPicture> Placeholder();
  RefPtr<CPicture> GetByPath(std::string_view name);
  RefPtr<CPicture> GetById(const efi::Guid& file, uint16_t id);
  // A picture of width x height premultiplied pixels copied from `pixels`, which must hold at
  // least width x height x 4 bytes, kept under the key in place of what the key held (which lives
  // on while a view shows it).
  RefPtr<CPicture> SetFromPixels(Bytes pixels, int32_t width, int32_t height, const Key& key);

  // Decoding without caching; null on failure.
  static RefPtr<CPicture> DecodeFile(std::string_view name);
  static RefPtr<CPicture> DecodeFvFile(const efi::Guid& file);
  static RefPtr<CPicture> DecodePicture(const efi::Guid& file, uint16_t id);

  static Key KeyOf(const efi::Guid& guid);

 private:
  friend class Singleton<CImageCache>;
  CImageCache() = default;
  ~CImageCache() = default;

  RefPtr<CPicture> placeholder_;
  PictureTable<kMaxPathLength> byPath_;
  PictureTable<sizeof(uint32_t)> byId_;
  PictureTable<sizeof(Key)> byKey_;
};

}  // namespace vorn::toolkit
