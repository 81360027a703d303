// What the rest of the engine and the front end do when the parsed forms change. The parse
// manager announces; the variable cache, the defaults, the condition logic and the setup pages
// each register an observer for the parts they keep in step. Every operation has a default that
// does nothing, so an observer overrides only what it needs.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/setup_data/records.h"

namespace vorn::engine {

class FormsObserver {
 public:
  virtual ~FormsObserver() = default;

  // The variable table now has `count` records: the working cache and both defaults caches take
  // that many entries, the new ones empty.
  virtual void VariablesResized(uint32_t count) { (void)count; }
  // A form set added while setup runs brought the variables from `firstNew` on: read them into
  // the working cache and copy them into both defaults caches.
  virtual void VariablesAdded(uint32_t firstNew) { (void)firstNew; }
  // The engine wrote one variable itself: re-read its working-cache entry.
  virtual void VariableStored(uint32_t index) { (void)index; }
  // New tables are in place: REF targets across form sets can be resolved.
  virtual void TablesCommitted() {}
  // One more form set was parsed while setup runs; the front end rebinds its pages.
  virtual void FormsRebound() {}
  // A page of a form set added while setup runs joined the tables: its menu lists and its IFR
  // defaults (for the variables from `firstNewVariable` on).
  virtual void PageAttached(uint32_t pageIndex, uint32_t firstNewVariable) {
    (void)pageIndex;
    (void)firstNewVariable;
  }
  // A page of a removed form set leaves the front end's page lists.
  virtual void PageRemoved(uint32_t pageIndex) { (void)pageIndex; }
  // The front end shows this page (again).
  virtual void ShowPage(uint32_t pageIndex) { (void)pageIndex; }
  // The page the front end shows now, if this observer is the front end.
  virtual std::optional<uint32_t> CurrentPage() { return std::nullopt; }
  // The event group of a control's REFRESH_ID was signalled and the control read again (and its
  // driver asked): show what it holds now.
  virtual void RefreshRequested(ControlRecord& control) { (void)control; }
};

// Registries hold a few observers; a full one refuses with EFI_OUT_OF_RESOURCES.
efi::Status AddFormsObserver(FormsObserver* observer);
void RemoveFormsObserver(FormsObserver* observer);

// Calls `notify` on every registered observer.
template <typename Notify>
void NotifyFormsObservers(Notify&& notify);

namespace detail {
inline constexpr size_t kMaxFormsObservers = 6;
FormsObserver** FormsObserverSlots();
}  // namespace detail

template <typename Notify>
void NotifyFormsObservers(Notify&& notify) {
  FormsObserver** slots = detail::FormsObserverSlots();
  for (size_t i = 0; i < detail::kMaxFormsObservers; ++i)
    if (slots[i] != nullptr) notify(*slots[i]);
}

}  // namespace vorn::engine
