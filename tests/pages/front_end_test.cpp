// The graphical front end run whole through its entry, without the Advanced mode or any other
// screen linked in: it shows the start form on its own, follows a driver that replaces its forms
// while it runs, gives the engine's popups and every page, view and pool block back when it ends,
// starts afresh when setup is entered again, resets the machine when settings changed, and does
// not run without a pointer device or a page to show.
#include "pages/front/gui_setup_main.h"

#include <gtest/gtest.h>

#include <vector>

#include "board/forms/board_forms_install.h"
#include "core/boot/boot_menu.h"
#include "core/boot/boot_now.h"
#include "core/boot/boot_options.h"
#include "core/hii/hii_strings.h"
#include "core/post/post_services.h"
#include "core/variables/var_cache_state.h"
#include "forms/browser/form_browser.h"
#include "forms/records/form_tables.h"
#include "pages/front/front_links.h"
#include "pages/front/gui_boot_menu.h"
#include "pages/front/gui_state.h"
#include "pages/tree/page_item_walk.h"
#include "pages/tree/page_walks.h"
#include "platform/base/format.h"
#include "platform/hw/hardware.h"
#include "platform/ifr/ifr_builder.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/pointer_device.h"
#include "platform/uefi/protocols/setup_services.h"
#include "resources/string_tokens.h"
#include "tests/core/engine_rig.h"
#include "tests/firmware/device_paths.h"
#include "tests/firmware/frame_buffer.h"
#include "tests/firmware/hii/config_access_driver.h"
#include "tests/firmware/hii/hii_services.h"
#include "tests/firmware/hii/packages.h"
#include "tests/firmware/pool_allocator.h"
#include "toolkit/app/application.h"
#include "toolkit/app/toolkit_teardown.h"
#include "toolkit/compositor/screen_surface.h"
#include "toolkit/view/default_view_controller.h"
#include "toolkit/widgets/text_tag.h"

