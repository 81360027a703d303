// The Advanced mode over the board's own forms: the eight tabs in form order, the rows of a page
// with their nodes, Left and Right switching tabs, the help line following the focused row, the
// monitor panel's readings, a page list kept and shown again, and forms that drivers publish or
// replace while setup runs.
#include "features/modes/advanced_mode.h"

#include <gtest/gtest.h>

#include "board/forms/board_strings.h"
#include "core/hii/language_list.h"
#include "features/board/board_info.h"
#include "features/dialogs/popup_list.h"
#include "features/exit/exit_actions.h"
#include "features/modes/language_list.h"
#include "features/modes/setup_rows.h"
#include "forms/parse/package_queue.h"
#include "forms/records/form_tables.h"
#include "forms/records/ifr_accessors.h"
#include "pages/front/gui_setup_main.h"
#include "pages/widgets/containers/page_container.h"
#include "platform/uefi/protocols/board_sensors.h"
#include "tests/features/advanced_fixture.h"
#include "tests/forms/forms_fixture.h"
#include "toolkit/compositor/window_manager.h"
#include "toolkit/widgets/text_tag.h"

namespace vorn::features::test {
namespace {

using pages::PageItem;
namespace form = board::form;

std::vector<uint16_t> TabForms() {
  std::vector<uint16_t> forms;
  for (const AdvState::Tab& tab : Adv().tabs) forms.push_back(tab.formId);
  return forms;
}

const PageItem* ScrollList(const PageItem& list) {
  for (const auto& child : list.children)
    if (child->nodeId == row_node::kScrollList) return child.get();
  return nullptr;
}

TEST_F(AdvancedTest, TheTabsAreTheTopFormsAndLeftAndRightSwitchThem) {
  Open();
  EXPECT_EQ(TabForms(), (std::vector<uint16_t>{form::kFavourites, form::kMain, form::kTuning, form::kAdvanced,
                                               form::kMonitor, form::kBoot, form::kTools, form::kExit}));
  // Each tab reads its page's title.
  PageItem& root = *Adv().root;
  const PageItem* bar = pages::PageItemFindById(root, 30744);
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->children.size(), 8u);
  EXPECT_EQ(TextOf(*bar->children[1]), u"Main");
  EXPECT_EQ(pages::Gui().mainPage, Adv().root.get());
  EXPECT_EQ(Adv().currentFormId, form::kMain);

