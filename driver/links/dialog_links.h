// Puts the shared dialogs and the exit actions into the front end's links.
#pragma once

namespace vorn::driver {

void DialogLinksInstall();

}  // namespace vorn::driver
