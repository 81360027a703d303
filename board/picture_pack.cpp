#include "board/picture_pack.h"

namespace vorn::board {

Result<PicturePack> PicturePack::Parse(Bytes pack) {
  ByteReader in(pack);
  if (TRY(in.U32()) != kPicturePackMagic) return Fail(status::kVolumeCorrupted);
  const uint32_t count = TRY(in.U32());
  if (count > in.Remaining() / sizeof(PicturePackEntry)) return Fail(status::kVolumeCorrupted);
  PicturePack parsed;
  parsed.entries_.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const auto entry = TRY(in.Struct<PicturePackEntry>());
    if (entry.offset > pack.size() || entry.size > pack.size() - entry.offset || entry.size == 0)
      return Fail(status::kVolumeCorrupted);
    parsed.entries_.push_back(Entry{entry.id, pack.subspan(entry.offset, entry.size)});
  }
  return parsed;
}

std::optional<Bytes> PicturePack::Find(uint16_t id) const {
  for (const Entry& entry : entries_)
    if (entry.id == id) return entry.data;
  return std::nullopt;
}

}  // namespace vorn::board
