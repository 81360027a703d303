// Links the internet update's page into the firmware update utility.
#pragma once

namespace vorn::driver {

void NetLinksInstall();

}  // namespace vorn::driver
