// The POST flow's side of what the engine's other parts ask of it: the boot manager's screen and
// resolution calls, and the text screen under the text POST screen's logo. The driver entry links
// them in; PostFlowRelease lets the POST state go.
#pragma once

namespace vorn::engine {

// Puts the POST screen's operations where the boot manager and the logos call them.
void PostBootNeighboursLink();

// Closes the POST flow's events, takes its protocols off and frees its screen buffers, and starts
// its state afresh (between host tests' machines).
void PostFlowRelease();

}  // namespace vorn::engine
