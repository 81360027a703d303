// The engine as the platform's form browser: the Form Browser2 protocol (SendForm shows other
// drivers' form sets; BrowserCallback lets a driver read and change the values being edited from
// inside its Config Access callback), the browser actions such a callback may request, and the
// form display run that setup and SendForm share.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/result.h"
#include "platform/uefi/protocols/hii.h"

namespace vorn::engine {

// What the browser keeps between its entry points.
struct FormBrowserState {
  bool displayRunning = false;  // a form display run (or the POST wait) is under way
  bool setupEnterDone = false;
  bool valueDiscarded = false;  // a driver's request discarded the form
  // The package lists a SendForm run shows, and the form set it names.
  std::vector<efi::HiiHandle> sendFormHandles;
  efi::Guid sendFormSet{};
  // The last action request carried out during a SendForm run, handed back to its caller.
  efi::BrowserActionRequest lastActionRequest = efi::browser_request::kNone;
  // The other drivers' browsers the engine's replaced, each with the handle it sat on.
  struct Replaced {
    efi::Handle handle;
    void* instance;
  };
  std::vector<Replaced> replaced;
};

FormBrowserState& EngineFormBrowser();

// Uninstalls every Form Browser2 instance other drivers installed, each from its own handle.
void FormBrowser2RemoveExisting();
// Installs the engine's instance on `handle` (a new handle when it is null).
Result<void> FormBrowser2Install(efi::Handle& handle);
// Undoes the replacement when the engine cannot start after all: its instance leaves `handle` and
// the browsers it replaced are installed again where they were.
void FormBrowser2Withdraw(efi::Handle handle);
const efi::FormBrowser2Protocol& EngineFormBrowser2();

// Carries out a driver's action request; always succeeds.
efi::Status BrowserActionRequestHandle(efi::BrowserActionRequest request);

// Runs the front end with the display-running flag set. Without a front end there is no display:
// EFI_NOT_READY, traced.
efi::Status FormDisplayRun();

}  // namespace vorn::engine
