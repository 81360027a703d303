// The front page: a full-screen launcher of five panels the user rearranges by dragging (enter
// setup, continue, the shell, the boot-order page, the boot-device menu), its order kept in
// "FPLayoutOrder"; the boot-order page, whose dragged list becomes the next "BootOrder"; and the
// boot-device menu, which starts one boot-now entry at once. All three trees are built when the
// front end prepares its screens.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "pages/tree/page_item.h"
#include "platform/base/bytes.h"
#include "platform/base/result.h"

namespace vorn::features {

inline constexpr efi::Guid kFrontPageLayoutGuid = {
    0x4DB88A62, 0x6721, 0x47A0, {0x90, 0x82, 0x28, 0x0B, 0x00, 0x32, 0x35, 0x94}};
inline constexpr std::u16string_view kFrontPageLayoutName = u"FPLayoutOrder";

// The panels' template indices in display order from the stored layout: each stored index that
// names a panel and was not taken before, then the panels left out, in template order.
std::vector<uint16_t> FpLayoutFromStored(Bytes stored, std::span<const uint16_t> panels);

struct FrontPageState {
  pages::PageItemPtr frontPage;       // FrontPageRoot
  pages::PageItemPtr bootOrderPopup;  // BootOrderPopupRoot
  pages::PageItemPtr bbsMenu;         // BbsMenuRoot
  bool layoutLoaded = false;
};
FrontPageState& FrontPage();

void FpBuildFrontPage();
void FpBuildBootOrderPopup();
void FpBuildBbsMenu();
// Writes the panel order to "FPLayoutOrder" (the save actions).
void FpLayoutSave();
void FpShowFrontPage();
void FpShowBootOrderPopup();
void FpShowBbsMenu();
// Setup's pages left for the front page: an active pointer overlay hidden, the language of the
// entry back (the open pages read again in it), the change log's texts released.
void GuiLeaveCleanup();
void FrontPageRelease();

}  // namespace vorn::features
