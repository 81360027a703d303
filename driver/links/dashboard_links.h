// Wires the dashboard and its boot menu popup into the front end, after the Advanced mode.
#pragma once

namespace vorn::driver {

void DashboardLinksInstall();

}  // namespace vorn::driver
