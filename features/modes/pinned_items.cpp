#include "features/modes/pinned_items.h"

#include <algorithm>
#include <array>

#include "core/trace/trace.h"
#include "features/modes/advanced_mode.h"
#include "features/modes/readback_rows.h"
#include "features/modes/setup_rows.h"
#include "forms/records/form_tables.h"
#include "forms/values/question_values.h"
#include "pages/bridge/engine_rows.h"
#include "pages/tree/page_template.h"
#include "pages/tree/page_walks.h"
#include "platform/services/variables.h"

namespace vorn::features {
namespace {

constexpr uint32_t kPinnedAttributes = efi::variable_attribute::kNonVolatile |
                                       efi::variable_attribute::kBootServiceAccess |
                                       efi::variable_attribute::kRuntimeAccess;
constexpr uint32_t kClearedAttributes =
    efi::variable_attribute::kNonVolatile | efi::variable_attribute::kBootServiceAccess;
constexpr uint8_t kCleared = 1;
constexpr uint8_t kNotCleared = 0;
// A control of this special kind is never shown.
constexpr uint16_t kNeverShown = 0xFFFF;
// Forms that hold no pinnable question.
constexpr uint16_t kMainForm = 10001;
constexpr uint16_t kNeverListedForm = 10005;

// The built-in list: a question's prompt token in the setup forms and its form.
struct PinnedDefault {
  efi::StringId prompt;
  uint16_t formId;
};
constexpr std::array<PinnedDefault, 16> kDefaults = {{{1950, 10009},
                                                      {1995, 10009},
                                                      {1814, 10009},
                                                      {1818, 10009},
                                                      {1817, 10009},
                                                      {1821, 10009},
                                                      {1824, 10009},
                                                      {1913, 10009},
                                                      {195, 10038},
                                                      {502, 10010},
                                                      {2839, 10010},
                                                      {39, 10015},
                                                      {2290, 10015},
                                                      {37, 10082},
                                                      {1748, 10082},
                                                      {1193, 10015}}};

PinnedRecord RecordOf(const engine::PageRecord& page, const engine::ControlRecord& control) {
  return {.ordinal = control.scopeOrdinal, .secondWord = control.reserved3, .formId = page.formId};
}

void WriteCleared(uint8_t value) {
  (void)fw::VariableWrite(kPinnedClearedName.data(), kPinnedGuid, kClearedAttributes, Bytes(&value, 1));
}

bool ClearedByUser() {
  const auto cleared = fw::VariableReadAlloc(kPinnedClearedName.data(), kPinnedGuid);
  return cleared && cleared->size >= 1 && cleared->bytes()[0] == kCleared;
}

// Appends a record not yet in the list while there is room.
bool Append(const PinnedRecord& record) {
  PinnedState& state = Pinned();
  if (std::find(state.records.begin(), state.records.end(), record) != state.records.end()) return false;
  if (state.records.size() >= state.capacity) return false;
  state.records.push_back(record);
  state.dirty = true;
  return true;
}

}  // namespace

bool PinnedDefaultsSearched(const engine::PageRecord& page) {
  return page.hiiHandle != nullptr && page.formId != kMainForm && page.formId != kNeverListedForm &&
         page.controlCount != 0 && !AdvStartFormHeldBack(page);
}

engine::ControlRecord* PinnedFindQuestion(const PinnedRecord& record) {
  const engine::FormsView& forms = engine::Forms();
  for (uint32_t p = 0; p < forms.PageCount(); ++p) {
    const engine::PageRecord* page = forms.Page(p);
    if (page == nullptr || page->formId != record.formId) continue;
    for (uint32_t i = 0; i < forms.ControlCount(p); ++i) {
      engine::ControlRecord* control = forms.Control(p, i);
      if (control != nullptr && PinnedMatches(record, *page, *control)) return control;
    }
  }
  return nullptr;
}

std::vector<PinnedRecord> PinnedRecordsParse(Bytes stored) {
  std::vector<PinnedRecord> records;
  ByteReader in(stored);
  while (in.Remaining() >= kPinnedRecordSize) {
    const auto ordinal = in.U16();
    const auto secondWord = in.U16();
    const auto formId = in.U16();
    if (!ordinal || !secondWord || !formId) break;
    records.push_back(PinnedRecord{.ordinal = *ordinal, .secondWord = *secondWord, .formId = *formId});
  }
  return records;
}

bool PinnedMatches(const PinnedRecord& record, const engine::PageRecord& page, const engine::ControlRecord& control) {
  return record == RecordOf(page, control);
}

PinnedState& Pinned() {
  static PinnedState& state = *new PinnedState;
  return state;
}

void PinnedLoad() {
  PinnedState& state = Pinned();
  if (state.loaded) return;
  const auto stored = fw::VariableReadAlloc(kPinnedName.data(), kPinnedGuid);
  state.records = stored ? PinnedRecordsParse(stored->bytes()) : std::vector<PinnedRecord>{};
  state.capacity = state.records.size() + PinnedState::kAddRoom;
  state.loaded = true;
  state.dirty = true;
  if (!stored && !ClearedByUser()) PinnedAddDefaults(false);
}

void PinnedAddDefaults(bool recovering) {
  const bool stored = fw::VariableReadAlloc(kPinnedName.data(), kPinnedGuid).ok();
  if (stored && !recovering) return;
  const engine::FormsView& forms = engine::Forms();
  for (uint32_t p = 0; p < forms.PageCount(); ++p) {
    const engine::PageRecord* page = forms.Page(p);
    if (page == nullptr || !PinnedDefaultsSearched(*page)) continue;
    for (uint32_t i = 0; i < forms.ControlCount(p); ++i) {
      const engine::ControlRecord* control = forms.Control(p, i);
      if (control == nullptr || engine::ControlGetSpecialKind(*control) == kNeverShown) continue;
      const bool listed = std::any_of(kDefaults.begin(), kDefaults.end(), [&](const PinnedDefault& entry) {
        return entry.formId == page->formId && entry.prompt == control->promptToken;
      });
      if (listed) (void)Append(RecordOf(*page, *control));
    }
  }
}

bool PinnedAdd(const engine::PageRecord& page, const engine::ControlRecord& control) {
  if (!Append(RecordOf(page, control))) return false;
  WriteCleared(kNotCleared);
  return true;
}

bool PinnedRemove(const engine::PageRecord& page, const engine::ControlRecord& control) {
  PinnedState& state = Pinned();
  const auto found = std::find(state.records.begin(), state.records.end(), RecordOf(page, control));
  if (found == state.records.end()) return false;
  state.records.erase(found);
  state.dirty = true;
  return true;
}

void PinnedDeleteAll() {
  PinnedState& state = Pinned();
  WriteCleared(kCleared);
  state.records.clear();
  state.dirty = true;
}

void PinnedRecoverDefault() {
  PinnedDeleteAll();
  PinnedAddDefaults(true);
  Pinned().dirty = true;
  WriteCleared(kNotCleared);
}

void PinnedFillRows(pages::PageItem& pageList) {
  PinnedState& state = Pinned();
  if (!state.dirty) return;
  pages::PageItem* scroll = pages::PageItemFindById(pageList, row_node::kScrollList);
  if (scroll == nullptr) return;
  state.dirty = false;
  // The list's controls are made again when it is shown.
  pages::PageItemDropWidgets(pageList);
  scroll->children.clear();
  const RowContext context{.formId = adv_form::kFavourites, .focusEvent = AdvRowFocusEvent};
  for (const PinnedRecord& record : state.records) {
    engine::ControlRecord* control = PinnedFindQuestion(record);
    if (control != nullptr && engine::ControlGetSpecialKind(*control) != kNeverShown)
      (void)SetupRowAppend(*scroll, *control, context);
  }
  pages::PageItemApplyAttributeTable(pageList, pages::EngineRowAttributeTable());
  ReadbackLookAmend(pageList);
}

void PinnedSave() {
  const PinnedState& state = Pinned();
  if (!state.loaded) return;
  std::vector<uint8_t> value;
  value.reserve(state.records.size() * kPinnedRecordSize);
  for (const PinnedRecord& record : state.records) {
    for (const uint16_t word : {record.ordinal, record.secondWord, record.formId}) {
      value.push_back(uint8_t(word));
      value.push_back(uint8_t(word >> 8));
    }
  }
  const Result<void> written = fw::VariableWrite(kPinnedName.data(), kPinnedGuid, kPinnedAttributes, Bytes(value));
  if (!written)
    engine::TraceDebugMessage(engine::trace_level::kError, "Vorn setup: the pinned items were not saved (%r)\n",
                              written.status());
}

void PinnedRelease() { Pinned() = PinnedState{}; }

}  // namespace vorn::features
