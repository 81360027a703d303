// Wires the Advanced mode, the change log and the board information into the front end.
#pragma once

namespace vorn::driver {

void AdvancedLinksInstall();

}  // namespace vorn::driver
