// The graphical front end's save: every setup variable of the working cache to its storage, the
// boot and driver options and their orders on the way, other drivers told before and after. The
// exit actions and the save summary call it and stay in setup unless it says Saved.
#pragma once

#include <cstdint>

namespace vorn::pages {

enum class SaveOutcome : uint8_t {
  Saved,
  Refused,      // a no-submit or inconsistency check holds; it showed its message, nothing was written
  WriteFailed,  // a changed variable could not be written; the others were, and a message said so
};

SaveOutcome SaveBootOptions();

}  // namespace vorn::pages
