// The DRAM read-back boxes of the memory settings rows: beside a timing or voltage question the
// value the memory controller really runs with, one box a channel or one voltage box, refreshed
// while the row is shown.
#pragma once

#include "core/setup_data/records.h"
#include "pages/tree/attributes.h"
#include "pages/tree/page_item.h"

namespace vorn::features {

// Appends the control's read-back boxes to its row after the prompt (narrowed to make room), when
// the question has read-backs; nothing otherwise.
void ReadbackBoxesAppend(pages::PageItem& row, pages::PageItem& prompt, engine::ControlRecord& control, uint16_t formId,
                         pages::ItemState state);

// What the boxes' look adds to the page list's own groups for them.
pages::AttributeTable ReadbackAttributeTable();
// Adds those records to the boxes of the list, once the page list's own table was applied.
void ReadbackLookAmend(pages::PageItem& list);

// A box's text while its form is the one shown; nothing for another form.
std::optional<std::u16string> ReadbackBoxText(uint16_t promptToken, uint16_t formId, uint8_t type);

}  // namespace vorn::features
