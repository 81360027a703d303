// Constant tables made of groups: Join lays arrays of one element type end to end, at compile
// time, so that a table can be written as the named groups it is made of.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

namespace vorn {

template <typename Entry, size_t... N>
constexpr auto Join(const std::array<Entry, N>&... groups) {
  std::array<Entry, (N + ...)> joined{};
  size_t at = 0;
  ((std::copy(groups.begin(), groups.end(), joined.begin() + at), at += N), ...);
  return joined;
}

}  // namespace vorn
