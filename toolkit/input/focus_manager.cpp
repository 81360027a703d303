#include "toolkit/input/focus_manager.h"

#include <algorithm>
#include <array>

#include "toolkit/app/application.h"
#include "toolkit/base/ref_ptr.h"
#include "toolkit/compositor/window_manager.h"
#include "toolkit/view/view.h"

namespace vorn::toolkit {

CFocusManager::CFocusManager() : handlerSlot_(CApplication::Instance().AddKeyHandler(*this)) {}

CFocusManager::~CFocusManager() {
  ForgetWeakReferences();
  if (CApplication::Exists()) CApplication::Instance().RemoveKeyHandler(handlerSlot_, *this);
}

void CFocusManager::Prune() {
  size_t kept = 0;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (!entries_[i].view) {
      if (i == focused_) focused_ = kNone;
      continue;
    }
    if (i == focused_) focused_ = kept;
    if (kept != i) entries_[kept] = std::move(entries_[i]);
    ++kept;
  }
  entries_.resize(kept);
}

size_t CFocusManager::Find(const CView* view) const {
  if (view == nullptr) return kNone;
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].view.get() == view) return i;
  return kNone;
}

size_t CFocusManager::NearestFocusable(size_t from, int step) const {
  for (size_t i = from; i < entries_.size(); i += size_t(step))
    if (entries_[i].focusable) return i;
  return kNone;
}

std::vector<CView*> CFocusManager::ListedViews() const {
  std::vector<CView*> views;
  for (const Entry& entry : entries_)
    if (CView* view = entry.view.get()) views.push_back(view);
  return views;
}

CView* CFocusManager::FocusedView() const { return HasFocus() ? entries_[focused_].view.get() : nullptr; }

// ---- Keys -----------------------------------------------------------------------------------------

void CFocusManager::OnKey(uint32_t action) {
  Prune();
  if (!HasFocus()) {
    if (!CWindowManager::Exists()) return;
    if (RefPtr<CView> fallback = CWindowManager::Instance().KeyFallback()) fallback->KeyEvent(action);
    return;
  }
  RefPtr<CView> focused = entries_[focused_].view.get();
  RefPtr<CView> target = focused;
  if (focused->KeysToNextEntry() && focused_ + 1 < entries_.size() && entries_[focused_ + 1].view)
    target = entries_[focused_ + 1].view.get();
  if (target->KeyEvent(action)) return;
  for (RefPtr<CView> ancestor = focused->Parent(); ancestor; ancestor = ancestor->Parent())
    if (ancestor->KeyEvent(action)) return;
}

// ---- The list -------------------------------------------------------------------------------------

void CFocusManager::AddFocusable(CView* view, bool focusable) {
  if (view == nullptr) return;
  Prune();
  if (const size_t listed = Find(view); listed != kNone) {
    entries_[listed].focusable = focusable;
    return;
  }
  entries_.push_back({focusable, view});
  ++count_;
}

void CFocusManager::Reorder(std::span<CView* const> views) {
  // Sized by the group: a container reorders as many children as it has.
  if (views.empty()) return;
  Prune();
  // The run: every view listed once, and the entries between the first and the last are theirs.
  std::vector<size_t> found(views.size());
  for (size_t i = 0; i < views.size(); ++i) {
    found[i] = Find(views[i]);
    if (found[i] == kNone) return;
  }
  const size_t first = *std::min_element(found.begin(), found.end());
  const size_t last = *std::max_element(found.begin(), found.end());
  std::vector<size_t> sorted = found;
  std::sort(sorted.begin(), sorted.end());
  if (last - first + 1 != views.size() || std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) return;
  std::vector<Entry> run;
  run.reserve(views.size());
  size_t newFocus = focused_;
  for (size_t i = 0; i < views.size(); ++i) {
    if (found[i] == focused_) newFocus = first + i;
    run.push_back(entries_[found[i]]);
  }
  std::move(run.begin(), run.end(), entries_.begin() + std::ptrdiff_t(first));
  focused_ = newFocus;
}

