#include "pages/hotkeys/save_settings.h"

#include <string>

#include "core/hii/hii_protocols.h"
#include "core/hii/hii_strings.h"
#include "core/links/form_engine.h"
#include "core/save/save_changes.h"
#include "core/trace/trace.h"
#include "forms/logic/condition_state.h"
#include "forms/records/form_tables.h"
#include "pages/front/front_links.h"
#include "resources/string_tokens.h"

namespace vorn::pages {
namespace {

// The checks a save must pass: the no-submit conditions of every form and the inconsistency
// checks of every live page. Each shows its own message when it holds.
bool ChecksHold() {
  if (!engine::FormSubmitAllowed()) return true;
  const engine::FormsView& forms = engine::Forms();
  for (uint32_t p = 0; p < forms.PageCount(); ++p) {
    const engine::PageRecord* page = forms.Page(p);
    if (page != nullptr && engine::PageCheckInconsistent(*page)) return true;
  }
  return false;
}

void SayNotSaved(efi::Status status) {
  engine::TraceDebugMessage(engine::trace_level::kError, "Vorn setup: settings not all saved (%r)\n", status);
  auto* box = FrontLinks().messageBox;
  if (box == nullptr) return;
  const efi::HiiHandle own = engine::EnginePackage();
  const std::u16string title = engine::HiiStringGet(own, strings::kSubmitError).value_or(u"");
  const std::u16string text = engine::HiiStringGet(own, strings::kSettingsNotSaved).value_or(u"");
  box(title, text);
}

}  // namespace

SaveOutcome SaveBootOptions() {
  if (ChecksHold()) return SaveOutcome::Refused;
  const Result<void> saved = engine::SaveAllVariables();
  if (saved) return SaveOutcome::Saved;
  SayNotSaved(saved.status());
  return SaveOutcome::WriteFailed;
}

}  // namespace vorn::pages
