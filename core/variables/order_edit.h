// An edit of one slot of a priority order, as the boot-priority lists make it: the order lists
// enabled entries first, then one placeholder a "Disabled" slot, then entries that are hidden from
// the lists. Disabling a slot closes the gap; enabling one puts the entry last among the enabled.
// The same rules serve boot and driver orders and the devices of a legacy group.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vorn::engine {

// Sets slot `slot` to `entry`. `isHidden(value)` tells the entries that stay behind every
// placeholder; a disabled slot's placeholder goes just before the first of them.
template <typename IsHidden>
void OrderSlotSet(std::span<uint16_t> order, size_t slot, uint16_t entry, uint16_t placeholder, IsHidden isHidden) {
  if (slot >= order.size()) return;
  const uint16_t old = order[slot];
  if (entry == old) return;
  const auto position = [&](uint16_t value) {
    return size_t(std::find(order.begin(), order.end(), value) - order.begin());
  };

  if (entry == placeholder) {
    size_t end = slot + 1;
    while (end < order.size() && !isHidden(order[end])) ++end;
    std::copy(order.begin() + slot + 1, order.begin() + end, order.begin() + slot);
    order[end - 1] = placeholder;
    return;
  }
  const size_t at = position(entry);
  if (old == placeholder) {
    if (at == order.size()) {
      order[position(placeholder)] = entry;
      return;
    }
    const auto gap = std::find(order.begin() + at + 1, order.end(), placeholder);
    if (gap != order.end()) {
      std::copy(order.begin() + at + 1, gap, order.begin() + at);
      *(gap - 1) = entry;
      return;
    }
  }
  // A swap: the entry takes the slot and the slot's entry takes the entry's old place.
  order[slot] = entry;
  if (at != order.size() && at != slot) order[at] = old;
}

}  // namespace vorn::engine
