#include "driver/links/front_end_links.h"

#include "core/boot/option_lists.h"
#include "core/post/post_links.h"
#include "forms/browser/form_browser.h"
#include "forms/browser/form_display.h"
#include "forms/text/browser_links.h"
#include "pages/bridge/engine_rows.h"
#include "pages/events/special_action.h"
#include "pages/front/front_links.h"
#include "pages/front/gui_setup_main.h"
#include "pages/hotkeys/hot_keys.h"

#include <array>
#include <utility>

namespace vorn::driver {
namespace {

void Call(void (*action)()) {
  if (action != nullptr) action();
}

// A text page's special control runs the graphical pages' keyed actions: one table for both.
void KeyedActionRun(uint8_t id) {
  for (const pages::GuiAction& action : pages::GuiActionTable()) {
    if (action.id != id) continue;
    Call(pages::FrontLinks().*action.handler);
    return;
  }
}

// The text browser's hot keys are the graphical front end's: one entry per row of its table, whose
// handler runs that row's front-end link.
constexpr size_t kMostHotKeys = 16;

template <size_t Row>
void HotKeyRowRun() {
  const auto rows = pages::GuiHotKeyTable();
  if (Row >= rows.size() || rows[Row].handler == nullptr) return;
  Call(pages::FrontLinks().*rows[Row].handler);
}

template <size_t... Rows>
constexpr std::array<void (*)(), sizeof...(Rows)> HotKeyRunners(std::index_sequence<Rows...>) {
  return {&HotKeyRowRun<Rows>...};
}

std::span<const engine::ui::BrowserHotKey> TextBrowserHotKeys() {
  static constexpr auto kRunners = HotKeyRunners(std::make_index_sequence<kMostHotKeys>());
  static std::array<engine::ui::BrowserHotKey, kMostHotKeys> keys{};
  const auto rows = pages::GuiHotKeyTable();
  const size_t count = rows.size() < kMostHotKeys ? rows.size() : kMostHotKeys;
  for (size_t i = 0; i < count; ++i) keys[i] = {{rows[i].scanCode, rows[i].character}, rows[i].shiftState, kRunners[i]};
  return {keys.data(), count};
}

}  // namespace

void FrontEndLinksInstall() {
  engine::FormDisplayLinks& display = engine::EngineDisplayLinks();
  display.setupMain = pages::GuiSetupMain;
  display.setVideoMode = pages::SetGuiVideoModeLocated;
  display.navigateBack = [] { (void)pages::GuiNavigateBack(); };
  // A driver's RESET, SUBMIT and EXIT requests ask as the exit actions do.
  display.confirmResetWithoutSaving = [] { Call(pages::FrontLinks().confirmResetWithoutSaving); };
  display.confirmSaveAndExit = [] { Call(pages::FrontLinks().confirmSaveAndExit); };
  display.confirmExitWithoutSaving = [] { Call(pages::FrontLinks().confirmExitWithoutSaving); };
  engine::EnginePostLinks().formDisplayRun = engine::FormDisplayRun;
  // The language list, the language choices and the POST language key read it.
  engine::EnginePostLinks().languageListBuild = engine::LanguageListBuild;
  engine::ui::EngineTextBrowserLinks().keyedAction = KeyedActionRun;
  engine::ui::EngineTextBrowserLinks().hotKeys = TextBrowserHotKeys();
}

}  // namespace vorn::driver
