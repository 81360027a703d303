// The page event callback over engine rows: a committed one-of, number, string or check box goes
// into the working cache and to its driver, and the rows that depend on it hide or grey at once.
#include "pages/events/page_event_callback.h"

#include <gtest/gtest.h>

#include "core/boot/boot_neighbours.h"
#include "core/boot/boot_now.h"
#include "core/boot/boot_options.h"
#include "core/save/legacy_order_save.h"
#include "forms/browser/form_browser.h"
#include "pages/bridge/engine_rows.h"
#include "pages/events/event_roles.h"
#include "pages/front/front_links.h"
#include "pages/front/gui_state.h"
#include "pages/tree/page_walks.h"
#include "platform/services/load_option.h"
#include "tests/firmware/device_paths.h"
#include "tests/firmware/frame_buffer.h"
#include "tests/forms/logic_fixture.h"
#include "toolkit/app/toolkit_teardown.h"
#include "toolkit/compositor/screen_surface.h"
#include "toolkit/compositor/window_manager.h"
#include "toolkit/view/default_view_controller.h"
#include "toolkit/view/view.h"

namespace vorn::pages {
namespace {

using namespace engine;
using namespace engine::test;

enum : efi::QuestionId { kMode = 0x60, kLimit = 0x61, kTurbo = 0x62, kLabel = 0x63, kFan = 0x64 };
constexpr uint8_t kCallback = op::question_flag::kCallback;

// Mode 1 hides the limit, mode 2 greys the turbo switch out.
void DependentForm(IfrBuilder& ifr) {
  ifr.Form({.id = 1, .title = 1}, [&] {
    ifr.OneOf(Q(kMode, 0, kCallback), Width::U8, [&] {
      for (uint8_t v : {0, 1, 2}) ifr.Option(2, v);
    });
    ifr.SuppressIf(build::EqIdVal(kMode, 1),
                   [&] { ifr.Numeric(Q(kLimit, 2), {.width = Width::U16, .max = 900, .step = 1}); });
    ifr.GrayOutIf(build::EqIdVal(kMode, 2), [&] { ifr.Checkbox(Q(kTurbo, 4, kCallback), 0); });
    ifr.String(Q(kLabel, 6, kCallback), 0, 4);
  });
}

class EventCallbackTest : public testing::Test {
 protected:
  void SetUp() override {
    rig.PublishForms(DependentForm, Bytes8(kLogicStoreSize, 0), {{1, u"Logic"}, {2, u"Item"}}, driver.Handle());
    rig.Parse();
    toolkit::CScreenSurface::Instance().SetOutput(rig.machine.Screen().Protocol(), kWidth, kHeight);
    auto* root = new toolkit::CView();
    root->SetWidth(kWidth);
    root->SetHeight(kHeight);
    toolkit::CWindowManager::Instance().SetRoot(root);
    toolkit::CDefaultViewController::Instance().SetRootView(root);
    toolkit::CDefaultViewController::Instance().SetScreenSize(kWidth, kHeight);
    root->Release();
    SetPageEventSink(PageEventCallback);
    auto built = EnginePageListBuild(rig.Control(kMode).pageIndex);
    ASSERT_TRUE(built.ok());
    list = std::move(*built);
    ShowEnginePage(*list, rig.Control(kMode).pageIndex);
  }
  void TearDown() override {
    PageWalksForget(*list);
    PageItemDropWidgets(*list);
    list.reset();
    Gui() = GuiState{};
    PageWalksReset();
    SetPageEventSink(nullptr);
    toolkit::ToolkitTeardown();
  }

  PageItem& Row(size_t i) { return *list->children.at(i); }
  ItemDescriptor& Value(size_t i) { return *Row(i).children.at(1)->descriptor; }
  void Commit(size_t row, EventValue value) {
    PageEvent event = PageEvent::Of(EventCode::Activate);
    event.value = value;
    PageEventCallback(&Value(row), event);
  }

