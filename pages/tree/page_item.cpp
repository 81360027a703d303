#include "pages/tree/page_item.h"

#include <algorithm>

#include "pages/tree/page_walks.h"
#include "pages/widgets/control_base.h"
#include "toolkit/view/view.h"

namespace vorn::pages {
namespace {

// Page tags start at 1: 0 is the tag of every view that is no page.
uint32_t NextPageTag() {
  static uint32_t last = 0;
  if (++last == 0) ++last;
  return last;
}

size_t IndexInParent(const PageItem& item) {
  const auto& siblings = item.parent->children;
  const auto found =
      std::find_if(siblings.begin(), siblings.end(), [&](const PageItemPtr& child) { return child.get() == &item; });
  return size_t(found - siblings.begin());
}

}  // namespace

ItemDescriptor::ItemDescriptor() : pageTag(NextPageTag()) {}

engine::ControlRecord* ItemDescriptor::EngineControl() const {
  if (itemClass == ItemClass::EngineControl) return control;
  if (subKind == SubKind::HookText && payload) {
    if (const auto* hook = std::get_if<HookTextPayload>(&payload->extra)) return hook->control;
  }
  return payload ? payload->control : nullptr;
}

efi::StringId ItemDescriptor::Token() const {
  if (itemClass == ItemClass::TokenElement) return tokens.Shown();
  return payload ? payload->token : 0;
}

PageItem::~PageItem() {
  PageWalksForget(*this);
  if (View() != nullptr) PageItemDropWidgets(*this);
}

ItemDescriptor& PageItem::Own(std::unique_ptr<ItemDescriptor> owned) {
  ownedDescriptor = std::move(owned);
  descriptor = ownedDescriptor.get();
  return *descriptor;
}

toolkit::CView* PageItem::View() const {
  if (CControlBase* control = widget.get()) return control->View();
  return plainView.get();
}

PageItem* PageItem::NextSibling() const {
  if (parent == nullptr) return nullptr;
  const size_t index = IndexInParent(*this);
  return index + 1 < parent->children.size() ? parent->children[index + 1].get() : nullptr;
}

PageItem* PageItem::PrevSibling() const {
  if (parent == nullptr) return nullptr;
  const size_t index = IndexInParent(*this);
  return index > 0 && index < parent->children.size() ? parent->children[index - 1].get() : nullptr;
}

PageItem* PageItemAppendChild(PageItem& parent, PageItemPtr item) {
  PageItem* previousLast = parent.children.empty() ? nullptr : parent.children.back().get();
  item->parent = &parent;
  parent.children.push_back(std::move(item));
  return previousLast;
}

PageItemPtr PageItemRemoveChild(PageItem& parent, const PageItem& item) {
  auto& children = parent.children;
  const auto found =
      std::find_if(children.begin(), children.end(), [&](const PageItemPtr& child) { return child.get() == &item; });
  if (found == children.end()) return nullptr;
  PageItemPtr removed = std::move(*found);
  children.erase(found);
  return removed;  // its parent link is left as it was
}

PageItem* PageItemFindById(PageItem& root, NodeId id) {
  return PageItemFind(root, [&](const PageItem& node) { return &node != &root && node.nodeId == id; });
}

PageItem* PageItemFindByDescriptor(const ItemDescriptor* descriptor, PageItem& root) {
  if (descriptor == nullptr) return nullptr;
  return PageItemFind(root, [&](const PageItem& node) { return node.descriptor == descriptor; });
}

namespace {
bool IsRowList(const PageItem& node) {
  return node.descriptor != nullptr && node.descriptor->subKind == SubKind::EngineRowList;
}
bool ShownOrUnbuilt(const PageItem& node) {
  const toolkit::CView* view = node.View();
  return view == nullptr || view->Visible();
}
}  // namespace

PageItem* PageItemFindVisibleList(PageItem& node) {
  if (IsRowList(node)) return &node;
  // Pre-order over the children; a list that is hidden is passed over with its subtree.
  std::vector<PageItem*> pending;
  for (auto child = node.children.rbegin(); child != node.children.rend(); ++child) pending.push_back(child->get());
  while (!pending.empty()) {
    PageItem* current = pending.back();
    pending.pop_back();
    if (IsRowList(*current)) {
      if (ShownOrUnbuilt(*current)) return current;
      continue;
    }
    for (auto child = current->children.rbegin(); child != current->children.rend(); ++child) {
      pending.push_back(child->get());
    }
  }
  return nullptr;
}

}  // namespace vorn::pages
