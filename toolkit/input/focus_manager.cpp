#include "toolkit/input/focus_manager.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "toolkit/app/application.h"
#include "toolkit/base/ref_ptr.h"
#include "toolkit/compositor/window_manager.h"
#include "toolkit/view/view.h"

namespace vorn::toolkit {

CFocusManager::CFocusManager()
    : focused_(entries_.end()), handlerSlot_(CApplication::Instance().AddKeyHandler(*this)) {}

CFocusManager::~CFocusManager() {
  ForgetWeakReferences();
  if (CApplication::Exists()) CApplication::Instance().RemoveKeyHandler(handlerSlot_, *this);
}

void CFocusManager::Prune() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->view) {
      ++it;
      continue;
    }
    if (it == focused_) focused_ = entries_.end();
    it = entries_.erase(it);
  }
}

CFocusManager::Iterator CFocusManager::Find(const CView* view) {
  if (view == nullptr) return entries_.end();
  return std::find_if(entries_.begin(), entries_.end(), [view](const Entry& e) { return e.view.get() == view; });
}

std::vector<CView*> CFocusManager::ListedViews() const {
  std::vector<CView*> views;
  for (const Entry& entry : entries_)
    if (CView* view = entry.view.get()) views.push_back(view);
  return views;
}

CView* CFocusManager::FocusedView() const { return HasFocus() ? focused_->view.get() : nullptr; }

// ---- Keys -----------------------------------------------------------------------------------------

void CFocusManager::OnKey(uint32_t action) {
  Prune();
  if (!HasFocus()) {
    if (!CWindowManager::Exists()) return;
    if (RefPtr<CView> fallback = CWindowManager::Instance().KeyFallback()) fallback->KeyEvent(action);
    return;
  }
  RefPtr<CView> focused = focused_->view.get();
  RefPtr<CView> target = focused;
  if (focused->KeysToNextEntry()) {
    const auto next = std::next(focused_);
    if (next != entries_.end() && next->view) target = next->view.get();
  }
  if (target->KeyEvent(action)) return;
  for (RefPtr<CView> ancestor = focused->Parent(); ancestor; ancestor = ancestor->Parent())
    if (ancestor->KeyEvent(action)) return;
}

// ---- The list -------------------------------------------------------------------------------------

void CFocusManager::AddFocusable(CView* view, bool focusable) {
  if (view == nullptr) return;
  Prune();
  if (auto listed = Find(view); listed != entries_.end()) {
    listed->focusable = focusable;
    return;
  }
  entries_.push_back({focusable, view});
  ++count_;
}

void CFocusManager::Reorder(std::span<CView* const> views) {
  if (views.empty() || views.size() > kMaxGroup) return;
  Prune();
  // The run: every view listed once, and the entries between the first and the last are theirs.
  std::array<Iterator, kMaxGroup> found;
  for (size_t i = 0; i < views.size(); ++i) {
    found[i] = Find(views[i]);
    if (found[i] == entries_.end()) return;
  }
  size_t first = entries_.size(), last = 0, position = 0;
  for (auto it = entries_.begin(); it != entries_.end(); ++it, ++position) {
    if (std::find(found.begin(), found.begin() + views.size(), it) == found.begin() + views.size()) continue;
    first = std::min(first, position);
    last = position;
  }
  if (last - first + 1 != views.size()) return;
  const Iterator after = std::next(std::next(entries_.begin(), static_cast<std::ptrdiff_t>(last)));
  for (size_t i = 0; i < views.size(); ++i) entries_.splice(after, entries_, found[i]);
}

void CFocusManager::InsertGroupAfter(CView* anchor, std::span<CView* const> views) {
  if (views.empty() || views.size() > kMaxGroup) return;
  Prune();
  const Iterator at = Find(anchor);
  if (at == entries_.end()) return;
  const Iterator before = std::next(at);
  for (CView* view : views)
    if (view != nullptr) entries_.insert(before, Entry{true, view});
}

void CFocusManager::RemoveGroupAfter(CView* anchor, std::span<CView* const> views) {
  if (views.empty() || views.size() > kMaxGroup) return;
  Prune();
  const Iterator at = Find(anchor);
  if (at == entries_.end()) return;
  // Only a run that follows the anchor in the given order is removed.
  Iterator it = std::next(at);
  for (CView* view : views) {
    if (it == entries_.end() || it->view.get() != view) return;
    ++it;
  }
  for (it = std::next(at); it != entries_.end() && views.size() > 0;) {
    if (it == focused_) focused_ = entries_.end();
    it = entries_.erase(it);
    views = views.subspan(1);
  }
}

void CFocusManager::ClearFocusList() {
  if (HasFocus() && !CApplication::Instance().QuitRequested()) {
    if (RefPtr<CView> view = focused_->view.get()) view->NotifyFocusLost();
  }
  entries_.clear();
  focused_ = entries_.end();
  count_ = 0;
}

// ---- The focus ------------------------------------------------------------------------------------

void CFocusManager::FocusFirst() {
  Prune();
  const auto first = std::find_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.focusable; });
  if (first != entries_.end()) FocusView(first->view.get());
}

void CFocusManager::EnsureFocus() {
  Prune();
  if (!HasFocus() || !focused_->focusable) FocusFirst();
}

void CFocusManager::FocusView(CView* view) {
  Prune();
  if (Iterator entry = Find(view); entry == entries_.end() || !entry->focusable) return;
  RefPtr<CView> gaining = view;
  if (HasFocus()) {
    RefPtr<CView> losing = focused_->view.get();
    focused_ = entries_.end();
    losing->NotifyFocusLost();
  }
  // The focus-lost handler may have changed the list.
  const Iterator entry = Find(gaining.get());
  if (entry == entries_.end() || !entry->focusable) return;
  focused_ = entry;
  gaining->NotifyFocusGained();
}

void CFocusManager::DropFocus(CView* view) {
  Prune();
  if (!HasFocus() || view == nullptr || focused_->view.get() != view) return;
  RefPtr<CView> losing = view;
  focused_ = entries_.end();
  losing->NotifyFocusLost();
}

void CFocusManager::FindFocus(FocusDirection direction, CView*& found) {
  Prune();
  if (entries_.empty()) return;
  const auto focusable = [](const Entry& e) { return e.focusable; };
  Iterator result = entries_.end();
  switch (direction) {
    case FocusDirection::kPrevious:
      if (HasFocus()) {
        const auto older = std::make_reverse_iterator(focused_);
        const auto hit = std::find_if(older, entries_.rend(), focusable);
        if (hit != entries_.rend()) result = std::prev(hit.base());
      }
      break;
    case FocusDirection::kNext:
      if (HasFocus()) result = std::find_if(std::next(focused_), entries_.end(), focusable);
      break;
    case FocusDirection::kOldest: result = entries_.begin(); break;
    case FocusDirection::kNewest: result = std::prev(entries_.end()); break;
    case FocusDirection::kNewestFocusable: {
      const auto hit = std::find_if(entries_.rbegin(), entries_.rend(), focusable);
      if (hit != entries_.rend()) result = std::prev(hit.base());
      break;
    }
    case FocusDirection::kOldestFocusable: result = std::find_if(entries_.begin(), entries_.end(), focusable); break;
    case FocusDirection::kFocused: result = focused_; break;
  }
  if (result != entries_.end()) found = result->view.get();
}

}  // namespace vorn::toolkit
