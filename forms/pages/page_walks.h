// Walks over a form and the forms its REFs lead to: writing the questions' values to their storage
// or throwing their changes away (the browser actions a driver may ask for), building a defaults
// cache from the controls' own defaults, loading the defaults of one default id, and resolving
// where REFs lead across form sets. A walk visits each page once, however its REFs loop, and keeps
// its pages in a list rather than on the stack.
#pragma once

#include <cstdint>

#include "core/setup_data/records.h"
#include "core/variables/var_cache_entry.h"
#include "platform/base/result.h"
#include "platform/services/pool_array.h"

namespace vorn::engine {

// The pages a walk has reached, in the order reached.
class PageVisitList {
 public:
  bool PageVisited(uint32_t pageIndex) const;
  Result<void> PageVisitedAdd(uint32_t pageIndex);
  uint32_t Count() const { return uint32_t(pages_.size()); }
  uint32_t At(uint32_t i) const { return pages_[i]; }

 private:
  fw::PoolArray<uint32_t> pages_;
};

// Writes the cached values of the page's questions, and of the pages its REFs lead to, over their
// stored variables: each variable once, its other bytes as stored (or as cached, where storage has
// none). Variables marked not to be written stay. The first failure, after every write was tried.
Result<void> PageSubmit(uint32_t pageIndex);

// Puts the stored values of the page's questions, and of the pages its REFs lead to, back into the
// working cache, as no edit.
Result<void> PageDiscard(uint32_t pageIndex);

// A new cache filled from storage, with the controls' own defaults laid over it for the variables
// that belong to drivers: the manufacturing defaults for kManufacturingDefaults, else the standard
// ones.
inline constexpr uint32_t kManufacturingDefaults = 0x20;
Result<void> DefaultsCacheBuild(VarCacheArray& cache, uint32_t flags);

// Loads the defaults of one default id (a RESET_BUTTON's) for the page's controls: their extra
// defaults of that id, and the value of their DEFAULT expressions of that id. For default id 1 an
// expression's value also becomes the standard default. The first failure.
inline constexpr efi::DefaultId kStandardDefaultsMirror = 1;
Result<void> PageDefaultsLoadById(const ControlRecord& control, efi::DefaultId defaultId);

// Sets where a REF leads: its target page and question, across form sets and devices. A target
// that cannot be found is the REF's own page. EFI_INVALID_PARAMETER for a control that is no REF.
Result<void> RefTargetResolve(const PageRecord& page, ControlRecord& control);
// Every REF of the live pages.
void RefTargetsResolveAll();

}  // namespace vorn::engine
