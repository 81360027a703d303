// The legacy group the legacy-device page shows, carried across a rebuild of the working cache:
// remembered by its option number before, selected again after, with its device count set.
#pragma once

#include <cstdint>
#include <optional>

namespace vorn::engine {

// The selected group's option number, when the selection is a record of the current boot table.
std::optional<uint16_t> SelectedLegacyGroupNumber();

// Selects the option of that number again (nothing when it is gone) and caches its device count.
void LegacyGroupReselect(std::optional<uint16_t> number);

// A legacy-group control was chosen: the n-th visible BBS option becomes the selected group and its
// device count is cached in the variable whose value the legacy device page's slot rows compare.
// Without an n-th group the selection stays, and so does its cached count.
void LegacyGroupShow(uint16_t n);

}  // namespace vorn::engine
