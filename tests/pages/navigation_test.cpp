// Going back from an engine page: to its parent, or at the top the question whether to quit.
#include <gtest/gtest.h>

#include "pages/bridge/engine_rows.h"
#include "pages/front/front_links.h"
#include "pages/front/gui_state.h"
#include "resources/string_tokens.h"
#include "tests/core/engine_rig.h"

namespace vorn::pages {
namespace {

using namespace engine;
using namespace engine::rig;

struct Seen {
  static inline int shownPage = -1;
  static inline std::optional<ConfirmKind> asked;
  static inline ConfirmRecord record{};
};
void ShowPage(uint16_t page) { Seen::shownPage = page; }
// The Advanced mode's page list that is shown, for the engine page it stands for.
PageItem& ShownList() {
  static PageItem list;
  if (list.descriptor == nullptr) list.Own(std::make_unique<ItemDescriptor>());
  return list;
}
PageItem* CurrentList() { return &ShownList(); }
void Ask(const ConfirmRecord& record, ConfirmKind kind) {
  Seen::asked = kind;
  Seen::record = record;
}

TEST(GuiNavigateBack, GoesToTheParentOrAsksAtTheTop) {
  EngineRig rig;
  FormTables forms;
  for (int i = 0; i < 3; ++i) forms.Page({});
  forms.Install();
  Forms().Page(2)->parentIndex = 1;  // under the top page
  Forms().Page(3)->parentIndex = 2;  // two levels down
  FrontLinks() = FrontEndLinks{};
  EngineCurrentPageIndex() = 3;
  EXPECT_EQ(GuiNavigateBack(), status::kUnsupported) << "no page lists to go back in";

  FrontLinks().advShowPage = ShowPage;
  FrontLinks().advCurrentList = CurrentList;
  FrontLinks().confirmBoxOpen = Ask;
  ShownList().descriptor->pageIndex = 2;
  EXPECT_EQ(GuiNavigateBack(), status::kUnsupported) << "the current page has no list open";
  EXPECT_EQ(Seen::shownPage, -1);
  EXPECT_FALSE(Seen::asked);

  ShownList().descriptor->pageIndex = 3;
  EXPECT_EQ(GuiNavigateBack(), status::kUnsupported) << "the engine does not navigate itself";
  EXPECT_EQ(Seen::shownPage, 2);
  EXPECT_FALSE(Seen::asked);

  EngineCurrentPageIndex() = 2;
  ShownList().descriptor->pageIndex = 2;
  EXPECT_EQ(GuiNavigateBack(), status::kSuccess);
  ASSERT_TRUE(Seen::asked);
  EXPECT_EQ(*Seen::asked, ConfirmKind::BackExitWithoutSaving);
  EXPECT_EQ(Seen::record.title, strings::kExitWithoutSaving);
  EXPECT_EQ(Seen::record.text, strings::kExitWithoutSavingQuestion);

  // A driver's own form run shows its page as the main page, with no Advanced list.
  FrontLinks().advCurrentList = nullptr;
  Seen::asked.reset();
  EXPECT_EQ(GuiNavigateBack(), status::kUnsupported);
  Gui().mainPage = &ShownList();
  EXPECT_EQ(GuiNavigateBack(), status::kSuccess);
  EXPECT_TRUE(Seen::asked);
  Gui().mainPage = nullptr;
  FrontLinks() = FrontEndLinks{};
}

}  // namespace
}  // namespace vorn::pages