  Press(efi::scan::kRight);
  EXPECT_EQ(Adv().currentFormId, form::kTuning);
  Press(efi::scan::kRight);
  EXPECT_EQ(Adv().currentFormId, form::kAdvanced);
  Press(efi::scan::kLeft);
  Press(efi::scan::kLeft);
  Press(efi::scan::kLeft);
  EXPECT_EQ(Adv().currentFormId, form::kFavourites);
  // Only one list shows once the slide has ended.
  RunPasses(pages::CPageContainer::kSlideMs + kPassesMs);
  int visible = 0;
  for (const auto& list : pages::PageItemFindById(root, 30747)->children)
    if (list->View() != nullptr && list->View()->Visible()) ++visible;
  EXPECT_EQ(visible, 1);
}

TEST_F(AdvancedTest, APageBecomesRowsWithTheirPromptsValuesAndPieces) {
  Open();
  const PageItem* list = AdvFindPageListByFormId(form::kMain);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->nodeId, row_node::kPageList);
  const PageItem* scroll = ScrollList(*list);
  ASSERT_NE(scroll, nullptr);
  struct Row {
    pages::NodeId row;
    pages::NodeId prompt;
    bool value;
  };
  // A back row to the main form's page first (its title path), then one row a statement.
  ASSERT_GE(scroll->children.size(), 9u);
  EXPECT_EQ(scroll->children[0]->nodeId, row_node::kBackRow);
  const Row expected[] = {
      {row_node::kTextRow, row_node::kMemoPrompt, false},   // "System Information"
      {row_node::kTextRow, row_node::kTextPrompt, true},    // the firmware version text
      {row_node::kDateTimeRow, row_node::kPrompt, true},    // date
      {row_node::kDateTimeRow, row_node::kPrompt, true},    // time
      {row_node::kPlainRow, row_node::kPrompt, true},       // owner name
      {row_node::kTextRow, row_node::kMemoPrompt, false},   // "Security"
      {row_node::kPlainRow, row_node::kLinkPrompt, false},  // administrator password
      {row_node::kPlainRow, row_node::kLinkPrompt, false},  // user password
  };
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const PageItem& row = *scroll->children[i + 1];
    EXPECT_EQ(row.nodeId, expected[i].row);
    EXPECT_EQ(row.descriptor->eventCallback, AdvRowFocusEvent);
    ASSERT_FALSE(row.children.empty());
    EXPECT_EQ(row.children[0]->nodeId, expected[i].prompt);
    EXPECT_EQ(row.children.size(), expected[i].value ? 2u : 1u);
  }
  // Submenu rows carry an arrow; the advanced form links to the processor's settings.
  PageItem* advanced = AdvFindPageListByFormId(form::kAdvanced);
  ASSERT_NE(advanced, nullptr);
  bool arrow = false;
  pages::PageItemWalk(*advanced, [&](PageItem& node) {
    if (node.nodeId == row_node::kSubmenuArrow) arrow = node.parent->nodeId == row_node::kSubmenuRow;
  });
  EXPECT_TRUE(arrow);
}

// A driver changed a value while its message box was up: the box's Ok shows the rows of the
// current page as they now are.
TEST_F(AdvancedTest, OkInAMessageBoxEvaluatesTheRowsOfTheCurrentPageAgain) {
  Open();
  Press(efi::scan::kRight);
  ASSERT_EQ(Adv().currentFormId, form::kTuning);
  PageItem* scroll = pages::PageItemFindVisibleList(*Adv().currentList);
  ASSERT_NE(scroll, nullptr);
  PageItem* value = nullptr;
  for (const auto& row : scroll->children) {
    for (const auto& child : row->children) {
      const engine::ControlRecord* control =
          child->descriptor != nullptr ? child->descriptor->EngineControl() : nullptr;
      if (value == nullptr && control != nullptr && child->descriptor->subKind == pages::SubKind::Value &&
          control->Type() == engine::EngineControlType::OneOf && child->descriptor->options != nullptr &&
          child->descriptor->options->entries.size() >= 2)
        value = child.get();
    }
  }
  ASSERT_NE(value, nullptr);
  const engine::ControlRecord& control = *value->descriptor->EngineControl();
  const auto* shown = std::get_if<uint64_t>(&value->descriptor->text);
  ASSERT_NE(shown, nullptr);
  const size_t other = *shown == 0 ? 1 : 0;
  const uint64_t otherValue = value->descriptor->options->entries[other].value;
  const uint16_t width = engine::IfrGetStorageWidth(engine::ControlOpcode(control));
  ASSERT_TRUE(engine::VarCacheSetValue(control.variableIndex, engine::IfrGetVarOffset(control),
                                       Bytes(reinterpret_cast<const uint8_t*>(&otherValue), width))
                  .ok());
  ConfirmBoxOnOk(ConfirmKind::MessageBox);
  const auto* now = std::get_if<uint64_t>(&value->descriptor->text);
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(*now, other);
}

