// The boot priority lists of the board screens against the cached "BootOrder": which of its
// entries a list shows, and how the order the user dragged the shown entries into goes back into
// the whole order, with every entry the list does not show (hidden or missing options, disabled
// slots) left where it was.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "pages/tree/page_item.h"
#include "platform/base/result.h"

namespace vorn::engine {
struct BootOptionRecord;
}

namespace vorn::features {

// The device-type picture a boot option's row shows, 0-9: by a BBS first node its device type
// (floppy, CD-ROM, USB; any other a hard disk), a CD-ROM media node the CD-ROM, else a hard disk.
namespace boot_icon {
inline constexpr uint8_t kFloppy = 1;
inline constexpr uint8_t kHardDisk = 2;
inline constexpr uint8_t kCdRom = 3;
inline constexpr uint8_t kUsb = 5;
inline constexpr uint8_t kCount = 10;
}  // namespace boot_icon
uint8_t BootOptionIconIndex(const engine::BootOptionRecord& option);

// Hands a reorder list's control the tags of its rows (their OrderItemPayload), in child order,
// once the rows have controls.
void ReorderTagsApply(pages::PageItem& list);

// A "BootOrder" slot that names no option.
inline constexpr uint16_t kUnusedOrderSlot = 0xFFFF;

// The option numbers of `order` that a list shows, in order: no unused slot, and only options for
// which `shows` holds.
template <typename Shows>
std::vector<uint16_t> BootPriorityShown(std::span<const uint16_t> order, Shows&& shows) {
  std::vector<uint16_t> shown;
  for (const uint16_t number : order)
    if (number != kUnusedOrderSlot && shows(number)) shown.push_back(number);
  return shown;
}

// The whole order with the slots of the shown entries refilled in `dragged` order. `shown` is what
// BootPriorityShown gave for `order`; EFI_INVALID_PARAMETER when it is not a subsequence of
// `order` or `dragged` is not a permutation of it.
Result<std::vector<uint16_t>> BootPriorityMerge(std::span<const uint16_t> order, std::span<const uint16_t> shown,
                                                std::span<const uint16_t> dragged);

}  // namespace vorn::features
