/*
 * Mirrors changes in the engine's parsed pages into the Advanced mode's tree. AdvFormsSyncStart
 * registers one long-lived observer; its notices drop the list of a removed page, build one for an
 * attached page or show a page. Without a root in Adv() a notice does nothing and no current page
 * is reported. Before a list goes, the pointers into it kept in Adv() and Gui() are cleared.
 */
#include "features/modes/advanced_forms_sync.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "features/modes/advanced_mode.h"
#include "forms/parse/forms_observer.h"
#include "forms/records/form_tables.h"
#include "pages/front/gui_state.h"
#include "pages/tree/page_walks.h"

namespace vorn::features {
namespace {

using pages::PageItem;

bool Holds(PageItem& list, const pages::ItemDescriptor* descriptor) {
  return descriptor != nullptr && pages::PageItemFindByDescriptor(descriptor, list) != nullptr;
}

// Forgets every pointer of the mode and the front end into the list, then drops the list.
void DropList(PageItem& list) {
  // The focus searches walk the list's items, so they must run before the list is removed from its
  // parent.
  AdvState& adv = Adv();
  if (adv.currentList == &list) adv.currentList = nullptr;
  if (adv.previousList == &list) adv.previousList = nullptr;
  if (Holds(list, adv.focusItem)) adv.focusItem = nullptr;
  if (Holds(list, pages::Gui().mainFocus)) pages::Gui().mainFocus = nullptr;
  std::erase_if(adv.rememberedRows, [&](const AdvState::RememberedRow& row) { return row.list == list.descriptor; });
  PageItem* area = list.parent;
  pages::PageWalksForget(list);
  pages::PageItemDropWidgets(list);
  if (area != nullptr) (void)pages::PageItemRemoveChild(*area, list);
}

class AdvancedFormsSync final : public engine::FormsObserver {
 public:
  void PageRemoved(uint32_t pageIndex) override {
    // The cast below keeps 16 bits: without the limit, index 65536 would drop the list of page 0.
    if (Adv().root == nullptr || pageIndex > UINT16_MAX) return;
    if (PageItem* list = AdvFindPageListById(uint16_t(pageIndex))) DropList(*list);
  }

  // A page of a form set added while setup runs gets its list at once, as the pages there at the
  // start did.
  void PageAttached(uint32_t pageIndex, uint32_t) override {
    // The page goes in as a range with its end one past it, 5 and 6 for page 5; the strict limit
    // keeps that end within 16 bits.
    if (Adv().root != nullptr && pageIndex < UINT16_MAX) AdvBuildMenuLists(pageIndex, pageIndex + 1);
  }

  void ShowPage(uint32_t pageIndex) override {
    if (Adv().root != nullptr && pageIndex <= UINT16_MAX) AdvShowPage(uint16_t(pageIndex));
  }

  std::optional<uint32_t> CurrentPage() override {
    // DropList clears currentList, so there is no current page after the shown list was removed,
    // until another is shown.
    if (Adv().root == nullptr || Adv().currentList == nullptr) return std::nullopt;
    return engine::EngineCurrentPageIndex();
  }
};

AdvancedFormsSync& Sync() {
  static AdvancedFormsSync sync;
  return sync;
}

bool& Registered() {
  static bool registered = false;
  return registered;
}

}  // namespace

void AdvFormsSyncStart() {
  if (Registered()) return;
  // A failed registration leaves the flag false, so a later start tries again.
  Registered() = engine::AddFormsObserver(&Sync()) == efi::status::kSuccess;
}

void AdvFormsSyncStop() {
  if (!Registered()) return;
  engine::RemoveFormsObserver(&Sync());
  Registered() = false;
}

}  // namespace vorn::features
