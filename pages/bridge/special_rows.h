// The engine's special list questions as rows: a control whose hidden condition compares with
// the list template value stands for a whole list (boot priorities, languages, other drivers'
// form sets ...), and becomes one row an entry, each on a private copy of the control whose
// condition names its entry.
#pragma once

#include "core/setup_data/records.h"
#include "pages/tree/page_item.h"

namespace vorn::pages {

// Appends the control's rows to the list: one row, or one an entry of a special list.
void PageItemAddControlRows(PageItem& list, engine::ControlRecord& control);

// Expands the page's list templates again into the rows of its visible list, so that a list whose
// entries changed (a boot option deleted, another driver's form set added) shows one row an entry
// in its place. True when some run of rows changed; the list node then carries the rebuild code.
bool PageItemSyncControls(PageItem& list, uint32_t pageIndex);

// Releases the copies the expanded rows stand on (the rows must be gone first).
void SpecialRowCopiesRelease();

}  // namespace vorn::pages
