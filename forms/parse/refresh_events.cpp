#include "forms/parse/refresh_events.h"

#include "core/trace/trace.h"
#include "forms/logic/driver_callback.h"
#include "forms/parse/forms_observer.h"
#include "forms/text/text_application.h"
#include "forms/text/ui_action.h"
#include "forms/values/question_values.h"
#include "platform/services/firmware.h"

namespace vorn::engine {
namespace {

// Another driver signalled the question's group: its value is read again from storage, its own
// driver (when it answers for the question) is asked what it holds now, and whoever shows it
// draws it afresh.
void EFIAPI RefreshEventNotify(efi::Event, void* context) {
  auto* control = static_cast<ControlRecord*>(context);
  if (!ControlRefreshFromStorage(*control)) return;
  if ((control->flags & control_flag::kInteractive) != 0) {
    CallbackSaveOldValue(control);
    if (!ControlInvokeCallback(*control, control->questionId, efi::browser_action::kChanging)) return;
  }
  TraceDebugMessage(trace_level::kInfo, "Vorn setup: question 0x%x read again on its group's signal\n",
                    unsigned(control->questionId));
  // The text browser draws its page again when the question is on it; the graphical pages listen.
  if (const PageRecord* shown = ui::CurrentTextPageRecord(); shown != nullptr && shown->pageIndex == control->pageIndex)
    ui::EngineTextLoop().redrawRequested = true;
  NotifyFormsObservers([&](FormsObserver& o) { o.RefreshRequested(*control); });
}

}  // namespace

Result<void> RefreshEvents::Create(ControlRecord& control, const efi::Guid& group) {
  TRY(entries_.Reserve(entries_.size() + 1));
  efi::Event event = nullptr;
  const efi::Status created = fw::Boot().CreateEventEx(efi::event_type::kNotifySignal, efi::tpl::kCallback,
                                                       RefreshEventNotify, &control, &group, &event);
  if (efi::IsError(created) || event == nullptr) return Fail(status::kUnsupported);
  (void)entries_.Append({event, &control});
  return Ok();
}

void RefreshEvents::CloseFor(const ControlRecord& control) {
  for (size_t i = 0; i < entries_.size();) {
    if (entries_[i].control != &control) {
      ++i;
      continue;
    }
    fw::Boot().CloseEvent(entries_[i].event);
    entries_.Erase(i);
  }
}

void RefreshEvents::CloseAll() {
  for (const Entry& entry : entries_) fw::Boot().CloseEvent(entry.event);
  entries_.Clear();
}

}  // namespace vorn::engine
