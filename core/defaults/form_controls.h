// A walk over the controls of the driver forms in the current page list: the pages that belong to
// a package list (the setup data's own pages and those of form sets removed at run time are left
// out) and, on them, the controls that carry an opcode.
#pragma once

#include <cstdint>

#include "core/setup_data/setup_data.h"

namespace vorn::engine {

inline bool IsFormPage(const PageRecord& page) {
  const auto handle = reinterpret_cast<uintptr_t>(page.hiiHandle);
  return handle != 0 && handle != kRemovedFormSetHandle;
}

// Calls visit(pageIndex, control) for each such control.
template <typename Visit>
void ForEachFormControl(Visit visit) {
  const SetupData& data = EngineSetupData();
  if (!data.Ready()) return;
  const EngineTables& tables = data.Current();
  for (uint32_t pageIndex = 0; pageIndex < tables.pages.Count(); ++pageIndex) {
    const PageRecord* page = tables.pages.At<PageRecord>(pageIndex);
    if (!IsFormPage(*page)) continue;
    for (uint32_t i = 0; i < page->controlCount; ++i) {
      auto* control = reinterpret_cast<ControlRecord*>(tables.controlBase + page->ControlOffsets()[i]);
      if (control->opcode != 0) visit(pageIndex, *control);
    }
  }
}

}  // namespace vorn::engine
