// What the main loop asks of the layers above the toolkit. The toolkit knows nothing of the
// engine or the pages: driver/ supplies one ApplicationHooks object, and without one the loop
// maps no key to an action and has no page work to do.
#pragma once

#include <cstdint>

#include "platform/uefi/protocols/key_code_input.h"

namespace vorn::toolkit {

class ApplicationHooks {
 public:
  // The action code of a key (the engine's key map); 0 for none.
  virtual uint32_t MapKeyToAction(const efi::KeyCodeRecord& key) = 0;
  // Shows the page that the pages code asked to show after the last event, when one is pending,
  // and clears the request.
  virtual void ShowRequestedPage() = 0;
  // Turns the HII package changes queued since the last pass into added, updated and removed
  // form sets and their pages.
  virtual void ApplyHiiChanges() = 0;
  // True while a progress display of another driver or of the flash update runs: a modal loop
  // then ends.
  virtual bool ProgressActive() = 0;

 protected:
  ~ApplicationHooks() = default;
};

}  // namespace vorn::toolkit