// Loaded or restored values, and a language chosen, show the Advanced page focused on the tab it
// remembered, wherever the focus had gone since.
TEST_F(AdvancedTest, LoadedValuesAndALanguageChoiceFocusTheRememberedTab) {
  engine::EngineLanguageList() = {{.code = "en-US", .wideCode = u"en-US", .name = u"English"},
                                  {.code = "fr-FR", .wideCode = u"fr-FR", .name = u"Francais"}};
  Open();
  Press(efi::scan::kRight);
  const pages::ItemDescriptor* remembered = Adv().focusItem;
  ASSERT_NE(remembered, nullptr);
  PageItem* tab = pages::PageItemFindByDescriptor(remembered, *Adv().root);
  ASSERT_TRUE(tab != nullptr && tab->View() != nullptr);
  const auto focusedOnTab = [&] {
    for (const toolkit::CView* view = pages::CControlBase::BroadcastFocusedView(); view != nullptr;
         view = view->Parent()) {
      if (view == tab->View()) return true;
    }
    return false;
  };
  // A row of the page takes the focus, as a click on it gives it.
  const auto away = [&] {
    PageItem* scroll = pages::PageItemFindVisibleList(*Adv().currentList);
    ASSERT_TRUE(scroll != nullptr && !scroll->children.empty());
    const engine::ControlRecord* control = scroll->children.back()->descriptor->EngineControl();
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(AdvFocusQuestion(*control));
    RunPasses();
    ASSERT_FALSE(focusedOnTab());
  };
  struct Case {
    const char* what;
    void (*act)();
  } cases[] = {
      {"previous values",
       [] {
         ConfirmLoadPrevious();
         ConfirmBoxOnOk(ConfirmKind::LoadPrevious);
       }},
      {"optimized defaults",
       [] {
         ConfirmLoadDefaults();
         ConfirmBoxOnOk(ConfirmKind::LoadDefaults);
       }},
      {"user defaults",
       [] {
         ConfirmRestoreUserDefaults();
         ConfirmBoxOnOk(ConfirmKind::RestoreUserDefaults);
       }},
      {"a language",
       [] {
         LanguageListOpen();
         pages::PageEvent chosen = pages::PageEvent::Of(pages::EventCode::Activate);
         chosen.value = uint64_t{1};
         LanguageListEvent(*LanguageListRoot()->children.front()->descriptor, chosen);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    away();
    c.act();
    RunPasses();
    EXPECT_TRUE(focusedOnTab());
  }
  engine::EngineLanguageList().clear();
}

// The popup list's Cancel over the Advanced page gives the focus back to the remembered tab.
TEST_F(AdvancedTest, ThePopupListsCancelFocusesTheRememberedTab) {
  Open();
  Press(efi::scan::kRight);
  PageItem* tab = pages::PageItemFindByDescriptor(Adv().focusItem, *Adv().root);
  ASSERT_TRUE(tab != nullptr && tab->View() != nullptr);
  Press(efi::scan::kDown);
  Press(efi::scan::kDown);
  constexpr pages::NodeId kCancelButton{16390};
  machine().Schedule(fw::Milliseconds(100), [] {
    PageItem* cancel = pages::PageItemFindById(*pages::GuiShownPage(), kCancelButton);
    ASSERT_NE(cancel, nullptr);
    pages::PageEventCallback(cancel->descriptor, pages::PageEvent::Of(pages::EventCode::Activate));
  });
  efi::PostMenuItem items[2] = {};
  items[0].textToken = strings::kButtonYes;
  items[1].textToken = strings::kButtonNo;
  uint16_t selection = 99;
  EXPECT_EQ(ShowPopupList(nullptr, strings::kSaveSetupValues, 0, items, 2, &selection), efi::status::kUnsupported);
  RunPasses();
  bool onTab = false;
  for (const toolkit::CView* view = pages::CControlBase::BroadcastFocusedView(); view != nullptr; view = view->Parent())
    onTab = onTab || view == tab->View();
  EXPECT_TRUE(onTab);
}

TEST_F(AdvancedTest, TheHelpLineFollowsTheFocusedRowAndAListIsKept) {
  Open();
  Press(efi::scan::kRight);  // the tuning form: its first row is the processor ratio
  ASSERT_EQ(Adv().currentFormId, form::kTuning);
  Press(efi::scan::kDown);
  const std::u16string help = AdvHelpText();
  EXPECT_FALSE(help.empty());
  const PageItem* tuning = Adv().currentList;
  Press(efi::scan::kRight);
  Press(efi::scan::kLeft);
  EXPECT_EQ(Adv().currentList, tuning) << "the list is built once and shown again";
  EXPECT_EQ(Adv().currentFormId, form::kTuning);
}

// The pixels where the two screens differ, outside the header's clock (which moves on its own).
int64_t DifferingPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int32_t width) {
  constexpr int32_t kClockLeft = 18, kClockTop = 43, kClockRight = 188, kClockBottom = 79;
  int64_t differing = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    const auto x = int32_t(i % size_t(width)), y = int32_t(i / size_t(width));
    if (x >= kClockLeft && x < kClockRight && y >= kClockTop && y < kClockBottom) continue;
    differing += (a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF);
  }
  return differing;
}

