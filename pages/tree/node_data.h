// Where a node's texts, values, states and value records come from: the engine's working cache
// for engine items, the driver's string package for template elements and token elements, the
// dialogs' stores for their fields. Also the periodic refresh of live values.
#pragma once

#include "pages/tree/page_item.h"

namespace vorn::pages {

// The node's text or value bytes (its control owns the copy it is given).
NodeValue NodeReadText(PageItem& node);
// The node's value record (text limits, option texts, number range).
ValueRecord NodeBuildValueRecord(PageItem& node);
// The item state of the node's descriptor (Normal for a node without one).
ItemState NodeComputeState(const PageItem& node);
// Counts down the refreshing nodes of a subtree and raises Value on those due; true when any was.
bool PageItemRefreshTick(PageItem& root);

}  // namespace vorn::pages
