// The Advanced mode: the full setup screen. A fixed frame (header with the clock, the top bar's
// buttons, the bottom bar, the help line and the version line), a tab bar with one tab per
// top-level form of the setup's form set, a page area where each engine page is a scrolling list
// of rows, built on first use and kept, and the hardware monitor panel whose eleven readings
// refresh in turn.
#pragma once

#include <cstdint>
#include <vector>

#include "core/setup_data/records.h"
#include "pages/tree/page_item.h"

namespace vorn::features {

// Forms the mode knows by id.
namespace adv_form {
inline constexpr uint16_t kMain = 10001;  // the root of the tabs: no list of its own
inline constexpr uint16_t kFavourites = 10003;
inline constexpr uint16_t kStart = 10004;
inline constexpr uint16_t kNeverListed = 10005;
}  // namespace adv_form

// What the mode keeps between events; reset by AdvModeInit.
struct AdvState {
  pages::PageItemPtr root;      // AdvRoot, the frame
  pages::PageItemPtr faqPopup;  // AdvFaqPopup, a root of its own
  pages::PageItem* currentList = nullptr;
  pages::PageItem* previousList = nullptr;
  const pages::ItemDescriptor* focusItem = nullptr;  // AdvFocusItem
  uint16_t currentFormId = adv_form::kStart;
  bool favouritesTabActive = false;
  uint8_t backDepth = 0;
  bool navigatingBack = false;
  bool restoreFocus = false;
  bool tabFocusing = false;
  uint16_t mainFormPageIndex = 0;
  uint32_t infoIndex = 0;
  // The tabs, in tab order, with the page each shows when activated.
  struct Tab {
    pages::ItemDescriptor* descriptor;
    uint16_t formId;
    uint16_t pageIndex;
    uint16_t rememberedPage;
  };
  std::vector<Tab> tabs;
  // The row that had the focus in each list, by the list's descriptor.
  struct RememberedRow {
    const pages::ItemDescriptor* list;
    uint16_t scopeOrdinal;
    uint16_t questionId;
  };
  std::vector<RememberedRow> rememberedRows;
};
AdvState& Adv();

// Builds the frame, the tabs, the FAQ popup, the monitor panel and the lists of the pre-built
// forms, once a front-end run.
void AdvModeInit();
// The boot manager's first form, which gets no list (and gives no pinned default) unless the boot
// flow asked for a start page.
bool AdvStartFormHeldBack(const engine::PageRecord& page);
// Makes the page lists of the engine pages in [first, end).
void AdvBuildMenuLists(uint32_t first, uint32_t end);
// Shows a page list, building it on demand; nothing when the page has none.
void AdvShowPage(uint16_t pageIndex);
// Escape on a page entered from the favourites tab: one level below it, back to the favourites
// page (true); otherwise false, the step back to the parent page still counted.
bool AdvFavouritesBack();
// Gives the focus to the shown page's row of the question; false when the page shows no such row.
bool AdvFocusQuestion(const engine::ControlRecord& question);
pages::PageItem* AdvFindPageListById(uint16_t pageIndex);
pages::PageItem* AdvFindPageListByFormId(uint16_t formId);
void AdvHidePageLists();
void AdvFocusTab(uint16_t formId);
void AdvStopSlide();
void AdvStartSlide();
// Shows the frame on the start form's tab (the front end's first screen).
void AdvModeShow(uint16_t startFormId);
// Drops every tree of the mode (the front end's end).
void AdvModeRelease();

// The event handlers the frame's elements and rows carry.
void AdvTabActivate(pages::ItemDescriptor& descriptor, const pages::PageEvent& event);
void AdvRowFocusEvent(pages::ItemDescriptor& descriptor, const pages::PageEvent& event);
void AdvBackRowActivate(pages::ItemDescriptor& descriptor, const pages::PageEvent& event);
void AdvHotKeysButtonEvent(pages::ItemDescriptor& descriptor, const pages::PageEvent& event);
void AdvFaqButtonEvent(pages::ItemDescriptor& descriptor, const pages::PageEvent& event);
// The FAQ button's behaviour, which the dashboard shares: the pointer over the button raises the
// popup, leaving lowers it, and activating shows it over `page` with the button focused.
void FaqPopupEvent(pages::PageItem* popup, pages::PageItem* page, pages::ItemDescriptor& button,
                   const pages::PageEvent& event);
void AdvLanguageButtonEvent(pages::ItemDescriptor& descriptor, const pages::PageEvent& event);
// A language button of `page` (the Advanced frame's or the dashboard's): its tooltip, and the
// language list opened just below it.
void LanguageButtonEvent(pages::PageItem* page, pages::ItemDescriptor& descriptor, const pages::PageEvent& event);
void AdvInfoTick(pages::ItemDescriptor& descriptor);

// The help line's text (the focused row's help), for tests and the pointer overlay.
std::u16string AdvHelpText();

}  // namespace vorn::features
