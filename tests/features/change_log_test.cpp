// The settings change log against the snapshot taken as setup starts: which changes are listed and
// how, the summary's Ok saving before it logs, quits and marks the reset (and doing none of it when
// the save fails), and the stored log read back within its bounds.
#include "features/modes/change_log.h"

#include <gtest/gtest.h>

#include "board/forms/board_strings.h"
#include "core/boot/boot_options.h"
#include "core/variables/setup_variable.h"
#include "core/variables/var_cache.h"
#include "features/dialogs/confirm_box.h"
#include "pages/widgets/control_base.h"
#include "platform/uefi/setup_variables.h"
#include "tests/features/advanced_fixture.h"
#include "toolkit/compositor/window_manager.h"

namespace vorn::features::test {
namespace {

namespace offset = board::setup_offset;
constexpr uint32_t kSetupIndex = engine::rig::kSetup;
constexpr const efi::Guid& kLogGuid = efi::kSetupRecordsVariableGuid;

class ChangeLogTest : public AdvancedTest {
 protected:
  void Set(uint16_t at, Bytes8 value) {
    ASSERT_TRUE(engine::VarCacheSetValue(kSetupIndex, at, Bytes(value.data(), value.size())).ok());
  }
  std::u16string Prompt(efi::StringId token) { return engine::HiiStringGet(boardForms, token).value_or(u""); }
  std::vector<std::u16string> Shown(pages::PageItem* tree) {
    std::vector<std::u16string> lines;
    if (tree == nullptr) return lines;
    pages::PageItemWalk(*tree, [&](pages::PageItem& node) {
      if (node.nodeKind != pages::NodeKind::ListBox || node.descriptor->payload == nullptr) return;
      if (auto* list = node.descriptor->payload->As<pages::OptionListPayload>()) lines = list->optionTexts;
    });
    return lines;
  }
  std::optional<Bytes8> StoredLog() { return machine().Variables().Read(u"BiosEventLog", kLogGuid); }
  void PressOk() {
    pages::ItemDescriptor ok;
    ChangeLogSaveAndExit(ok, pages::PageEvent::Of(pages::EventCode::Activate));
  }
};

TEST_F(ChangeLogTest, ChangedQuestionsAreListedOnceWithTheirOldAndNewTexts) {
  Open();
  EXPECT_TRUE(ChangeLogDiff().empty());
  Set(offset::kCpuRatio, {42});
  Set(offset::kSvmMode, {0});  // a check box that was on
  Set(offset::kOwnerName, {'B', 0, 'e', 0, 'n', 0, 0, 0});
  const uint8_t fan = rig.Cached(kSetupIndex)[offset::kFanControl];
  Set(offset::kFanControl, {uint8_t(fan + 1)});  // changed ...
  Set(offset::kFanControl, {fan});               // ... and changed back: no line
  const auto lines = ChangeLogDiff();
  ASSERT_EQ(lines.size(), 3u);
  // In page order: the main form, the tuning form, the processor's settings.
  EXPECT_EQ(lines[0], Prompt(board::text::kOwnerName) + u" [Vorn]->[Ben]");
  EXPECT_EQ(lines[1], Prompt(board::text::kCpuRatio) + u" [0]->[42]");
  EXPECT_EQ(lines[2], Prompt(board::text::kSvmMode) + u" [Enabled]->[Disabled]");
}

// The boot priorities are rows of one template question: each slot whose option changed is a line
// of its own, by the options' names.
TEST_F(ChangeLogTest, AChangedBootPriorityIsListedByItsSlotAndOptions) {
  Open();
  engine::BootOptionTables& tables = engine::EngineBootOptions();
  tables.boot = {engine::BootOptionRecord{.number = 0, .description = u"disk A"},
                 engine::BootOptionRecord{.number = 3, .description = u"disk C"}};
  tables.bootPlaceholder = 0xFFFF;
  const uint32_t bootOrder = engine::Index(engine::SetupVariable::BootOrder);
  const uint16_t third = 3, placeholder = 0xFFFF;
  ASSERT_TRUE(engine::VarCacheSetValue(bootOrder, 4, AsBytes(&third, sizeof third)).ok());
  ASSERT_TRUE(engine::VarCacheSetValue(bootOrder, 2, AsBytes(&placeholder, sizeof placeholder)).ok());
  const auto lines = ChangeLogDiff();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], u"Boot Option #2 [disk A]->[Disabled]");
  EXPECT_EQ(lines[1], u"Boot Option #3 [disk A]->[disk C]");
  tables = engine::BootOptionTables{};
}

