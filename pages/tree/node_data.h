// Where a node's texts, values, states and value records come from: the engine's working cache
// for engine items, the driver's string package for template elements and token elements, the
// dialogs' stores for their fields. Also the periodic refresh of live values.
#pragma once

#include <optional>
#include <string>

#include "pages/tree/page_item.h"

namespace vorn::pages {

// The node's text or value bytes (its control owns the copy it is given).
NodeValue NodeReadText(PageItem& node);
// The node's value record (text limits, option texts, number range).
ValueRecord NodeBuildValueRecord(PageItem& node);
// The item state of the node's descriptor (Normal for a node without one).
ItemState NodeComputeState(const PageItem& node);
// The re-reading of live values, once a second from the Advanced frame's timer: counts down the
// refreshing nodes of a subtree and re-reads those due. A driver's own live question asks its
// driver, a polled action its driver with the prompt, a memory read-back box its board, anything
// else its storage; the row then shows what changed. True when anything did.
bool PeriodicRefresh(PageItem& root);
// Sets the descriptor's countdown from its question's refresh interval (or refreshPeriod).
void NodeArmRefresh(ItemDescriptor& descriptor);

// Where the page path of the Advanced page lists is cut: on the favourites tab the favourites page
// stands for the top, and levels beyond the back depth are left out. Advanced mode keeps it.
struct PathCut {
  bool favouritesTab = false;
  uint32_t backDepth = 0;
};
PathCut& AdvancedPathCut();
// "Top\Sub\Page": the titles from the page's top page down to it; none for index 0.
std::optional<std::u16string> PagePathText(uint16_t pageIndex, const PathCut& cut = AdvancedPathCut());

// The date the date dialog edits: its day field's limit follows the month and year.
efi::Time& EditedDialogDate();
uint8_t DaysInMonth(uint16_t year, uint8_t month);

// The refreshes after a change (the page event callback calls them):
// re-reads the labels of a subtree and raises its pending codes;
void PageItemRefreshTexts(PageItem& root);
// raises the value nodes of an edited row, so they show what the engine now holds;
void PageItemMarkEditValues(PageItem& node);
// raises the one-of values of a subtree, so they read their options again;
void PageItemMarkOneOfValues(PageItem& node);
// re-evaluates one engine row: its state, its value, and its prompt when asked;
void RowRefresh(PageItem& row, bool withPrompts);
// re-evaluates every row of an engine page list (conditions, values, and the prompts when asked);
void PageItemRefreshRows(PageItem& node, bool withPrompts);
// the rows of the main page after a dialog's Ok (on the Advanced frame its current list), unless
// the dialog was raised while those rows were being evaluated (false then);
bool PageItemRefreshMainRows();
// the refresh after a value was written: the open pages after a language change, else the rows of
// the current page;
void RefreshAfterChange();
// every open page and mode root after the language changed.
void RefreshOpenPages();

}  // namespace vorn::pages
