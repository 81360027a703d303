// Puts the pointer overlay glue into the front end: the edit boxes' text-entry modes, the pointer
// source's hit test, the step of page showing, and its release at the end.
#pragma once

namespace vorn::driver {

void PointerOverlayLinksInstall();

}  // namespace vorn::driver
