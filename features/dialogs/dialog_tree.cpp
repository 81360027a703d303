#include "features/dialogs/dialog_tree.h"

#include "core/trace/trace.h"
#include "pages/tree/page_walks.h"

namespace vorn::features {

bool DialogTree::Build(const pages::PageTemplate& page) {
  Release();
  Result<pages::PageItemPtr> built = pages::PageTemplateBuild(page);
  if (!built) {
    // The screen stays on the page before; the status says why (out of pool, as a rule).
    engine::TraceDebugMessage(engine::trace_level::kError, "Vorn setup: a screen could not be built (%r)\n",
                              built.status());
    return false;
  }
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