  static constexpr int32_t kWidth = 1024, kHeight = 768;
  LogicRig rig;
  testfw::ConfigAccessDriver driver{rig.machine, testfw::Path({testfw::PciNode(3, 0)})};
  PageItemPtr list;
};

// A page with its own form tabs (node 0x1003) is shown focused on the tab of its form.
TEST_F(EventCallbackTest, APageWithFormTabsIsShownOnItsFormsTab) {
  auto tabs = std::make_unique<PageItem>();
  tabs->nodeId = 0x1003;
  for (const uint16_t formId : {7, 1, 9}) {
    auto tab = std::make_unique<PageItem>();
    tab->Own(std::make_unique<ItemDescriptor>()).formId = formId;
    PageItemAppendChild(*tabs, std::move(tab));
  }
  const ItemDescriptor* own = tabs->children[1]->descriptor;
  PageItemAppendChild(*list, std::move(tabs));
  ShowEnginePage(*list, rig.Control(kMode).pageIndex);
  EXPECT_EQ(Gui().mainFocus, own);
}

TEST_F(EventCallbackTest, ACommitHidesAndGreysDependentRowsAtOnce) {
  ASSERT_EQ(list->children.size(), 4u);
  EXPECT_EQ(Row(1).descriptor->state, ItemState::Normal);
  EXPECT_EQ(Row(2).descriptor->state, ItemState::Normal);

  Commit(0, uint64_t{1});  // mode 1
  EXPECT_EQ(rig.Value(kMode, 1), Bytes8{1});
  EXPECT_EQ(Row(1).descriptor->state, ItemState::Hidden);
  EXPECT_EQ(Row(2).descriptor->state, ItemState::Normal);

  Commit(0, uint64_t{2});  // mode 2
  EXPECT_EQ(Row(1).descriptor->state, ItemState::Normal);
  EXPECT_EQ(Row(2).descriptor->state, ItemState::Disabled);
  EXPECT_EQ(Row(2).pendingUpdate, PendingUpdate::None) << "the update was carried out at once";
}

TEST_F(EventCallbackTest, EachKindOfValueReachesTheCacheAndItsDriver) {
  Commit(1, uint64_t{640});
  Commit(2, uint64_t{1});
  Commit(3, std::u16string_view(u"ab"));
  EXPECT_EQ(rig.Value(kLimit, 2), (Bytes8{0x80, 0x02}));
  EXPECT_EQ(rig.Value(kTurbo, 1), Bytes8{1});
  EXPECT_EQ(rig.Value(kLabel, 8), (Bytes8{'a', 0, 'b', 0, 0, 0, 0, 0}));
  std::vector<efi::QuestionId> told;
  for (const auto& call : driver.callbacks)
    if (call.action == efi::browser_action::kChanging) told.push_back(call.question);
  EXPECT_EQ(told, (std::vector<efi::QuestionId>{kTurbo, kLabel})) << "only the questions with callbacks";

  // A driver that refuses keeps the engine's value, and the row shows it again.
  driver.callback = [](efi::BrowserAction, efi::QuestionId, uint8_t, efi::IfrTypeValue*, efi::BrowserActionRequest*) {
    return status::kDeviceError;
  };
  Commit(0, uint64_t{1});
  EXPECT_EQ(rig.Value(kMode, 1), Bytes8{0});
  EXPECT_EQ(Row(1).descriptor->state, ItemState::Normal);
}

// An entry of the boot-device menu boots its boot-now entry as the menu's choice, moving a legacy
// device to the front of its group, and the page comes back afterwards.
TEST_F(EventCallbackTest, ABootDeviceEntryBootsItsEntryWithTheDeviceFirst) {
  const uint8_t bbsHardDisk[] = {2, 0, 0, 0, 0};
  BootOptionRecord group{.number = 2,
                         .attributes = fw::load_option_attribute::kActive,
                         .description = u"group",
                         .devicePath = testfw::Path({testfw::Node(efi::device_path::kBbs, efi::device_path::kBbsBbs101,
                                                                  bbsHardDisk, sizeof bbsHardDisk)})};
  group.legacyDeviceCount = 2;
  group.legacyDevices = {{5, u"a"}, {6, u"b"}};
  EngineBootOptions().boot = {group};
  const BootNeighbours neighbours = EngineBootNeighbours();
  EngineBootNeighbours().bbsPrioritiesForDevice = [](const BootOptionRecord&, size_t) { return efi::status::kSuccess; };
  rig.machine.Variables().Seed(u"LegacyDevOrder", kLegacyDevOrderGuid, 7, {2, 0, 0, 0, 6, 0, 5, 0, 6, 0});

  ItemDescriptor entry;
  entry.itemClass = ItemClass::TemplateElement;
  entry.subKind = role::kBootDeviceEntry;
  entry.payload = std::make_unique<ElementPayload>();
  entry.payload->extra = OrderItemPayload{.tag = 1, .name = u"b"};
  PageEventCallback(&entry, PageEvent::Of(EventCode::Activate));
  EXPECT_EQ(EngineBootMenuSelection().entry, 1);
  EXPECT_EQ(rig.machine.Variables().Read(u"LegacyDevOrder", kLegacyDevOrderGuid),
            (std::vector<uint8_t>{2, 0, 0, 0, 6, 0, 6, 0, 5, 0}));
  EXPECT_EQ(GuiShownPage(), list.get()) << "the page is shown again";
  EngineBootOptions() = BootOptionTables{};
  EngineBootNeighbours() = neighbours;
}

}  // namespace
}  // namespace vorn::pages

