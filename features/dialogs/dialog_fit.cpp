#include "features/dialogs/dialog_fit.h"

#include <algorithm>

#include "pages/tree/attributes.h"
#include "pages/tree/page_walks.h"
#include "toolkit/view/view.h"

namespace vorn::features {
namespace {

constexpr int32_t kLeastShrink = 24;  // design pixels: about one line

bool In(const std::array<pages::NodeId, 2>& nodes, pages::NodeId node) {
  return node != pages::NodeId{} && std::find(nodes.begin(), nodes.end(), node) != nodes.end();
}

}  // namespace

void FitListDialog(pages::PageItem& root, const ListDialogNodes& nodes) {
  pages::PageItem* list = pages::PageItemFindById(root, nodes.list);
  if (list == nullptr || list->View() == nullptr) return;
  const pages::DesignScale& scale = pages::CurrentDesignScale();
  const int32_t shrink = scale.Y(nodes.listHeight) - list->View()->Height();
  if (shrink < scale.Y(kLeastShrink)) return;
  pages::PageItemWalk(root, [&](pages::PageItem& node) {
    toolkit::CView* view = node.View();
    if (view == nullptr) return;
    if (In(nodes.shorten, node.nodeId)) view->SetHeight(view->Height() - shrink);
    if (In(nodes.raise, node.nodeId)) view->SetY(view->Y() - shrink);
  });
}

}  // namespace vorn::features
