// The pinned items editor (F3 and the top bar's "PinnedItems(F3)"): the top-level setup forms as
// tabs, a map of the chosen form's questions with its submenus' pages below them, and the pinned
// list; Enter on a question pins it, Delete on a pinned item removes it, F4 goes to its page.
#pragma once

#include "pages/tree/page_item.h"

namespace vorn::features {

namespace pinned_node {
inline constexpr pages::NodeId kRoot{38912};
inline constexpr pages::NodeId kFormTabs{38919};
inline constexpr pages::NodeId kFormTab{38920};
inline constexpr pages::NodeId kTreeArea{38921};
inline constexpr pages::NodeId kTreeList{38922};
inline constexpr pages::NodeId kScrollUpButton{38928};
inline constexpr pages::NodeId kScrollDownButton{38929};
inline constexpr pages::NodeId kExpandButton{38930};
inline constexpr pages::NodeId kExpandText{38931};
inline constexpr pages::NodeId kPinnedList{38924};
inline constexpr pages::NodeId kPinnedItem{38925};
inline constexpr pages::NodeId kHelpText{38938};
inline constexpr pages::NodeId kSubmenuItem{38942};
inline constexpr pages::NodeId kQuestionItem{38943};
}  // namespace pinned_node

void PinnedBuildEditor();
// Shows the editor on the form's map (F3 does so only from the Advanced frame).
void PinnedHotKey();
void PinnedShowTree(uint16_t formId);
pages::PageItem* PinnedEditorRoot();
void PinnedEditorRelease();

// The handlers of the map's questions and of the pinned items, by the event's detail.
void PinnedTreeItemEvent(pages::ItemDescriptor& descriptor, const pages::PageEvent& event);
void PinnedListItemEvent(pages::ItemDescriptor& descriptor, const pages::PageEvent& event);

}  // namespace vorn::features
