// Puts the graphical front end where the engine looks for its display: the form display run, its
// video mode, the back action of drivers' forms, and the POST flow's setup entry.
#pragma once

namespace vorn::driver {

void FrontEndLinksInstall();

}  // namespace vorn::driver
