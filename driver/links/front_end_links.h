// Puts the graphical front end where the engine looks for its display: the form display run, its
// video mode, the back action of drivers' forms, the POST flow's setup entry, and the keyed actions
// that the text pages' special controls run.
#pragma once

namespace vorn::driver {

void FrontEndLinksInstall();

}  // namespace vorn::driver
