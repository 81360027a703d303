// Keeps the Advanced mode's page lists in step with the engine's parsed forms while setup runs:
// a form set added gets the lists of its pages at once, a driver that removes or replaces its forms
// takes the lists of its pages with it (their rows stand on the freed controls), and the page the
// user was on shows again once the new forms are in.
#pragma once

namespace vorn::features {

// Registers the mode with the engine's forms; a second call does nothing.
void AdvFormsSyncStart();
void AdvFormsSyncStop();

}  // namespace vorn::features