TEST_F(ChangeLogTest, TheSummaryListsTheChangesOrSaysThereAreNone) {
  Open();
  ChangeLogBuildSummary();
  EXPECT_EQ(pages::GuiShownPage(), ChangeLogSummaryTree());
  EXPECT_EQ(Shown(ChangeLogSummaryTree()), std::vector<std::u16string>{OwnString(strings::kNoChangesMade)});
  PressOk();
  EXPECT_FALSE(StoredLog().has_value()) << "no changes, no log";

  Set(offset::kCpuRatio, {7});
  ChangeLogBuildSummary();
  EXPECT_EQ(Shown(ChangeLogSummaryTree()), std::vector<std::u16string>{Prompt(board::text::kCpuRatio) + u" [0]->[7]"});
}

TEST_F(ChangeLogTest, TheSummaryIsDrawnOverTheAdvancedFrameWithItsLinesReadable) {
  Open();
  Set(offset::kCpuRatio, {7});
  ChangeLogBuildSummary();
  toolkit::CWindowManager::Instance().Render();
  toolkit::CWindowManager::Instance().CompositeAndFlush();
  const auto at = [&](int32_t x, int32_t y) {
    return machine().Screen().Pixels()[size_t(y) * kWidth + size_t(x)] & 0x00FFFFFF;
  };
  constexpr uint32_t kPanel = 0x2B2C2D;
  // The panel's band runs across the screen, beside the dialog's body and under its list.
  EXPECT_EQ(at(100, 400), kPanel);
  EXPECT_EQ(at(1000, 300), kPanel);
  // The list's one line: light text on the panel, not a box of its own colour.
  int light = 0, panel = 0;
  for (int32_t y = 300; y < 320; ++y) {
    for (int32_t x = 258; x < 766; ++x) {
      const uint32_t pixel = at(x, y);
      light += (pixel & 0xFF) > 0xC0 ? 1 : 0;
      panel += pixel == kPanel ? 1 : 0;
    }
  }
  EXPECT_GT(light, 100) << "the line's letters";
  EXPECT_GT(panel, 508 * 20 * 3 / 4) << "no box behind the line";
}

TEST_F(ChangeLogTest, AShortLogLeavesNoEmptyBandAndAFullOneKeepsTheWholeBox) {
  Open();
  struct Geometry {
    int32_t listBottom, okTop, okBottom, bandBottom;
  };
  const auto measure = [](pages::PageItem& root) {
    Geometry g{};
    pages::PageItemWalk(root, [&](pages::PageItem& node) {
      const toolkit::CView* view = node.View();
      if (view == nullptr) return;
      if (node.nodeKind == pages::NodeKind::ListBox) g.listBottom = view->AbsoluteY() + view->Height();
      if (node.elementId == 40968) {
        g.okTop = view->AbsoluteY();
        g.okBottom = view->AbsoluteY() + view->Height();
      }
      if (node.elementId == 40962) g.bandBottom = view->AbsoluteY() + view->Height();
    });
    return g;
  };
  ChangeLogBuildSummary();  // one line: no changes
  const Geometry one = measure(*ChangeLogSummaryTree());
  EXPECT_GT(one.okTop, one.listBottom);
  EXPECT_LT(one.okTop - one.listBottom, 60) << "the buttons follow the line";
  EXPECT_GT(one.bandBottom, one.okBottom) << "on the band";

  Bytes8 stored;
  for (int line = 0; line < 40; ++line)
    for (char16_t c : std::u16string(u"A setting [old]->[new]") + u'\0') stored.insert(stored.end(), {uint8_t(c), 0});
  machine().Variables().Seed(u"BiosEventLog", kLogGuid, engine::rig::kNvBsRt, stored);
  ChangeLogOpenViewer();
  const Geometry full = measure(*ChangeLogViewerTree());
  EXPECT_EQ(full.okTop, 594) << "a full list keeps the whole box";
  EXPECT_EQ(full.bandBottom, 229 + 410);
}

