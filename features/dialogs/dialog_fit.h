// Dialogs whose body is a list (the save summary, the change log, the dashboard's boot menu): a
// short list leaves no empty band under its lines.
#pragma once

#include <array>
#include <cstdint>

#include "pages/tree/page_item.h"

namespace vorn::features {

// The nodes of a list dialog that close up under a short list.
struct ListDialogNodes {
  pages::NodeId list;
  int32_t listHeight;                      // the list's box in design pixels
  std::array<pages::NodeId, 2> shorten{};  // the band and the list's frame
  std::array<pages::NodeId, 2> raise{};    // the buttons under the list (unused places 0)
};

// After the dialog is shown: by as much as the list's lines fall short of its box, the band and the
// frame get shorter and the buttons come up. The band keeps its top; a full list keeps the whole
// dialog, as does a list short of its box by less than a line (its frame's few pixels).
void FitListDialog(pages::PageItem& root, const ListDialogNodes& nodes);

}  // namespace vorn::features
