#include "forms/logic/forms_report.h"

#include <algorithm>

#include "core/trace/trace.h"
#include "core/variables/var_cache_state.h"
#include "core/variables/variable_records.h"
#include "forms/logic/condition_state.h"
#include "forms/parse/forms_observer.h"
#include "forms/parse/parse_manager.h"
#include "forms/records/form_tables.h"
#include "forms/records/variable_naming.h"
#include "platform/base/format.h"

namespace vorn::engine {
namespace {

// A value longer than this is traced by its size alone.
constexpr size_t kTracedValueBytes = 32;

struct FormSetTally {
  uint32_t pages = 0;
  uint32_t controls = 0;
  uint32_t conditions = 0;
  uint32_t hidden = 0;
  uint32_t greyed = 0;
};

void CountPage(uint32_t pageIndex, FormSetTally& tally) {
  ++tally.pages;
  for (uint32_t i = 0; i < Forms().ControlCount(pageIndex); ++i) {
    const ControlRecord* control = Forms().Control(pageIndex, i);
    if (control == nullptr || control->hiiHandle == nullptr) continue;
    ++tally.controls;
    if (control->condition == 0) continue;
    ++tally.conditions;
    const ConditionState state = ControlGetConditionState(*control);
    if (state == ConditionState::Suppressed) ++tally.hidden;
    if (state == ConditionState::GrayedOut) ++tally.greyed;
  }
}

void ReportFormSet(const FormSetEntry& entry) {
  FormSetTally tally;
  const FormSetRecord* formSet = nullptr;
  for (uint32_t p = 0; p < Forms().PageCount(); ++p) {
    const PageRecord* page = Forms().Page(p);
    if (page == nullptr || page->hiiHandle != entry.handle) continue;
    if (formSet == nullptr) formSet = Forms().FormSet(page->formSetIndex);
    CountPage(p, tally);
  }
  if (formSet == nullptr) return;
  TraceDebugMessage(trace_level::kInfo,
                    "Vorn setup: form set %g parsed: %u pages, %u controls, %u conditions (%u hidden, %u greyed)\n",
                    formSet->guid, tally.pages, tally.controls, tally.conditions, tally.hidden, tally.greyed);
}

// A driver's buffer store, which the engine reads and writes through that driver's Config Access.
bool ThroughConfigAccess(uint32_t index, const VariableRecord& record) {
  return record.hiiHandle != nullptr && !IsRemovedHandle(record.hiiHandle) && !IsNameValueStore(record) &&
         !IsPrivateValue(record) && !VarIsNvramBacked(index, record);
}

void ReportConfigAccessValue(uint32_t index, const VariableRecord& record) {
  const VarCacheEntry* value = EngineVariables().working.At(index);
  if (value == nullptr || value->Size() == 0) return;
  const Bytes bytes = value->View();
  std::u16string hex;
  for (size_t i = 0; i < std::min(bytes.size(), kTracedValueBytes); ++i) hex += WideFormat(u"%02x", bytes[i]);
  TraceDebugMessage(trace_level::kInfo, "Vorn setup: %s of %g through Config Access: %u bytes %s\n",
                    VariableName(record).c_str(), record.guid, uint32_t(bytes.size()), hex.c_str());
}

bool& Reported() {
  static bool reported = false;
  return reported;
}

// A new parse makes the report due again.
class ReportReset : public FormsObserver {
 public:
  void TablesCommitted() override { Reported() = false; }
};

}  // namespace

void FormSetsReport() {
  static ReportReset reset;
  static const efi::Status watching = AddFormsObserver(&reset);
  static_cast<void>(watching);
  if (Reported()) return;
  Reported() = true;
  for (const FormSetEntry* entry : FormSetEntries())
    if (entry != nullptr && entry->parsed) ReportFormSet(*entry);
  for (uint32_t i = 0; i < Forms().VariableCount(); ++i)
    if (const VariableRecord* record = Forms().Variable(i); record != nullptr && ThroughConfigAccess(i, *record))
      ReportConfigAccessValue(i, *record);
}

}  // namespace vorn::engine
