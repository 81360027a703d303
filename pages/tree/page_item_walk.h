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

// The first node of the subtree, pre-order, that `matches`; null when none does.
template <typename Match>
PageItem* PageItemFind(PageItem& root, Match&& matches) {
  std::vector<PageItem*> pending{&root};
  while (!pending.empty()) {
    PageItem* node = pending.back();
    pending.pop_back();
    if (matches(*node)) return node;
    for (auto child = node->children.rbegin(); child != node->children.rend(); ++child) pending.push_back(child->get());
  }
  return nullptr;
}

}  // namespace vorn::pages
