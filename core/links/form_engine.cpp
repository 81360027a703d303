#include "core/links/form_engine.h"

namespace vorn::engine {

FormEngineLinks& EngineFormLinks() {
  static FormEngineLinks links;
  return links;
}

bool FormConfirm(const ConfirmationBox& box) {
  const auto confirm = EngineFormLinks().confirm;
  return confirm != nullptr && confirm(box);
}

void FormCallbackSweep(efi::BrowserAction action) {
  if (const auto sweep = EngineFormLinks().callbackSweep) sweep(action);
}

efi::Status FormStandardDefault(ControlRecord& control) {
  const auto ask = EngineFormLinks().standardDefault;
  return ask != nullptr ? ask(control) : efi::status::kUnsupported;
}

bool FormSubmitAllowed() {
  const auto allowed = EngineFormLinks().submitAllowed;
  return allowed == nullptr || allowed();
}

efi::Status FormSetsReparse() {
  const auto reparse = EngineFormLinks().formSetsReparse;
  return reparse != nullptr ? reparse() : efi::status::kSuccess;
}

}  // namespace vorn::engine
