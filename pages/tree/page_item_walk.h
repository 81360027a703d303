// The pre-order walk of a page-item subtree, kept out of line of page_item.h's declarations.
#pragma once

#include <vector>

namespace vorn::pages {

template <typename Visit>
void PageItemWalk(PageItem& root, Visit&& visit) {
  std::vector<PageItem*> pending{&root};
  while (!pending.empty()) {
    PageItem* node = pending.back();
    pending.pop_back();
    visit(*node);
    for (auto child = node->children.rbegin(); child != node->children.rend(); ++child) pending.push_back(child->get());
  }
}

}  // namespace vorn::pages
