#include "forms/parse/engine_links.h"

#include <utility>

#include "core/defaults/defaults.h"
#include "core/links/form_engine.h"
#include "core/variables/var_cache.h"
#include "core/variables/var_cache_state.h"
#include "core/variables/var_storage.h"
#include "forms/parse/forms_observer.h"
#include "forms/parse/parse_manager.h"
#include "forms/records/form_tables.h"

namespace vorn::engine {
namespace {

// An array of `count` entries holding the old one's first entries; the old one stays on failure.
void Resize(VarCacheArray& array, uint32_t count) {
  if (!array.Present() || array.Count() == count) return;
  auto resized = VarCacheArray::Create(count);
  if (!resized) return;
  for (uint32_t i = 0; i < count && i < array.Count(); ++i) *resized->At(i) = std::move(*array.At(i));
  array = std::move(*resized);
}

class VariableCacheLink : public FormsObserver {
 public:
  void VariablesResized(uint32_t count) override {
    VariableCacheState& state = EngineVariables();
    Resize(state.working, count);
    Resize(state.manufacturing, count);
    Resize(state.standard, count);
  }

  // The variables of a form set added while setup runs: their stored values (zeros of the
  // declared size where storage has none), which both defaults start from.
  void VariablesAdded(uint32_t firstNew) override {
    VariableCacheState& state = EngineVariables();
    for (uint32_t index = firstNew; index < state.working.Count(); ++index) {
      VarCacheEntry stored;
      if (auto value = VarReadByIndex(index)) {
        stored = std::move(*value);
      } else if (const VariableRecord* record = Forms().Variable(index); record != nullptr && record->size != 0) {
        if (auto zeroed = VarCacheEntry::Zeroed(record->size)) stored = std::move(*zeroed);
      }
      for (VarCacheArray* defaults : {&state.manufacturing, &state.standard}) {
        VarCacheEntry* entry = defaults->At(index);
        if (entry == nullptr) continue;
        if (auto copy = stored.Clone()) *entry = std::move(*copy);
      }
      *state.working.At(index) = std::move(stored);
    }
  }

  void VariableStored(uint32_t index) override {
    if (EngineVariables().working.Present()) VarCacheRefreshIndex(index);
  }

  void PageAttached(uint32_t pageIndex, uint32_t firstNewVariable) override {
    if (const PageRecord* page = Forms().Page(pageIndex)) PageDefaultsApply(*page, firstNewVariable);
  }
};

efi::Status ReparseFormSets() { return HiiParseAll().status(); }

}  // namespace

void FormsParserInstall() {
  static VariableCacheLink cacheLink;
  (void)AddFormsObserver(&cacheLink);
  EngineFormLinks().formSetsReparse = ReparseFormSets;
}

}  // namespace vorn::engine
