// The board's picture files: each a firmware-volume file (named by the picture file's GUID) whose
// raw section is a pack of encoded pictures by 16-bit id, built by tools/pictures.py:
//
//   u32 magic "VPIC", u32 count, then count entries {u16 id, u16 reserved, u32 offset, u32 size}
//   (offset from the pack's start), then the pictures' bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/base/bytes.h"
#include "platform/base/result.h"

namespace vorn::board {

inline constexpr uint32_t kPicturePackMagic = 0x43495056;  // "VPIC"

struct PicturePackEntry {
  uint16_t id;
  uint16_t reserved;
  uint32_t offset;
  uint32_t size;
};
static_assert(sizeof(PicturePackEntry) == 12);

class PicturePack {
 public:
  // Every entry is checked against the pack; a pack with one that is not is refused whole
  // (EFI_VOLUME_CORRUPTED).
  static Result<PicturePack> Parse(Bytes pack);
  // The picture's bytes inside the pack, when the pack has the id.
  std::optional<Bytes> Find(uint16_t id) const;
  size_t Count() const { return entries_.size(); }

 private:
  struct Entry {
    uint16_t id;
    Bytes data;
  };
  std::vector<Entry> entries_;
};

}  // namespace vorn::board
