// What the engine's whole-setup operations (save, discard, defaults) ask of the form engine: its
// confirmation boxes, the callbacks of the drivers' interactive questions, the no-submit checks
// and the re-parse of the form sets. The form engine fills these in when it starts. While a link
// is empty there is nothing of that kind to ask: no driver callbacks, no no-submit conditions, no
// forms to parse again; a confirmation without a box is not given.
#pragma once

#include "core/setup_data/records.h"
#include "platform/uefi/protocols/hii.h"

namespace vorn::engine {

// A yes/no question of the engine's own strings (message box type 3).
struct ConfirmationBox {
  efi::StringId title;
  efi::StringId message;
};
inline constexpr uint32_t kConfirmationBoxType = 3;

struct FormEngineLinks {
  // Shows the box; true when the user took its first button.
  bool (*confirm)(const ConfirmationBox& box) = nullptr;
  // Sends the browser action (RETRIEVE, FORM_OPEN ...) to every interactive question.
  void (*callbackSweep)(efi::BrowserAction action) = nullptr;
  // Asks the driver of an interactive question for its standard default; EFI_UNSUPPORTED when it
  // has none and the engine's default applies.
  efi::Status (*standardDefault)(ControlRecord& control) = nullptr;
  // False when a no-submit condition of the current forms holds (the form engine shows why).
  bool (*submitAllowed)() = nullptr;
  // Parses every form set again.
  efi::Status (*formSetsReparse)() = nullptr;
};

FormEngineLinks& EngineFormLinks();

// The links' calls with their behaviour while a link is empty.
bool FormConfirm(const ConfirmationBox& box);
void FormCallbackSweep(efi::BrowserAction action);
efi::Status FormStandardDefault(ControlRecord& control);
bool FormSubmitAllowed();
efi::Status FormSetsReparse();

}  // namespace vorn::engine
