// A walk over the controls of the driver forms in the current page list: the pages that belong to
// a package list (the setup data's own pages and those of form sets removed at run time are left
// out) and, on them, the controls that carry an opcode.
#pragma once

#include <cstdint>

#include "core/setup_data/setup_data.h"
#include "forms/records/form_tables.h"

namespace vorn::engine {

// Calls visit(pageIndex, control) for each such control.
template <typename Visit>
void ForEachFormControl(Visit visit) {
  const FormsView& forms = Forms();
  for (uint32_t pageIndex = 0; pageIndex < forms.PageCount(); ++pageIndex) {
    if (!PageIsLive(*forms.Page(pageIndex))) continue;
    for (uint32_t i = 0; i < forms.ControlCount(pageIndex); ++i) {
      ControlRecord* control = forms.Control(pageIndex, i);
      if (control->opcode != 0) visit(pageIndex, *control);
    }
  }
}

}  // namespace vorn::engine