// Switching tabs leaves nothing of the previous tab and nothing of a sliding page on the screen:
// once the slide is over, the screen is what a full repaint draws.
TEST_F(AdvancedTest, ATabSwitchLeavesTheScreenAsAFullRepaintDrawsIt) {
  constexpr uint64_t kSlideOverMs = 1000;
  constexpr uint64_t kOneFrameMs = 1;
  constexpr int32_t kPageAreaWidth = 837;
  constexpr int32_t kSlideDuringOneFrame = 20;
  toolkit::CWindowManager& windows = toolkit::CWindowManager::Instance();
  windows.SetNotifySlots(
      app().AddNotifyHandler(windows, toolkit::NotifyKind::kRender, toolkit::CWindowManager::kRenderArgument),
      app().AddNotifyHandler(windows, toolkit::NotifyKind::kComposite, toolkit::CWindowManager::kCompositeArgument));
  // A "Setup" of the board's size, whose page-slide byte lets pages slide.
  machine().Variables().Seed(board::kSetupVariableName, board::kSetupVariableGuid, engine::rig::kNvBsRt,
                             Bytes8(board::kSetupVariableSize, 0));
  ASSERT_TRUE(engine::VarCacheLoad(&engine::EngineVariables().standard).ok());
  ASSERT_TRUE(PageSlideEnabled());
  Open();
  RunPasses(kSlideOverMs);
  std::vector<uint32_t> last = machine().Screen().Pixels();
  for (const uint16_t key : {efi::scan::kRight, efi::scan::kRight, efi::scan::kLeft, efi::scan::kLeft, efi::scan::kLeft,
                             efi::scan::kRight}) {
    Press(key);
    Press(key == efi::scan::kRight ? efi::scan::kLeft : efi::scan::kRight);  // cut a slide short
    // The first frame after the key has the new page at the start of its slide, beside the page
    // area, not drawn over the old one.
    machine().PressKey(key, 0);
    RunPasses(kOneFrameMs);
    ASSERT_NE(Adv().currentList, nullptr);
    EXPECT_GE(Adv().currentList->View()->X(), kPageAreaWidth - kSlideDuringOneFrame);
    RunPasses(kSlideOverMs);
    SCOPED_TRACE(Adv().currentFormId);
    const std::vector<uint32_t> shown = machine().Screen().Pixels();
    EXPECT_GT(DifferingPixels(last, shown, kWidth), 0) << "the new tab is drawn";
    last = shown;
    toolkit::CWindowManager::Instance().InvalidateScreen();
    RunPasses();
    EXPECT_EQ(DifferingPixels(shown, machine().Screen().Pixels(), kWidth), 0);
  }
}

