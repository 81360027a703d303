// The boot menu popup of the dashboard (its "Boot Menu(F8)" button and F8): the enabled boot-now
// entries in a dialog list; activating one boots it, and when that boot comes back the setup
// screen is given back as it was. Without any entry a message says so instead.
#pragma once

#include <cstdint>
#include <vector>

#include "pages/tree/page_item.h"

namespace vorn::features {

// Opens the popup (argument unused: the opener's signature of the dialogs).
void BootMenuOpen(uint32_t argument = 0);
// The boot-now entry behind each row of the list, in row order (disabled and unnamed entries
// take no row).
const std::vector<uint16_t>& BootMenuRowEntries();
pages::PageItem* BootMenuTree();
void BootMenuRelease();

}  // namespace vorn::features
