#include "features/modes/boot_priority.h"

#include <algorithm>

#include "core/boot/boot_options.h"
#include "pages/widgets/containers/reorder_container.h"
#include "platform/uefi/protocols/device_path.h"

namespace vorn::features {
namespace {

// BBS device types of a BBS node's first payload word.
constexpr uint16_t kBbsFloppy = 1;
constexpr uint16_t kBbsCdRom = 3;
constexpr uint16_t kBbsUsb = 5;

}  // namespace

uint8_t BootOptionIconIndex(const engine::BootOptionRecord& option) {
  namespace dp = efi::device_path;
  const std::optional<fw::DevicePathNode> first = option.Path().First();
  if (!first) return boot_icon::kHardDisk;
  if ((first->type & dp::kTypeMask) == dp::kBbs && first->subType == dp::kBbsBbs101) {
    ByteReader in(first->payload);
    const Result<uint16_t> deviceType = in.U16();
    if (!deviceType) return boot_icon::kHardDisk;
    switch (*deviceType) {
      case kBbsFloppy: return boot_icon::kFloppy;
      case kBbsCdRom: return boot_icon::kCdRom;
      case kBbsUsb: return boot_icon::kUsb;
      default: return boot_icon::kHardDisk;
    }
  }
  if (first->Is(dp::kMedia, dp::kMediaCdRom)) return boot_icon::kCdRom;
  return boot_icon::kHardDisk;
}

Result<std::vector<uint16_t>> BootPriorityMerge(std::span<const uint16_t> order, std::span<const uint16_t> shown,
                                                std::span<const uint16_t> dragged) {
  if (dragged.size() != shown.size()) return Fail(efi::status::kInvalidParameter);
  std::vector<uint16_t> sortedShown(shown.begin(), shown.end());
  std::vector<uint16_t> sortedDragged(dragged.begin(), dragged.end());
  std::sort(sortedShown.begin(), sortedShown.end());
  std::sort(sortedDragged.begin(), sortedDragged.end());
  if (sortedShown != sortedDragged) return Fail(efi::status::kInvalidParameter);

  std::vector<uint16_t> merged(order.begin(), order.end());
  size_t next = 0;
  for (uint16_t& slot : merged) {
    if (next < shown.size() && slot == shown[next]) slot = dragged[next++];
  }
  if (next != shown.size()) return Fail(efi::status::kInvalidParameter);
  return merged;
}

void ReorderTagsApply(pages::PageItem& list) {
  if (list.nodeKind != pages::NodeKind::Reorder || list.widget.get() == nullptr) return;
  std::vector<uint16_t> tags;
  for (const auto& row : list.children) {
    const pages::ItemDescriptor* descriptor = row->descriptor;
    const auto* ordered =
        descriptor != nullptr && descriptor->payload ? descriptor->payload->As<pages::OrderItemPayload>() : nullptr;
    tags.push_back(ordered != nullptr ? ordered->tag : 0);
  }
  static_cast<pages::CReorderContainer*>(list.widget.get())->SetChildTags(tags);
}

}  // namespace vorn::features
