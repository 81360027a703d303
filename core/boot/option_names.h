// The names of the load-option variables: a prefix ("Boot", "Driver", "Key") in any case and four
// hex digits of either case, as the firmware's collation matches them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vorn::engine {

// The option number of `name` when it is the prefix and four hex digits.
std::optional<uint16_t> OptionNumberOf(std::u16string_view name, std::u16string_view prefix);

}  // namespace vorn::engine
