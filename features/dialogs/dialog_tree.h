// The tree of one dialog, owned: building it again first takes the earlier tree's controls off
// the screen and frees it, so no dialog leaks its trees and no page walk keeps pointing at one.
#pragma once

#include "pages/tree/page_item.h"
#include "pages/tree/page_template.h"

namespace vorn::features {

class DialogTree {
 public:
  DialogTree() = default;
  DialogTree(const DialogTree&) = delete;
  DialogTree& operator=(const DialogTree&) = delete;
  ~DialogTree() { Release(); }

  // Releases the earlier tree and builds the template; false (and no tree) when it fails.
  bool Build(const pages::PageTemplate& page);
  // Drops the controls and frees the tree.
  void Release();
  pages::PageItem* Root() const { return root_.get(); }
  bool Shown() const;

 private:
  pages::PageItemPtr root_;
};

}  // namespace vorn::features
