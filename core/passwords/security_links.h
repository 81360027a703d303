// Puts the setup-password test and the drive-security freeze into the POST flow's links and the
// boot manager's neighbours (driver entry).
#pragma once

namespace vorn::engine {

void SecurityLink();

}  // namespace vorn::engine