namespace vorn::pages {
namespace {

using engine::ControlRecord;

constexpr ElementId kOldTreeMark = 0x7E57;
constexpr efi::Guid kOwnPackage = {0x3A1F0B52, 0x6C4D, 0x4E8A, {0x9B, 0x17, 0x2D, 0x5E, 0x8F, 0x60, 0x71, 0xC4}};

// A pointer that stays in the middle of the screen with no button held.
struct StillPointer {
  static efi::Status EFIAPI Succeed(efi::PointerDeviceProtocol*) { return efi::status::kSuccess; }
  static efi::Status EFIAPI Range(efi::PointerDeviceProtocol*, uint32_t, uint32_t, uint32_t, uint32_t) {
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI Position(efi::PointerDeviceProtocol*, uint32_t* x, uint32_t* y, uint32_t* z) {
    *x = 512;
    *y = 384;
    *z = 0;
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI Buttons(efi::PointerDeviceProtocol*, uint32_t* code) {
    *code = efi::pointer_button::kNone;
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI Mode(efi::PointerDeviceProtocol*, uint32_t) { return efi::status::kSuccess; }

  StillPointer() {
    protocol.Reset = Succeed;
    protocol.SetScreenRange = Range;
    protocol.GetPosition = Position;
    protocol.GetButtonState = Buttons;
    protocol.SetCursorMode = Mode;
    protocol.SetReporting = Mode;
    protocol.Stop = Succeed;
    protocol.Restart = Succeed;
    protocol.Refresh = Succeed;
  }
  efi::PointerDeviceProtocol protocol{};
};

// What the page shown alone stands on: its engine page and the controls of its rows.
struct ShownRows {
  const PageItem* page = nullptr;
  uint32_t pageIndex = 0;
  std::vector<const ControlRecord*> controls;
  bool allOnScreen = true;
};

ShownRows Shown() {
  ShownRows shown;
  shown.page = Gui().mainPage;
  shown.pageIndex = engine::EngineCurrentPageIndex();
  if (shown.page == nullptr) return shown;
  PageItemWalk(*const_cast<PageItem*>(shown.page), [&](PageItem& node) {
    if (node.descriptor == nullptr || node.descriptor->subKind != SubKind::EngineRow) return;
    shown.controls.push_back(node.descriptor->EngineControl());
    shown.allOnScreen = shown.allOnScreen && node.View() != nullptr;
  });
  return shown;
}

bool OnPageControls(const ShownRows& shown) {
  const engine::FormsView& forms = engine::Forms();
  for (const ControlRecord* control : shown.controls) {
    bool found = false;
    for (uint32_t c = 0; c < forms.ControlCount(shown.pageIndex); ++c)
      found = found || forms.Control(shown.pageIndex, c) == control;
    if (!found) return false;
  }
  return true;
}

class FrontEndTest : public ::testing::Test {
 protected:
  FrontEndTest() {
    machine.Variables().Seed(u"PlatformLang", efi::kGlobalVariableGuid, engine::rig::kNvBsRt,
                             {'e', 'n', '-', 'U', 'S', 0});
    efi::Handle handle = nullptr;
    machine.Install(&handle, efi::kPointerDeviceProtocolGuid, &pointer.protocol);
  }
  ~FrontEndTest() override { engine::EngineFormBrowser() = engine::FormBrowserState{}; }

  void ExpectEverythingGivenBack() {
    const efi::PostServicesProtocol& popups = engine::EnginePostServices().table;
    EXPECT_EQ(popups.PostShowMessageBox, enginePopups.PostShowMessageBox);
    EXPECT_EQ(popups.PostShowMenu, enginePopups.PostShowMenu);
    EXPECT_EQ(popups.PostShowProgressBox, enginePopups.PostShowProgressBox);
    EXPECT_EQ(popups.PostProgressBarSetup, enginePopups.PostProgressBarSetup);
    EXPECT_EQ(Gui().mainPage, nullptr);
    EXPECT_EQ(GuiShownPage(), nullptr);
    EXPECT_TRUE(machine.Resets().empty()) << "nothing changed, so nothing resets";
  }

  engine::rig::EngineRig rig;
  testfw::Machine& machine = rig.machine;
  StillPointer pointer;
  const efi::PostServicesProtocol enginePopups = engine::EnginePostServices().table;
};

TEST_F(FrontEndTest, ThePageShownAloneFollowsItsFormsAndTheRunGivesEverythingBack) {
  const efi::HiiHandle boardForms = board::BoardFormsInstall().value();
  const uint32_t compiledPages = engine::Forms().PageCount();

  ShownRows first;
  ShownRows replaced;
  bool replacedOnPage = false;
  bool replacedMarked = true;
  machine.Schedule(fw::Milliseconds(300), [&] {
    first = Shown();
    // A page built again on the new forms is a new tree; this one keeps its mark.
    if (Gui().mainPage != nullptr) Gui().mainPage->elementId = kOldTreeMark;
    auto forms = machine.Hii().Database().Export(boardForms);
    ASSERT_TRUE(forms.ok());
    ASSERT_TRUE(machine.Hii().Database().UpdatePackageList(boardForms, *forms).ok());
  });
  machine.Schedule(fw::Milliseconds(600), [&] {
    replaced = Shown();
    replacedOnPage = OnPageControls(replaced);
    replacedMarked = Gui().mainPage != nullptr && Gui().mainPage->elementId == kOldTreeMark;
    toolkit::CApplication::Instance().RequestQuit();
  });
  EXPECT_EQ(GuiSetupMain(), efi::status::kSuccess);

  ASSERT_NE(first.page, nullptr) << "the start form is shown on its own";
  EXPECT_EQ(engine::Forms().PageCount(), compiledPages) << "the run's forms went with it";
  EXPECT_FALSE(first.controls.empty());
  ASSERT_NE(replaced.page, nullptr) << "the page is back on the new forms";
  EXPECT_EQ(replaced.pageIndex, first.pageIndex);
  EXPECT_EQ(replaced.controls.size(), first.controls.size());
  EXPECT_FALSE(replacedMarked) << "the page was built again on the new controls";
  EXPECT_TRUE(replacedOnPage);
  EXPECT_TRUE(replaced.allOnScreen);

  ExpectEverythingGivenBack();

  // Setup entered again, as after a failed boot, starts afresh on the same page.
  ShownRows again;
  machine.Schedule(fw::Milliseconds(300), [&] {
    again = Shown();
    toolkit::CApplication::Instance().RequestQuit();
  });
  EXPECT_EQ(GuiSetupMain(), efi::status::kSuccess);
  ASSERT_NE(again.page, nullptr);
  EXPECT_EQ(again.pageIndex, first.pageIndex);
  EXPECT_EQ(again.controls.size(), first.controls.size());
  EXPECT_TRUE(again.allOnScreen);
  ExpectEverythingGivenBack();
}

// The reset control register alone; any other access is a fault of the test.
class ResetControl final : public hw::Hardware {
 public:
  explicit ResetControl(uint8_t value) : value_(value) {}
  uint8_t In8(uint16_t port) override {
    EXPECT_EQ(port, kPort);
    return value_;
  }
  void Out8(uint16_t port, uint8_t value) override {
    EXPECT_EQ(port, kPort);
    written.push_back(value);
  }
  uint32_t In32(uint16_t) override { return Unexpected(); }
  void Out32(uint16_t, uint32_t) override { Unexpected(); }
  uint64_t ReadMsr(uint32_t) override { return Unexpected(); }
  void WriteMsr(uint32_t, uint64_t) override { Unexpected(); }
  uint8_t MmioRead8(uint64_t) override { return uint8_t(Unexpected()); }
  uint32_t MmioRead32(uint64_t) override { return Unexpected(); }
  void MmioWrite8(uint64_t, uint8_t) override { Unexpected(); }
  void MmioWrite32(uint64_t, uint32_t) override { Unexpected(); }

  static constexpr uint16_t kPort = 0xCF9;
  std::vector<uint8_t> written;

 private:
  static uint32_t Unexpected() {
    ADD_FAILURE() << "hardware access other than the reset control register";
    return 0;
  }
  uint8_t value_;
};

// Settings changed during the run reset the machine when it ends: through the reset control
// register when it offers the full reset, else through the runtime services' cold reset.
TEST_F(FrontEndTest, ChangedSettingsResetTheMachineAtTheEnd) {
  (void)board::BoardFormsInstall().value();
  struct Case {
    uint8_t resetControl;
    std::vector<uint8_t> written;
    size_t firmwareResets;
  };
  for (const Case& c : {Case{0x08, {0x0E}, 0}, Case{0x00, {}, 1}}) {
    ResetControl hardware(c.resetControl);
    hw::Hardware* previous = hw::Install(&hardware);
    machine.Schedule(fw::Milliseconds(300), [] {
      engine::EngineVariables().setupChangedFlag = true;
      toolkit::CApplication::Instance().RequestQuit();
    });
    EXPECT_EQ(GuiSetupMain(), efi::status::kSuccess);
    hw::Install(previous);
    engine::EngineVariables().setupChangedFlag = false;
    EXPECT_EQ(hardware.written, c.written) << int(c.resetControl);
    ASSERT_EQ(machine.Resets().size(), c.firmwareResets) << int(c.resetControl);
    if (c.firmwareResets != 0) {
      EXPECT_EQ(machine.Resets().back().type, efi::ResetType::Cold);
    }
  }
}

// A screen that lists no mode: the run stays in the mode the screen started in.
efi::Status EFIAPI NoModeListed(efi::GraphicsOutputProtocol*, uint32_t, uintptr_t*,
                                efi::GraphicsOutputModeInformation**) {
  return efi::status::kDeviceError;
}

// The tooltip's text is 12 high on the design's 768 rows and follows a screen of another height.
TEST(FrontEnd, TheTooltipTextFollowsTheScreensHeight) {
  for (const uint32_t height : {768u, 600u, 1024u}) {
    engine::rig::EngineRig rig(testfw::Machine::Options{.screenHeight = height});
    rig.machine.Screen().Protocol()->QueryMode = NoModeListed;
    StillPointer pointer;
    efi::Handle handle = nullptr;
    rig.machine.Install(&handle, efi::kPointerDeviceProtocolGuid, &pointer.protocol);
    (void)board::BoardFormsInstall().value();
    int32_t fontSize = 0;
    rig.machine.Schedule(fw::Milliseconds(300), [&] {
      auto* tag = static_cast<toolkit::CTextTag*>(toolkit::CDefaultViewController::Instance().TooltipController());
      if (tag != nullptr && tag->Label() != nullptr) fontSize = tag->Label()->fontSize;
      toolkit::CApplication::Instance().RequestQuit();
    });
    EXPECT_EQ(GuiSetupMain(), efi::status::kSuccess);
    EXPECT_EQ(rig.machine.Screen().Height(), height);
    EXPECT_EQ(fontSize, int32_t(float(height) / 768.0f * 12.0f)) << height;
  }
}

// Setup that ends in a reset takes the whole engine down first: every pool block the run and the
// engine's prepared data took is given back, and the reset still comes. Setup that hands back to
// the boot flow keeps the working cache the boot reads.
TEST_F(FrontEndTest, ARunThatEndsInAResetTearsTheEngineDown) {
  (void)board::BoardFormsInstall().value();
  const size_t blocksBefore = machine.Pool().LiveBlocks();
  ResetControl hardware(0);  // no full reset through the register: the firmware's reset
  hw::Hardware* previous = hw::Install(&hardware);
  machine.Schedule(fw::Milliseconds(300), [] {
    engine::EngineVariables().setupChangedFlag = true;
    toolkit::CApplication::Instance().RequestQuit();
  });
  EXPECT_EQ(GuiSetupMain(), efi::status::kSuccess);
  hw::Install(previous);
  engine::EngineVariables().setupChangedFlag = false;
  ASSERT_EQ(machine.Resets().size(), 1u);
  EXPECT_EQ(machine.Resets().back().type, efi::ResetType::Cold);
  EXPECT_FALSE(engine::EngineVariables().working.Present());
  // Beside the variable defaults, which the engine keeps for the whole boot, nothing is left.
  engine::VarCacheRelease();
  EXPECT_LE(machine.Pool().LiveBlocks(), blocksBefore) << "nothing of the run or the engine's data is left";

  machine.Schedule(fw::Milliseconds(300), [] { toolkit::CApplication::Instance().RequestQuit(); });
  EXPECT_EQ(GuiSetupMain(), efi::status::kSuccess);
  EXPECT_TRUE(engine::EngineVariables().working.Present()) << "the boot still needs the settings";
}

// Without a pointer device the front end cannot run: nothing is built or shown.
TEST(FrontEnd, WithoutAPointerDeviceNothingRuns) {
  engine::rig::EngineRig rig;
  EXPECT_EQ(GuiSetupMain(), efi::status::kNotFound);
  EXPECT_EQ(Gui().mainPage, nullptr);
  EXPECT_EQ(GuiShownPage(), nullptr);
}

// A SendForm run whose forms hold no page has nothing to show: the front end ends at once rather
// than run its loop on a blank page with no way out (a loop would wait here for ever).
TEST_F(FrontEndTest, ARunWithNoPageToShowEndsAtOnce) {
  (void)board::BoardFormsInstall().value();
  engine::EngineFormBrowser().sendFormHandles = {reinterpret_cast<efi::HiiHandle>(uintptr_t{0xBAD})};
  EXPECT_EQ(GuiSetupMain(), efi::status::kSuccess);
  ExpectEverythingGivenBack();
}

// The value a question's row on the page shown alone reads now.
std::u16string RowValueText(efi::QuestionId question) {
  std::u16string text = u"(none)";
  if (Gui().mainPage == nullptr) return u"(no page)";
  PageItemWalk(*Gui().mainPage, [&](PageItem& node) {
    const ControlRecord* control = node.descriptor != nullptr ? node.descriptor->EngineControl() : nullptr;
    if (control == nullptr || control->questionId != question || node.descriptor->subKind != SubKind::Value) return;
    if (const auto* value = std::get_if<std::u16string>(&node.descriptor->text)) text = *value;
    if (const auto* number = std::get_if<uint64_t>(&node.descriptor->text)) text = WideFormat(u"#%d", int(*number));
  });
  return text;
}

void EFIAPI IgnoreSignal(efi::Event, void*) {}

// A driver's question that refreshes on its event group, in a SendForm run: once another driver
// signals the group the row shows the stored value, its driver having been asked; when the run
// ends the driver hears that its form closes.
TEST_F(FrontEndTest, ASignalledQuestionIsShownAfreshAndItsFormClosesWithTheRun) {
  constexpr efi::Guid kGroup = {0x5EF5E5E7, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  constexpr efi::Guid kStore = {0x5EF5E5E8, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  constexpr efi::Guid kFormSet = {0x5EF5E5E9, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  constexpr efi::QuestionId kFan = 0x61;
  constexpr uint32_t kAttributes = 7;
  testfw::ConfigAccessDriver driver{machine, testfw::Path({testfw::PciNode(5, 0)})};
  std::vector<efi::BrowserAction> heard;
  driver.callback = [&](efi::BrowserAction a, efi::QuestionId, uint8_t, efi::IfrTypeValue*,
                        efi::BrowserActionRequest*) {
    heard.push_back(a);
    return efi::status::kSuccess;
  };
  machine.Variables().Seed(u"Live", kStore, kAttributes, {0});
  ifr::IfrBuilder ifr;
  ifr.FormSet({.guid = kFormSet, .title = 1}, [&] {
    ifr.VarStoreEfi({.id = 1, .guid = kStore, .name = "Live", .size = 1, .attributes = kAttributes});
    ifr.Form({.id = 1, .title = 1}, [&] {
      ifr.OneOf({.prompt = 2, .id = kFan, .varStore = 1, .flags = efi::ifr::question_flag::kCallback}, ifr::Width::U8,
                [&] {
                  ifr.Option(3, 0);
                  ifr.Option(4, 1);
                  ifr.RefreshId(kGroup);
                });
    });
  });
  const auto list = testfw::PackageListBuilder(kFormSet)
                        .Package(ifr.Package())
                        .Strings("en-US", {{1, u"Live"}, {2, u"Fan"}, {3, u"Quiet"}, {4, u"Loud"}})
                        .Build();
  const efi::HiiHandle handle = machine.Hii().Add(list, driver.Handle()).value();
  engine::EngineFormBrowser().sendFormHandles = {handle};
  engine::EngineFormBrowser().sendFormSet = kFormSet;

  std::u16string before;
  std::u16string after;
  size_t askedBefore = 0;
  machine.Schedule(fw::Milliseconds(300), [&] {
    before = RowValueText(kFan);
    askedBefore = heard.size();
    machine.Variables().Seed(u"Live", kStore, kAttributes, {1});
    efi::Event signal = nullptr;
    ASSERT_EQ(fw::Boot().CreateEventEx(efi::event_type::kNotifySignal, efi::tpl::kCallback, IgnoreSignal, nullptr,
                                       &kGroup, &signal),
              efi::status::kSuccess);
    fw::Boot().SignalEvent(signal);
    fw::Boot().CloseEvent(signal);
  });
  machine.Schedule(fw::Milliseconds(600), [&] {
    after = RowValueText(kFan);
    toolkit::CApplication::Instance().RequestQuit();
  });
  EXPECT_EQ(GuiSetupMain(), efi::status::kSuccess);

  // A one-of's value node holds the index of the option it shows.
  EXPECT_EQ(before, u"#0");
  EXPECT_EQ(after, u"#1");
  ASSERT_GT(heard.size(), askedBefore);
  EXPECT_EQ(heard[askedBefore], efi::browser_action::kChanging) << "the driver is asked on the signal";
  EXPECT_EQ(heard.back(), efi::browser_action::kFormClose);
  ExpectEverythingGivenBack();
}

// At a flash-update or recovery boot the flash utility runs in place of the setup pages: the
// forms are not parsed (a form set that fails to parse cannot stop the flash that mends it) and
// the services other drivers call while setup runs are not offered.
struct FlashBoot {
  static inline int runs = 0;
  static inline bool formsParsed = true;
  static inline bool servicesThere = true;
  static efi::Status Run() {
    ++runs;
    formsParsed = engine::Forms().Parsed() != nullptr;
    servicesThere = fw::LocateProtocol<efi::SetupServicesProtocol>(efi::kSetupServicesProtocolGuid).ok();
    return efi::status::kSuccess;
  }
};

TEST_F(FrontEndTest, AFlashBootRunsTheFlashUpdateInsteadOfPreparingSetup) {
  (void)board::BoardFormsInstall().value();
  FrontLinks().flashBootMode = [] { return true; };
  FrontLinks().flashUpdateRun = FlashBoot::Run;
  machine.Schedule(fw::Milliseconds(300), [] { toolkit::CApplication::Instance().RequestQuit(); });
  EXPECT_EQ(GuiSetupMain(), efi::status::kSuccess);
  FrontLinks() = FrontEndLinks{};
  EXPECT_EQ(FlashBoot::runs, 1);
  EXPECT_FALSE(FlashBoot::formsParsed);
  EXPECT_FALSE(FlashBoot::servicesThere);
}

// A display with the modes a test gives it: the front end takes the first 1024-wide one, whatever
// its height, and leaves a display without one as it is.
struct ModeList {
  static inline std::vector<std::pair<uint32_t, uint32_t>> sizes;
  static inline std::vector<uint32_t> set;
  static efi::Status EFIAPI Query(efi::GraphicsOutputProtocol*, uint32_t mode, uintptr_t* size,
                                  efi::GraphicsOutputModeInformation** info) {
    if (mode >= sizes.size()) return efi::status::kInvalidParameter;
    auto block = fw::PoolNew<efi::GraphicsOutputModeInformation>(sizeof(efi::GraphicsOutputModeInformation));
    if (!block) return block.status();
    (*block)->horizontalResolution = sizes[mode].first;
    (*block)->verticalResolution = sizes[mode].second;
    *size = sizeof(efi::GraphicsOutputModeInformation);
    *info = block->release();
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI Set(efi::GraphicsOutputProtocol* self, uint32_t mode) {
    set.push_back(mode);
    self->mode->mode = mode;
    return efi::status::kSuccess;
  }
};

TEST(FrontEnd, TheVideoModeIsTheFirstOneOf1024Columns) {
  engine::rig::EngineRig rig;
  struct Case {
    std::vector<std::pair<uint32_t, uint32_t>> sizes;
    uint32_t current;
    std::vector<uint32_t> set;
  };
  const Case cases[] = {
      {{{800, 600}, {1024, 600}, {1024, 768}}, 0, {1}},  // the default VGA's list
      {{{640, 480}, {1024, 768}}, 1, {}},                // already there: nothing set
      {{{640, 480}, {1280, 1024}}, 0, {}},               // none of 1024 columns
  };
  for (const Case& c : cases) {
    ModeList::sizes = c.sizes;
    ModeList::set.clear();
    efi::GraphicsOutputMode mode{.maxMode = uint32_t(c.sizes.size()), .mode = c.current};
    efi::GraphicsOutputProtocol gop{.QueryMode = ModeList::Query, .SetMode = ModeList::Set, .mode = &mode};
    SetGuiVideoMode(gop);
    EXPECT_EQ(ModeList::set, c.set) << c.sizes.size() << " modes";
  }
}

// What the boot-device popup offered, and what the user picks in it.
struct BootMenuAnswer {
  static inline std::vector<efi::StringId> offered;
  static inline efi::Status status = efi::status::kSuccess;
  static inline uint16_t chosen = 0;
  static efi::Status EFIAPI Show(efi::HiiHandle, efi::StringId, efi::StringId, efi::PostMenuItem* items, uint16_t count,
                                 uint16_t* selection) {
    offered.clear();
    for (uint16_t i = 0; i < count; ++i) offered.push_back(items[i].textToken);
    *selection = chosen;
    return status;
  }
};

// The boot-device menu inside the front end: an entry that is disabled or has no name is not
// offered but keeps its place, so the index chosen is the entry that boots; the last item enters
// setup, and a cancelled menu chooses nothing.
TEST(FrontEnd, TheBootDeviceMenuKeepsEveryEntrysPlace) {
  engine::rig::EngineRig rig;
  rig.machine.Variables().Seed(u"PlatformLang", efi::kGlobalVariableGuid, engine::rig::kNvBsRt,
                               {'e', 'n', '-', 'U', 'S', 0});
  const efi::HiiHandle own =
      rig.machine.Hii().Add(testfw::PackageListBuilder(kOwnPackage).Strings("en-US", {{1, u"Setup"}}).Build()).value();
  engine::SetEngineHiiHandle(own);
  toolkit::CScreenSurface::Instance().SetOutput(rig.machine.Screen().Protocol(), 1024, 768);
  auto* root = new toolkit::CView();
  toolkit::CDefaultViewController::Instance().SetRootView(root);
  root->Release();
  PageItem blank;
  blank.nodeKind = NodeKind::PlainView;

  auto option = [](uint16_t number, std::u16string name, uint32_t attributes) {
    return engine::BootOptionRecord{.number = number, .attributes = attributes, .description = std::move(name)};
  };
  constexpr uint32_t kActive = fw::load_option_attribute::kActive;
  engine::EngineBootOptions().boot = {option(1, u"First disk", kActive), option(2, u"Switched off", 0),
                                      option(3, u"Hidden", kActive | fw::load_option_attribute::kHidden),
                                      option(4, u"Network", kActive)};
  engine::EngineBootNowList().count = 4;
  FrontLinks().postShowMenu = BootMenuAnswer::Show;

  struct Case {
    efi::Status status;
    uint16_t chosen;
    uint16_t entry;
    bool enterSetup;
  };
  for (const Case& c : {Case{efi::status::kSuccess, 3, 3, false}, Case{efi::status::kSuccess, 4, 0, true},
                        Case{efi::status::kAborted, 3, 0, false}, Case{efi::status::kNotReady, 3, 0, false}}) {
    BootMenuAnswer::status = c.status;
    BootMenuAnswer::chosen = c.chosen;
    EXPECT_EQ(GuiBootDevicePopup(&blank), c.status);
    EXPECT_EQ(engine::EngineBootMenuSelection().entry, c.entry) << c.chosen << " " << uint64_t(c.status);
    EXPECT_EQ(engine::EngineBootMenuSelection().enterSetup, c.enterSetup) << c.chosen;
    ASSERT_EQ(BootMenuAnswer::offered.size(), 5u);
    EXPECT_EQ(engine::HiiStringGet(own, BootMenuAnswer::offered[0]), u"First disk");
    EXPECT_EQ(BootMenuAnswer::offered[1], 1u) << "an entry switched off is not offered";
    EXPECT_EQ(BootMenuAnswer::offered[2], 1u) << "nor one without a name";
    EXPECT_EQ(engine::HiiStringGet(own, BootMenuAnswer::offered[3]), u"Network");
    EXPECT_EQ(BootMenuAnswer::offered[4], strings::kEnterSetup);
  }
  EXPECT_EQ(Gui().mainPage, nullptr);
  FrontLinks() = FrontEndLinks{};
  engine::EngineBootOptions() = engine::BootOptionTables{};
  engine::EngineBootNowList() = engine::BootNowList{};
  PageWalksReset();
  toolkit::ToolkitTeardown();
}

}  // namespace
}  // namespace vorn::pages
