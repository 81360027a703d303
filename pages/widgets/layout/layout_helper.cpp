/*
 * Holds what the layouts share: the reference count, the record of added children and a registry
 * of live helpers. Adding a child records it and then lays out; ApplyItemOrder later rebuilds the
 * sibling links from that record. Constructor and destructor keep the registry in step with the
 * live objects, which lets Of recognise a helper by comparing pointers.
 */
#include "pages/widgets/layout/layout_helper.h"

#include <algorithm>

#include "toolkit/view/view.h"

namespace vorn::pages {

namespace {
// The live helpers: a view's layout is told apart as one of them without run-time type data.
std::vector<CLayoutHelper*>& LiveHelpers() {
  static std::vector<CLayoutHelper*> helpers;
  return helpers;
}
}  // namespace

CLayoutHelper::CLayoutHelper() {
  items_.reserve(kItemGrowth);
  LiveHelpers().push_back(this);
}

CLayoutHelper::~CLayoutHelper() { std::erase(LiveHelpers(), this); }

CLayoutHelper* CLayoutHelper::Of(const toolkit::CView& view) {
  toolkit::CViewLayout* layout = view.Layout();
  if (layout == nullptr) return nullptr;
  for (CLayoutHelper* helper : LiveHelpers()) {
    if (static_cast<toolkit::CViewLayout*>(helper) == layout) return helper;
  }
  return nullptr;
}

void CLayoutHelper::Release() {
  if (--references_ == 0) delete this;
}

void CLayoutHelper::ChildAdded(toolkit::CView& view, toolkit::CView& child) {
  AppendItem(child);
  Layout(view);
}

void CLayoutHelper::ChildRemoved(toolkit::CView& view, toolkit::CView& /*child*/) { Layout(view); }

void CLayoutHelper::AppendItem(toolkit::CView& child) {
  // The count the design gives the array is 16 bits wide.
  constexpr size_t kMaxItems = 0xFFFF;
  // A child past the limit is still laid out; ApplyItemOrder treats it as never recorded.
  if (items_.size() >= kMaxItems) return;
  if (items_.size() == capacity_) {
    // CBoxLayout bounds its obstacle list by this capacity, so the number matters beyond the
    // memory reserved here.
    capacity_ += kItemGrowth;
    items_.reserve(capacity_);
  }
  items_.emplace_back(&child);
}

void CLayoutHelper::ApplyItemOrder(toolkit::CView& view) {
  if (items_.empty()) return;
  std::vector<toolkit::CView*> order;
  order.reserve(items_.size());
  for (const auto& item : items_) {
    toolkit::CView* child = item.get();
    if (child == nullptr || child->Parent() != &view) continue;
    // A child added twice is recorded twice; its first entry decides its place.
    if (std::find(order.begin(), order.end(), child) == order.end()) order.push_back(child);
  }
  for (toolkit::CView* child = view.FirstChild(); child != nullptr; child = child->NextSibling()) {
    if (std::find(order.begin(), order.end(), child) == order.end()) order.push_back(child);
  }
  if (order.empty()) return;
  for (size_t i = 0; i < order.size(); ++i) {
    // The links are rewritten only now because the walk above still needed the old ones; the two
    // ends get null.
    order[i]->SetPrevSibling(i > 0 ? order[i - 1] : nullptr);
    order[i]->SetNextSibling(i + 1 < order.size() ? order[i + 1] : nullptr);
  }
  view.SetFirstChild(order.front());
  view.SetLastChild(order.back());
  Layout(view);
}

int32_t ContentExtent(int32_t top, int32_t bottom, int32_t marginY) {
  // Edges at 10 and 110 with a margin of 10 give 120.
  return bottom == top ? 0 : bottom - top + 2 * marginY;
}

}  // namespace vorn::pages
