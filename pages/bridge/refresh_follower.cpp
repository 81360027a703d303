#include "pages/bridge/refresh_follower.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "forms/parse/forms_observer.h"
#include "pages/tree/node_data.h"
#include "pages/tree/page_walks.h"

namespace vorn::pages {
namespace {

class RefreshFollower final : public engine::FormsObserver {
 public:
  void RefreshRequested(engine::ControlRecord& control) override {
    if (std::find(signalled_.begin(), signalled_.end(), &control) == signalled_.end()) signalled_.push_back(&control);
  }
  // The records are only compared with those the rows hold, never read: a form set removed in
  // between leaves nothing to match.
  std::vector<const engine::ControlRecord*> Take() { return std::exchange(signalled_, {}); }
  void Forget() { signalled_.clear(); }

 private:
  std::vector<const engine::ControlRecord*> signalled_;
};

RefreshFollower& Follower() {
  static RefreshFollower follower;
  return follower;
}

bool& Listening() {
  static bool listening = false;
  return listening;
}

// The engine row a node of the question belongs to.
PageItem* RowOf(PageItem& node) {
  if (node.descriptor != nullptr && node.descriptor->subKind == SubKind::EngineRow) return &node;
  return node.parent;
}

}  // namespace

void RefreshFollowStart() {
  if (!Listening()) Listening() = engine::AddFormsObserver(&Follower()) == efi::status::kSuccess;
}

void RefreshFollowStop() {
  if (Listening()) engine::RemoveFormsObserver(&Follower());
  Listening() = false;
  Follower().Forget();
}

bool RefreshSignalledRows(PageItem& list) {
  const std::vector<const engine::ControlRecord*> signalled = Follower().Take();
  if (signalled.empty()) return false;
  bool shown = false;
  std::vector<PageItem*> pending{&list};
  while (!pending.empty()) {
    PageItem& node = *pending.back();
    pending.pop_back();
    const engine::ControlRecord* control = node.descriptor != nullptr ? node.descriptor->EngineControl() : nullptr;
    if (control != nullptr && std::find(signalled.begin(), signalled.end(), control) != signalled.end()) {
      if (PageItem* row = RowOf(node)) {
        RowRefresh(*row, true);
        PageItemMarkOneOfValues(*row);
        shown = true;
      }
      continue;
    }
    for (const PageItemPtr& child : node.children) pending.push_back(child.get());
  }
  if (shown) PageItemApplyUpdates(list);
  return shown;
}

}  // namespace vorn::pages