TEST_F(AdvancedTest, TheMonitorPanelRefreshesOneReadingATick) {
  struct Monitor {
    static int32_t EFIAPI Temperature(uint32_t) { return 567; }
    static int32_t EFIAPI Voltage(uint32_t id) { return id == 2361 ? 1631 : 3300; }
    static int32_t EFIAPI Fan(uint32_t) { return 0; }
  };
  efi::HwMonitorProtocol monitor{Monitor::Temperature, Monitor::Voltage, Monitor::Fan};
  efi::CpuMemInfoProtocol info{.cpuFrequencyMhz = 3600,
                               .apuFrequencyTenthsMhz = 19005,
                               .cpuRatioThousandths = 36250,
                               .memoryFrequencyMhz = 3200,
                               .totalMemoryMb = 2048};
  efi::Handle handle = nullptr;
  machine().Install(&handle, efi::kHwMonitorProtocolGuid, &monitor);
  machine().Install(&handle, efi::kCpuMemInfoProtocolGuid, &info);
  Open();
  const PageItem* panel = pages::PageItemFindById(*Adv().root, 30755);
  ASSERT_NE(panel, nullptr);
  // Three groups of 5, 3 and 3 readings: headers, rows and two dividers.
  int labels = 0, dividers = 0;
  pages::PageItemWalk(const_cast<PageItem&>(*panel), [&](PageItem& node) {
    labels += node.nodeId == 30762 || node.nodeId == 30763;
    dividers += node.nodeId == 30766;
  });
  EXPECT_EQ(labels, 11);
  EXPECT_EQ(dividers, 2);

  pages::ItemDescriptor tick;
  for (int i = 0; i < 5; ++i) AdvInfoTick(tick);
  EXPECT_EQ(OwnString(strings::kMonitorCpuFrequencyValue), u"3600 MHz");
  EXPECT_EQ(OwnString(strings::kMonitorCpuTemperatureValue), u"56\u00B0C");
  EXPECT_EQ(OwnString(strings::kMonitorApuFrequencyValue), u"1900.5 MHz");
  EXPECT_EQ(OwnString(strings::kMonitorCoreVoltageValue), u"\x1b[;42;m1.631 V");
  EXPECT_EQ(OwnString(strings::kMonitorRatioValue), u"36.25x");
  EXPECT_EQ(OwnString(strings::kMonitor12VValue), u"-") << "not refreshed yet";
  for (int i = 0; i < 6; ++i) AdvInfoTick(tick);
  EXPECT_EQ(OwnString(strings::kMonitor3V3Value), u"3.300 V");
  EXPECT_EQ(OwnString(strings::kMonitor12VValue), u"\x1b[;42;m3.300 V");
  // The twelfth tick redraws the panel and starts over.
  AdvInfoTick(tick);
  EXPECT_EQ(Adv().infoIndex, 1u);
}

}  // namespace
// The rows of the shown list that stand on controls of the page as the engine now has it.
size_t RowsOnPageControls(PageItem& list, uint32_t page) {
  std::vector<const engine::ControlRecord*> controls;
  for (uint32_t i = 0; i < engine::Forms().ControlCount(page); ++i)
    controls.push_back(engine::Forms().Control(page, i));
  size_t rows = 0;
  pages::PageItemWalk(list, [&](PageItem& node) {
    if (node.descriptor != nullptr && node.descriptor->itemClass == pages::ItemClass::EngineControl)
      rows += std::find(controls.begin(), controls.end(), node.descriptor->control) != controls.end();
  });
  return rows;
}