void CFocusManager::InsertGroupAfter(CView* anchor, std::span<CView* const> views) {
  if (views.empty() || views.size() > kMaxGroup) return;
  Prune();
  const size_t at = Find(anchor);
  if (at == kNone) return;
  size_t position = at + 1;
  for (CView* view : views) {
    if (view == nullptr) continue;
    entries_.insert(entries_.begin() + std::ptrdiff_t(position), Entry{true, view});
    if (HasFocus() && focused_ >= position) ++focused_;
    ++position;
  }
}

void CFocusManager::RemoveGroupAfter(CView* anchor, std::span<CView* const> views) {
  if (views.empty() || views.size() > kMaxGroup) return;
  Prune();
  const size_t at = Find(anchor);
  if (at == kNone || at + views.size() >= entries_.size()) return;
  // Only a run that follows the anchor in the given order is removed.
  for (size_t i = 0; i < views.size(); ++i)
    if (entries_[at + 1 + i].view.get() != views[i]) return;
  const size_t begin = at + 1, end = at + 1 + views.size();
  if (HasFocus() && focused_ >= begin) focused_ = focused_ < end ? kNone : focused_ - views.size();
  entries_.erase(entries_.begin() + std::ptrdiff_t(begin), entries_.begin() + std::ptrdiff_t(end));
}

void CFocusManager::ClearFocusList() {
  if (HasFocus() && !CApplication::Instance().QuitRequested()) {
    if (RefPtr<CView> view = entries_[focused_].view.get()) view->NotifyFocusLost();
  }
  entries_.clear();
  focused_ = kNone;
  count_ = 0;
}

// ---- The focus ------------------------------------------------------------------------------------

void CFocusManager::FocusFirst() {
  Prune();
  if (const size_t first = NearestFocusable(0, +1); first != kNone) FocusView(entries_[first].view.get());
}

void CFocusManager::EnsureFocus() {
  Prune();
  if (!HasFocus() || !entries_[focused_].focusable) FocusFirst();
}

void CFocusManager::FocusView(CView* view) {
  Prune();
  if (const size_t entry = Find(view); entry == kNone || !entries_[entry].focusable) return;
  RefPtr<CView> gaining = view;
  if (HasFocus()) {
    RefPtr<CView> losing = entries_[focused_].view.get();
    focused_ = kNone;
    losing->NotifyFocusLost();
    Prune();
  }
  // The focus-lost handler may have changed the list.
  const size_t entry = Find(gaining.get());
  if (entry == kNone || !entries_[entry].focusable) return;
  focused_ = entry;
  gaining->NotifyFocusGained();
}

void CFocusManager::RemoveFocusable(CView* view) {
  DropFocus(view);
  const size_t entry = Find(view);
  if (entry == kNone) return;
  if (focused_ != kNone && focused_ > entry) --focused_;
  entries_.erase(entries_.begin() + ptrdiff_t(entry));
}

void CFocusManager::DropFocus(CView* view) {
  Prune();
  if (!HasFocus() || view == nullptr || entries_[focused_].view.get() != view) return;
  RefPtr<CView> losing = view;
  focused_ = kNone;
  losing->NotifyFocusLost();
}

void CFocusManager::FindFocus(FocusDirection direction, CView*& found) {
  Prune();
  if (entries_.empty()) return;
  const size_t newest = entries_.size() - 1;
  size_t result = kNone;
  switch (direction) {
    case FocusDirection::kPrevious:
      if (HasFocus() && focused_ > 0) result = NearestFocusable(focused_ - 1, -1);
      break;
    case FocusDirection::kNext:
      if (HasFocus()) result = NearestFocusable(focused_ + 1, +1);
      break;
    case FocusDirection::kOldest: result = 0; break;
    case FocusDirection::kNewest: result = newest; break;
    case FocusDirection::kNewestFocusable: result = NearestFocusable(newest, -1); break;
    case FocusDirection::kOldestFocusable: result = NearestFocusable(0, +1); break;
    case FocusDirection::kFocused: result = focused_; break;
  }
  if (result != kNone) found = entries_[result].view.get();
}

}  // namespace vorn::toolkit
