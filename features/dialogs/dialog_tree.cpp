#include "features/dialogs/dialog_tree.h"

#include "pages/tree/page_walks.h"

namespace vorn::features {

bool DialogTree::Build(const pages::PageTemplate& page) {
  Release();
  Result<pages::PageItemPtr> built = pages::PageTemplateBuild(page);
  if (!built) return false;
  root_ = std::move(*built);
  return true;
}

void DialogTree::Release() {
  if (!root_) return;
  pages::PageItemDropWidgets(*root_);
  pages::PageWalksForget(*root_);
  root_.reset();
}

bool DialogTree::Shown() const { return root_ != nullptr && pages::GuiShownPage() == root_.get(); }

}  // namespace vorn::features