// A driver that replaces its forms while its page is on screen: the page's list goes with the
// old controls, and the page comes back built on the new ones, the focus walking its rows.
TEST_F(AdvancedTest, APageWhoseFormsAreReplacedIsBuiltAgainOnTheNewForms) {
  Open();
  Press(efi::scan::kRight);
  ASSERT_EQ(Adv().currentFormId, form::kTuning);
  const uint32_t page = engine::EngineCurrentPageIndex();
  const PageItem* before = Adv().currentList;
  const size_t rows = RowsOnPageControls(*Adv().currentList, page);
  ASSERT_GT(rows, 0u);
  auto forms = machine().Hii().Database().Export(boardForms);
  ASSERT_TRUE(forms.ok());
  ASSERT_TRUE(machine().Hii().Database().UpdatePackageList(boardForms, *forms).ok());
  ASSERT_TRUE(engine::PackageNotifyQueueDrain().ok());

  ASSERT_NE(Adv().currentList, nullptr);
  EXPECT_NE(Adv().currentList, before) << "the list of the old controls is gone";
  EXPECT_EQ(Adv().currentFormId, form::kTuning);
  EXPECT_EQ(engine::EngineCurrentPageIndex(), page);
  EXPECT_EQ(RowsOnPageControls(*Adv().currentList, page), rows);
  Press(efi::scan::kDown);  // reads the focused row's control for the help line
  EXPECT_FALSE(AdvHelpText().empty());
}

namespace {

// The page of the form set whose control has that prompt.
std::optional<uint32_t> PageWithPrompt(efi::HiiHandle handle, efi::StringId prompt) {
  const engine::FormsView& forms = engine::Forms();
  for (uint32_t p = 0; p < forms.PageCount(); ++p) {
    const engine::PageRecord* page = forms.Page(p);
    if (page == nullptr || page->hiiHandle != handle) continue;
    for (uint32_t c = 0; c < forms.ControlCount(p); ++c)
      if (forms.Control(p, c)->promptToken == prompt) return p;
  }
  return std::nullopt;
}

std::optional<uint32_t> PageOfForm(efi::HiiHandle handle, uint16_t formId) {
  const engine::FormsView& forms = engine::Forms();
  for (uint32_t p = 0; p < forms.PageCount(); ++p) {
    const engine::PageRecord* page = forms.Page(p);
    if (page != nullptr && page->hiiHandle == handle && page->formId == formId) return p;
  }
  return std::nullopt;
}

// The rows of a list that open another driver's form set, with their prompts.
std::vector<std::pair<PageItem*, std::u16string>> FormSetRows(PageItem& list, efi::HiiHandle foreign) {
  std::vector<std::pair<PageItem*, std::u16string>> rows;
  pages::PageItemWalk(list, [&](PageItem& node) {
    const engine::ControlRecord* control =
        node.descriptor != nullptr && node.descriptor->subKind == pages::SubKind::EngineRow
            ? node.descriptor->EngineControl()
            : nullptr;
    if (control == nullptr || control->Type() != engine::EngineControlType::Submenu) return;
    const engine::PageRecord* target = engine::Forms().Page(control->refPageIndex);
    if (target != nullptr && target->hiiHandle == foreign)
      rows.emplace_back(&node, engine::HiiStringGet(control->hiiHandle, control->promptToken).value_or(u""));
  });
  return rows;
}

// Another driver publishes its forms while setup runs: its pages get their lists at once, the
// page of other drivers' forms has the form set's row once it is shown again, the row opens the
// form set's entry page, and Escape comes back.
TEST_F(AdvancedTest, AFormSetPublishedWhileSetupRunsGetsItsListsAndItsRow) {
  Open();
  const auto holder = PageWithPrompt(boardForms, board::text::kDeviceConfiguration);
  ASSERT_TRUE(holder.has_value());
  AdvShowPage(uint16_t(*holder));
  RunPasses();
  ASSERT_NE(Adv().currentList, nullptr);
  const size_t rowsBefore = pages::PageItemFindVisibleList(*Adv().currentList)->children.size();

  const efi::HiiHandle foreign =
      machine()
          .Hii()
          .Add(engine::test::FormsRig::PackageList(
              engine::test::kTuningFormSet, engine::test::SampleFormSet().Package(), engine::test::SampleStrings()))
          .value();
  pages::GuiApplyHiiChanges();
  RunPasses();

  const auto entry = PageOfForm(foreign, engine::test::kMainFormId);
  ASSERT_TRUE(entry.has_value());
  EXPECT_NE(AdvFindPageListById(uint16_t(*entry)), nullptr) << "the new pages have their lists";
  ASSERT_EQ(engine::EngineCurrentPageIndex(), *holder) << "the page on screen stays";
  // Rows are not rebuilt under the user's keys; the page has the row when it is shown again.
  Press(efi::scan::kLeft);
  AdvShowPage(uint16_t(*holder));
  RunPasses();
  const auto rows = FormSetRows(*Adv().currentList, foreign);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].second, u"Tuning");
  EXPECT_EQ(pages::PageItemFindVisibleList(*Adv().currentList)->children.size(), rowsBefore + 1);
  toolkit::CView* row = rows[0].first->View();
  ASSERT_NE(row, nullptr) << "the new row is on screen";

  app().BroadcastSetFocus(row->FindFocusableForward(row));
  Press(efi::scan::kNull, u'\r');
  EXPECT_EQ(engine::EngineCurrentPageIndex(), *entry);
  Press(efi::scan::kEsc);
  EXPECT_EQ(engine::EngineCurrentPageIndex(), *holder);
}