// A message box over the shortened summary (a save that fails) replaces it: round the smaller box
// the screen is what it is when the box stands over the frame alone, with no button of the summary.
TEST_F(ChangeLogTest, AMessageBoxOverTheSummaryLeavesNothingOfTheSummaryOnTheScreen) {
  Open();
  const auto screenUnderBox = [&] {
    std::vector<uint32_t> shot;
    machine().Schedule(fw::Milliseconds(50), [&] {
      toolkit::CWindowManager::Instance().Render();
      toolkit::CWindowManager::Instance().CompositeAndFlush();
      shot = machine().Screen().Pixels();
    });
    machine().Schedule(fw::Milliseconds(100), [this] { machine().PressKey(0, u'\r'); });
    (void)GuiMessageBoxTexts(u"Submit Error", u"Not saved", uint8_t(MessageBoxType::OkOnly), nullptr);
    return shot;
  };
  const std::vector<uint32_t> overFrame = screenUnderBox();
  ChangeLogBuildSummary();
  const toolkit::CView* ok = nullptr;
  pages::PageItemWalk(*ChangeLogSummaryTree(), [&](pages::PageItem& node) {
    if (node.elementId == 40968) ok = node.View();
  });
  ASSERT_NE(ok, nullptr);
  const int32_t left = ok->AbsoluteX(), top = ok->AbsoluteY();
  const int32_t right = left + ok->Width(), bottom = top + ok->Height();
  const std::vector<uint32_t> overSummary = screenUnderBox();
  ASSERT_EQ(overSummary.size(), overFrame.size());
  int differing = 0;
  for (int32_t y = top; y < bottom; ++y)
    for (int32_t x = left; x < right; ++x)
      differing += overSummary[size_t(y) * kWidth + size_t(x)] != overFrame[size_t(y) * kWidth + size_t(x)];
  EXPECT_EQ(differing, 0) << "the summary's Ok button shows below the box";
  EXPECT_EQ(pages::GuiShownPage(), pages::Gui().mainPage) << "the box ends on the main page";
}

TEST_F(ChangeLogTest, OkSavesFirstAndOnlyThenLogsQuitsAndMarksTheReset) {
  Open();
  Set(offset::kCpuRatio, {9});
  ChangeLogBuildSummary();
  machine().FailVariableWrite(1);
  // The save says it failed in a message box, which Enter dismisses.
  machine().Schedule(fw::Milliseconds(100), [this] { machine().PressKey(0, u'\r'); });
  PressOk();
  EXPECT_FALSE(StoredLog().has_value());
  EXPECT_FALSE(engine::EngineVariables().setupChangedFlag);
  EXPECT_FALSE(pages::Gui().quitRequested) << "a failed save stays in setup";

  ChangeLogBuildSummary();
  PressOk();
  EXPECT_TRUE(pages::Gui().quitRequested);
  EXPECT_TRUE(engine::EngineVariables().setupChangedFlag);
  const auto stored = StoredLog();
  ASSERT_TRUE(stored.has_value());
  const auto lines = ChangeLogSplit(*stored);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].front(), u'[') << "the time stamp comes first";
  EXPECT_EQ(lines[0].size(), std::u16string_view(u"[2026/01/01 00:00:00]").size());
  EXPECT_EQ(lines[1], Prompt(board::text::kCpuRatio) + u" [0]->[9]");

  // The viewer reads it back. It is shown with no item to focus, so its list takes the focus
  // (the arrows scroll the log) rather than its button.
  ChangeLogOpenViewer();
  EXPECT_EQ(Shown(ChangeLogViewerTree()), lines);
  RunPasses();
  const pages::PageItem* focused = pages::PageItemFind(*ChangeLogViewerTree(), [](const pages::PageItem& node) {
    return node.View() != nullptr && node.View() == pages::CControlBase::BroadcastFocusedView();
  });
  ASSERT_NE(focused, nullptr);
  EXPECT_EQ(focused->nodeKind, pages::NodeKind::ListBox);
}

TEST(ChangeLogSplit, AStoredLogIsReadWithinItsBounds) {
  const auto wide = [](std::u16string_view text, bool terminated = true) {
    Bytes8 bytes(text.size() * 2);
    std::memcpy(bytes.data(), text.data(), bytes.size());
    if (terminated) bytes.insert(bytes.end(), {0, 0});
    return bytes;
  };
  Bytes8 many;
  for (int i = 0; i < 300; ++i) {
    const Bytes8 line = wide(u"line");
    many.insert(many.end(), line.begin(), line.end());
  }
  EXPECT_EQ(ChangeLogSplit(many).size(), kLogLineCount) << "more lines than a list holds are dropped";
  const auto longLine = ChangeLogSplit(wide(std::u16string(500, u'x'), false));
  ASSERT_EQ(longLine.size(), 1u) << "an unterminated last line still counts";
  EXPECT_EQ(longLine[0].size(), kLogLineLength);
  Bytes8 odd = wide(u"ab");
  odd.push_back('c');
  EXPECT_EQ(ChangeLogSplit(odd), std::vector<std::u16string>{u"ab"}) << "a stray byte is no character";
  EXPECT_TRUE(ChangeLogSplit({}).empty());
}

}  // namespace
}  // namespace vorn::features::test
