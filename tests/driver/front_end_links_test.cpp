#include "driver/links/front_end_links.h"

#include <gtest/gtest.h>

#include "forms/text/browser_links.h"
#include "pages/front/front_links.h"
#include "pages/hotkeys/hot_keys.h"

namespace vorn::driver {
namespace {

int& SaveRuns() {
  static int runs = 0;
  return runs;
}
int& EscapeRuns() {
  static int runs = 0;
  return runs;
}

// The text browser offers keys to the graphical front end's hot keys: every row, in its order,
// each running its own front-end link.
TEST(FrontEndLinks, TheTextBrowserGetsTheFrontEndsHotKeys) {
  pages::FrontEndLinks saved = pages::FrontLinks();
  engine::ui::TextBrowserLinks savedBrowser = engine::ui::EngineTextBrowserLinks();
  pages::FrontLinks().hotKeySave = [] { ++SaveRuns(); };
  pages::FrontLinks().hotKeyEscape = [] { ++EscapeRuns(); };

  FrontEndLinksInstall();
  const auto keys = engine::ui::EngineTextBrowserLinks().hotKeys;
  const auto rows = pages::GuiHotKeyTable();
  ASSERT_EQ(keys.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(keys[i].key.scanCode, rows[i].scanCode) << i;
    EXPECT_EQ(keys[i].key.unicodeChar, rows[i].character) << i;
    EXPECT_EQ(keys[i].shiftState, rows[i].shiftState) << i;
    ASSERT_NE(keys[i].handler, nullptr) << i;
    if (rows[i].handler == &pages::FrontEndLinks::hotKeySave) {
      keys[i].handler();
      EXPECT_EQ(SaveRuns(), 1);
      EXPECT_EQ(EscapeRuns(), 0);
    }
    if (rows[i].handler == &pages::FrontEndLinks::hotKeyEscape) {
      keys[i].handler();
      EXPECT_EQ(EscapeRuns(), 1);
    }
  }
  EXPECT_EQ(SaveRuns(), 1);
  // A row without a link (F11) and links left empty do nothing.
  for (const auto& key : keys) {
    pages::FrontLinks() = {};
    key.handler();
  }

  pages::FrontLinks() = saved;
  engine::ui::EngineTextBrowserLinks() = savedBrowser;
}

}  // namespace
}  // namespace vorn::driver
