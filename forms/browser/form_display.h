// What the form display run needs of the graphical front end, which sits above the engine: its
// main loop, its confirmation boxes, its page navigation and a message box, plus the submit and
// discard of the form it shows. driver/ fills the links in; while one is empty the engine has no
// display of that kind, and says so instead of pretending to have shown anything.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/base/result.h"

namespace vorn::engine {

struct FormDisplayLinks {
  // Runs the front end until setup is left; its status is the run's.
  efi::Status (*setupMain)() = nullptr;
  // The front end's confirmations of a driver's RESET, SUBMIT and EXIT requests.
  void (*confirmResetWithoutSaving)() = nullptr;
  void (*confirmSaveAndExit)() = nullptr;
  void (*confirmExitWithoutSaving)() = nullptr;
  // Leaves the current form for the one it was opened from.
  void (*navigateBack)() = nullptr;
  // Writes the cached values of a page and its sub-pages to their variables, or copies the stored
  // values back into the cache.
  void (*formSubmit)(uint32_t pageIndex) = nullptr;
  void (*formDiscard)(uint32_t pageIndex) = nullptr;
  // Puts the display into the front end's graphics mode.
  void (*setVideoMode)() = nullptr;
  // A message box of one button.
  void (*messageBox)(std::u16string_view title, std::u16string_view text) = nullptr;
};

FormDisplayLinks& EngineDisplayLinks();

}  // namespace vorn::engine
