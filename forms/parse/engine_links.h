// Where the forms parser meets the rest of the engine: the variable cache and the defaults follow
// the variable table and the pages as form sets come and go, and the engine's whole-setup
// operations reach the parse through their link. Installed once, at the driver's entry.
#pragma once

namespace vorn::engine {

void FormsParserInstall();

}  // namespace vorn::engine
