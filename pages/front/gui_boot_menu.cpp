#include "pages/front/gui_boot_menu.h"

#include <vector>

#include "core/boot/boot_menu.h"
#include "core/boot/boot_now.h"
#include "core/hii/hii_protocols.h"
#include "core/hii/hii_strings.h"
#include "core/hii/languages.h"
#include "core/hooks/hook_table.h"
#include "core/post/graphics_output.h"
#include "core/post/post_flow.h"
#include "core/trace/trace.h"
#include "pages/front/front_links.h"
#include "pages/front/gui_pointer.h"
#include "pages/front/gui_state.h"
#include "pages/tree/page_walks.h"
#include "platform/uefi/protocols/post_records.h"
#include "resources/string_tokens.h"
#include "toolkit/compositor/screen_surface.h"

namespace vorn::pages {
namespace {

using engine::TraceDebugMessage;
namespace trace_level = engine::trace_level;

// A menu item of this token is never offered; it keeps an entry's place in the list.
constexpr efi::StringId kNotOffered = 1;

std::vector<efi::PostMenuItem> BootDeviceItems(uint16_t count) {
  const efi::HiiHandle package = engine::EnginePackage();
  const auto languages = engine::HiiPackageLanguageList(package);
  // Entries are named in the order in which BootNowEntryBoot counts them, so the device chosen is
  // the device booted.
  std::vector<efi::PostMenuItem> items(size_t(count) + 1);
  for (uint16_t i = 0; i < count; ++i) {
    items[i].textToken = kNotOffered;
    items[i].kind = efi::post_menu_kind::kOrdinary;
    if (engine::BootNowEntryIsDisabled(i, false, engine::DisabledMode::ActiveBit)) continue;
    const auto name = engine::BootNowEntryName(i, false);
    if (!name) continue;
    const efi::StringId token = engine::HiiAddStringAllLanguages(package, *name, languages);
    if (token != engine::kNoStringToken) items[i].textToken = token;
  }
  items[count].textToken = strings::kEnterSetup;
  items[count].kind = efi::post_menu_kind::kOrdinary;
  return items;
}

// The screen and the pointer as the menu found them, given back when it ends.
class ScreenKept {
 public:
  ScreenKept() {
    toolkit::CScreenSurface& surface = toolkit::CScreenSurface::Instance();
    width_ = surface.ScreenWidth();
    height_ = surface.ScreenHeight();
    surface.Capture();
  }
  ~ScreenKept() {
    engine::GopSetNearestMode(width_, height_);
    toolkit::CScreenSurface::Instance().FlushAll();
  }
  ScreenKept(const ScreenKept&) = delete;
  ScreenKept& operator=(const ScreenKept&) = delete;

 private:
  uint32_t width_ = 0;
  uint32_t height_ = 0;
};

}  // namespace

efi::Status GuiBootDevicePopup(PageItem* blankPage) {
  engine::BootMenuSelection& selection = engine::EngineBootMenuSelection();
  selection = engine::BootMenuSelection{};
  const auto show = FrontLinks().postShowMenu;
  if (show == nullptr) return status::kUnsupported;
  const engine::BootNowList& list = engine::EngineBootNowList();
  std::vector<efi::PostMenuItem> items = BootDeviceItems(list.count);
  // The popup returns to the main page; while the menu runs that is the blank page.
  Gui().mainPage = blankPage;
  Gui().mainFocus = nullptr;
  PageItemShow(blankPage, nullptr);
  uint16_t chosen = 0;
  const efi::Status shown = show(engine::EnginePackage(), strings::kBootMenuTitle, strings::kBootMenuLegend,
                                 items.data(), uint16_t(items.size()), &chosen);
  Gui().mainPage = nullptr;
  if (efi::IsError(shown)) {
    // Escape, whichever status the popup gives for it, boots as the boot order says.
    engine::HookDispatch(engine::HookId::HOOK_BOOT_START, engine::HookStub);
    return shown;
  }
  if (chosen == list.count)
    selection.enterSetup = true;
  else if (chosen < list.count)
    selection.entry = chosen;
  if (selection.enterSetup)
    TraceDebugMessage(trace_level::kInfo, "Vorn setup: boot menu chose setup\n");
  else
    TraceDebugMessage(trace_level::kInfo, "Vorn setup: boot menu chose entry %u\n", unsigned(selection.entry));
  return shown;
}

void GuiBootMenuRun(PageItem* blankPage) {
  ScreenKept screen;
  if (auto prepared = engine::BootNowListPrepare(); !prepared) {
    TraceDebugMessage(trace_level::kError, "Vorn setup: the boot menu could not be prepared (%r)\n", prepared.status());
    return;
  }
  (void)GuiBootDevicePopup(blankPage);
  GuiPointerHide();
  engine::HookDispatch(engine::HookId::HOOK_BOOT_MENU_SELECTION, engine::HookStub);
  GuiPointerShow();
}

}  // namespace vorn::pages
