#include "core/boot/legacy_groups.h"

namespace vorn::engine {

std::optional<LegacyGroupView> LegacyGroupAt(Bytes order, size_t offset) {
  if (offset > order.size() || order.size() - offset < kLegacyGroupHeaderSize) return std::nullopt;
  ByteReader in(order.subspan(offset));
  const auto type = in.U32();
  const auto length = in.U16();
  if (!type || !length) return std::nullopt;
  LegacyGroupView group;
  group.offset = offset;
  group.type = *type;
  group.length = *length;
  if (group.length < kLegacyGroupLengthSize) return std::nullopt;
  if (group.length - kLegacyGroupLengthSize > in.Remaining()) return std::nullopt;
  return group;
}

}  // namespace vorn::engine