namespace vorn::pages {
namespace {

// What the callback asked the confirm box and the screens' links for.
struct Asked {
  static inline std::vector<ConfirmKind> kinds;
  static inline int infoTicks = 0;
  static inline PageItem* root = nullptr;
  static inline PageItem* current = nullptr;
  static void Open(const ConfirmRecord&, ConfirmKind kind) { kinds.push_back(kind); }
  static void InfoTick(ItemDescriptor&) { ++infoTicks; }
};

class EventRoutingTest : public EventCallbackTest {
 protected:
  void SetUp() override {
    EventCallbackTest::SetUp();
    Asked::kinds.clear();
    Asked::infoTicks = 0;
    Asked::root = list.get();
    Asked::current = list.get();
    FrontLinks().confirmBoxOpen = Asked::Open;
    FrontLinks().advRoot = [] { return Asked::root; };
    FrontLinks().advCurrentList = [] { return Asked::current; };
    FrontLinks().advInfoTick = Asked::InfoTick;
  }
  void TearDown() override {
    FrontLinks() = FrontEndLinks{};
    engine::EngineFormBrowser().sendFormHandles.clear();
    EventCallbackTest::TearDown();
  }
  static void Send(SubKind kind, EventCode code) {
    ItemDescriptor descriptor;
    descriptor.itemClass = ItemClass::TemplateElement;
    descriptor.subKind = kind;
    descriptor.payload = std::make_unique<ElementPayload>();
    PageEventCallback(&descriptor, PageEvent::Of(code));
  }
};

// Escape on each screen asks its own question; on the Advanced frame's top page it is "exit
// without saving" towards the front page in setup's own run, and the plain one that ends a form
// another driver sent.
TEST_F(EventRoutingTest, CancelAsksTheQuestionOfTheScreenItCameFrom) {
  Send(role::kBootOrderPopup, EventCode::Cancel);
  Send(role::kBootDeviceMenu, EventCode::Cancel);
  Send(role::kAdvancedFrame, EventCode::Cancel);
  engine::EngineFormBrowser().sendFormHandles.push_back(reinterpret_cast<efi::HiiHandle>(uintptr_t{0x5000}));
  Send(role::kAdvancedFrame, EventCode::Cancel);
  EXPECT_EQ(Asked::kinds,
            (std::vector<ConfirmKind>{ConfirmKind::BootOrderSaveAndExit, ConfirmKind::BootMenuSaveAndExit,
                                      ConfirmKind::BackExitWithoutSaving, ConfirmKind::ExitWithoutSaving}));
}

// A tick reaches the Advanced mode's information panel only while the Advanced mode is shown.
TEST_F(EventRoutingTest, TicksGoToTheInformationPanelOfTheShownMode) {
  Send(role::kAdvancedInfoPanel, EventCode::Tick);
  EXPECT_EQ(Asked::infoTicks, 1);
  Asked::root = nullptr;  // another screen is shown
  Send(role::kAdvancedInfoPanel, EventCode::Tick);
  EXPECT_EQ(Asked::infoTicks, 1);
  EXPECT_TRUE(Asked::kinds.empty());
}

}  // namespace
}  // namespace vorn::pages