// The FAQ popup shows while the pointer is over its button and goes behind the frame when the
// pointer leaves, also after a click; Escape while it shows opens no dialog behind it.
TEST_F(AdvancedTest, TheFaqPopupFollowsThePointerAndNoDialogOpensBehindIt) {
  Open();
  PageItem* button = pages::PageItemFindById(*Adv().root, 30773);
  ASSERT_NE(button, nullptr);
  ASSERT_NE(button->View(), nullptr);
  toolkit::CViewController* control = button->View()->Controller();
  const auto inFront = [] {
    const toolkit::CView* popup = Adv().faqPopup->View();
    return popup != nullptr && popup->Parent() != nullptr && popup->Parent()->LastChild() == popup;
  };
  control->OnHover({});
  EXPECT_TRUE(inFront());
  control->OnLeave({});
  EXPECT_FALSE(inFront()) << "the pointer left the button";

  control->OnHover({});
  AdvFaqButtonEvent(*button->descriptor, pages::PageEvent::Of(pages::EventCode::Activate));
  EXPECT_TRUE(inFront());
  control->OnLeave({});
  EXPECT_FALSE(inFront()) << "the pointer left the button after a click";

  control->OnHover({});
  ASSERT_TRUE(inFront());
  Press(efi::scan::kEsc);
  ASSERT_NE(pages::GuiShownPage(), Adv().root.get()) << "Escape opens the exit dialog";
  EXPECT_FALSE(inFront()) << "the dialog opened behind the popup";
}

}  // namespace
}  // namespace vorn::features::test

namespace vorn::features::test {
namespace {

// The top bar's buttons show their tooltips while the pointer is over them, through the page
// event callback: the hot keys' moves inside at the right edge, the language's is not shown there.
TEST_F(AdvancedTest, TopBarButtonsShowTheirTooltipsWhileThePointerIsOverThem) {
  Open();
  auto* tag = new toolkit::CTextTag(toolkit::CWindowManager::Instance().Root());
  tag->Release();
  toolkit::CWindowManager::Instance().SetTooltip(tag->View());
  struct Case {
    pages::NodeId button;
    efi::StringId text;
  };
  const Case cases[] = {{30733, strings::kHotKeysTooltip},
                        {30738, strings::kLanguageTooltip},
                        {30735, strings::kPinnedTooltip},
                        {30739, strings::kFanPageTooltip}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    PageItem* button = pages::PageItemFindById(*Adv().root, c.button);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->View(), nullptr);
    toolkit::CViewController* control = button->View()->Controller();
    control->OnHover({});
    EXPECT_TRUE(tag->View()->Visible());
    EXPECT_EQ(tag->Text(), OwnString(c.text));
    control->OnLeave({});
    EXPECT_FALSE(tag->View()->Visible());
  }
}

}  // namespace
}  // namespace vorn::features::test
