// The dashboard beside the Advanced mode: F7 there and back, the boot list against the cached
// "BootOrder" (hidden, missing and unused entries never shown and never moved by a drag), the
// tuning dial's steps, and the boot menu popup's rows against the boot-now entries.
#include "features/modes/dashboard.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "board/forms/board_forms.h"
#include "core/boot/boot_options.h"
#include "core/hii/hii_protocols.h"
#include "core/hii/hii_strings.h"
#include "core/hii/language_list.h"
#include "core/post/post_flow.h"
#include "core/util/text.h"
#include "core/variables/setup_variable.h"
#include "core/variables/var_cache.h"
#include "features/board/board_info.h"
#include "features/board/board_registers.h"
#include "features/board/setup_services.h"
#include "features/dialogs/boot_menu_popup.h"
#include "features/dialogs/confirm_box.h"
#include "features/exit/exit_actions.h"
#include "features/modes/boot_priority.h"
#include "features/modes/change_log.h"
#include "features/modes/dashboard_screens.h"
#include "features/modes/front_page.h"
#include "features/modes/language_list.h"
#include "features/modes/pinned_editor.h"
#include "features/modes/pinned_items.h"
#include "features/modes/setup_rows.h"
#include "forms/browser/form_browser.h"
#include "forms/records/form_tables.h"
#include "pages/front/gui_setup_main.h"
#include "pages/tree/node_data.h"
#include "pages/tree/page_item.h"
#include "pages/widgets/containers/reorder_container.h"
#include "pages/widgets/containers/tree_node_container.h"
#include "pages/widgets/controls/favourite_row_control.h"
#include "pages/widgets/controls/movable_image_item.h"
#include "pages/widgets/controls/one_of_control.h"
#include "platform/uefi/protocols/board_sensors.h"
#include "platform/uefi/protocols/graphics_output.h"
#include "platform/uefi/protocols/platform_interfaces.h"
#include "resources/picture_ids.h"
#include "tests/features/advanced_fixture.h"
#include "tests/features/sata_disk.h"
#include "tests/firmware/frame_buffer.h"
#include "tests/firmware/images.h"
#include "tests/firmware/simulated_hardware.h"
#include "tests/firmware/volume_set.h"
#include "tests/forms/forms_fixture.h"
#include "toolkit/widgets/text_tag.h"

namespace vorn::features::test {
namespace {

using engine::BootOptionRecord;
using pages::PageItem;

constexpr uint16_t kUnused = kUnusedOrderSlot;

// ---- The order a drag gives back ------------------------------------------------------------------

TEST(BootPriorityMerge, OnlyTheShownSlotsTakeTheDraggedOrder) {
  struct Case {
    const char* what;
    std::vector<uint16_t> order, shown, dragged, merged;
  };
  const Case cases[] = {
      {"nothing hidden", {1, 2, 3}, {1, 2, 3}, {3, 1, 2}, {3, 1, 2}},
      {"hidden and unused slots stay", {7, kUnused, 1, 9, 2, 8}, {1, 2}, {2, 1}, {7, kUnused, 2, 9, 1, 8}},
      {"unchanged", {4, 5, 6}, {4, 6}, {4, 6}, {4, 5, 6}},
  };
  for (const Case& c : cases) {
    const auto merged = BootPriorityMerge(c.order, c.shown, c.dragged);
    ASSERT_TRUE(merged.ok()) << c.what;
    EXPECT_EQ(*merged, c.merged) << c.what;
  }
}

TEST(BootPriorityMerge, ADraggedOrderThatIsNoPermutationOfTheListIsRefused) {
  const std::vector<uint16_t> order = {1, 2, 3, 4};
  const std::vector<uint16_t> shown = {1, 2, 4};
  EXPECT_FALSE(BootPriorityMerge(order, shown, std::vector<uint16_t>{1, 2}).ok());                  // short
  EXPECT_FALSE(BootPriorityMerge(order, shown, std::vector<uint16_t>{1, 1, 2}).ok());               // twice
  EXPECT_FALSE(BootPriorityMerge(order, shown, std::vector<uint16_t>{1, 3, 4}).ok());               // not shown
  EXPECT_FALSE(BootPriorityMerge(order, std::vector<uint16_t>{5}, std::vector<uint16_t>{5}).ok());  // not in order
}

// ---- The tuning dial ---------------------------------------------------------------------------------

TEST(TuningDial, StepsSkipCustomizedAndFollowThePlatform) {
  const TuningPlatform open{};
  // Power Saving, Normal, VORN Optimal and round again; never Customized.
  EXPECT_EQ(TuningNext(0, 4, open), 1);
  EXPECT_EQ(TuningNext(1, 4, open), 2);
  EXPECT_EQ(TuningNext(2, 4, open), 0);
  EXPECT_EQ(TuningNext(3, 4, open), 0);  // from Customized back to the start
  EXPECT_EQ(TuningPrev(0, 4, open), 2);
  EXPECT_EQ(TuningPrev(2, 4, open), 1);
  // A restricted platform stops at Normal; one without power saving never offers it.
  const TuningPlatform restricted{.type = 2};
  EXPECT_EQ(TuningNext(1, 4, restricted), 0);
  EXPECT_EQ(TuningPrev(0, 4, restricted), 1);
  const TuningPlatform noPowerSaving{.type = 3};
  EXPECT_EQ(TuningNext(1, 4, noPowerSaving), 1);
  EXPECT_EQ(TuningPrev(1, 4, TuningPlatform{.signatureMatch = true}), 2);
  // No mode could be read (count 0): the dial stays on the first mode instead of wrapping below it.
  EXPECT_EQ(TuningNext(0, 0, open), 0);
  EXPECT_EQ(TuningPrev(0, 0, open), 0);
}

TEST(TuningDial, TheProcessorFamilyIsReadFromItsSignatureWithoutSteppingOrExtendedModel) {
  testfw::Machine machine;
  testfw::SimulatedHardware hardware;
  struct Case {
    uint32_t eax;
    bool match;
  };
  const Case cases[] = {
      {0x00800F80, true},  {0x00800F82, true},   // any stepping
      {0x00870F10, false}, {0x00810F80, false},  // another extended family
      {0x00800F70, false}, {0x0F8F0F8F, false},  // another model; only the masked bits count
      {0xFF80FF8F, true},
  };
  for (const Case& c : cases) {
    hardware.SetCpuid(0x80000001, {.eax = c.eax});
    // No board register to read: the type is unknown, the family still counts.
    const TuningPlatform platform = TuningPlatformOfBoard();
    EXPECT_EQ(platform.signatureMatch, c.match) << std::hex << c.eax;
    EXPECT_EQ(platform.type, 0);
    EXPECT_EQ(TuningNext(2, 4, platform), c.match ? 1 : 0) << std::hex << c.eax;
  }
}

// ---- The page -------------------------------------------------------------------------------------

class DashboardTest : public AdvancedTest {
 protected:
  DashboardTest() { DashboardLinksFill(pages::FrontLinks()); }
  ~DashboardTest() override {
    DashboardScreensRelease();
    engine::EngineBootOptions() = engine::BootOptionTables{};
  }

  static void AddOption(uint16_t number, bool hidden) {
    BootOptionRecord option;
    option.number = number;
    option.attributes = 1u | (hidden ? 8u : 0u);  // active, and hidden when asked
    option.description = u"Disk " + std::u16string(1, char16_t(u'A' + number));
    engine::EngineBootOptions().boot.push_back(std::move(option));
  }
  // Stored and cached alike: setup entry reads the cache again from storage.
  void SetCachedOrder(const std::vector<uint16_t>& order) {
    const Bytes bytes(reinterpret_cast<const uint8_t*>(order.data()), order.size() * sizeof(uint16_t));
    machine().Variables().Seed(u"BootOrder", efi::kGlobalVariableGuid, engine::rig::kNvBsRt,
                               Bytes8(bytes.begin(), bytes.end()));
    ASSERT_TRUE(engine::VarBufferWrite(engine::EngineVariables().working,
                                       engine::Index(engine::SetupVariable::BootOrder), 0, bytes)
                    .ok());
  }
  static std::vector<uint16_t> CachedOrder() {
    const auto copy = engine::VarCacheCopyOut(engine::Index(engine::SetupVariable::BootOrder));
    if (!copy) return {};
    std::vector<uint16_t> order(copy->Size() / 2);
    std::memcpy(order.data(), copy->Data(), order.size() * 2);
    return order;
  }
  static PageItem* BootList() { return pages::PageItemFindById(*Dash().root, dash_node::kBootList); }
  static std::vector<uint16_t> ListTags() {
    std::vector<uint16_t> tags;
    for (const auto& row : BootList()->children)
      tags.push_back(row->descriptor->payload->As<pages::OrderItemPayload>()->tag);
    return tags;
  }
  // The reorder list reports its rows' tags in their new order, as a drop does.
  static void Drop(const std::vector<uint16_t>& tags) {
    pages::PageEvent event = pages::PageEvent::Of(pages::EventCode::Activate);
    event.order = tags;
    pages::PageEventCallback(BootList()->descriptor, event);
  }
};

TEST_F(DashboardTest, F7SwitchesToTheDashboardAndBackWithTheFocusKept) {
  Open();
  const pages::ItemDescriptor* advancedFocus = pages::Gui().mainFocus;
  Press(efi::scan::kF7);
  ASSERT_NE(Dash().root, nullptr);
  EXPECT_EQ(pages::GuiShownPage(), Dash().root.get());
  EXPECT_EQ(pages::Gui().mainPage, Dash().root.get());
  // The readings and the tuning label came in.
  EXPECT_EQ(OwnString(strings::kDashModeLabel), u"");  // a run-time token: the label points elsewhere
  const PageItem* label = pages::PageItemFindById(*Dash().root, dash_node::kTuningLabel);
  ASSERT_NE(label, nullptr);
  EXPECT_GE(label->descriptor->payload->token, strings::kDashModePowerSaving);
  EXPECT_LE(label->descriptor->payload->token, strings::kDashModeCustomized);
  // The dial shows the mode's picture.
  PageItem* big = pages::PageItemFindById(*Dash().root, dash_node::kBigDial);
  const auto* dial = static_cast<const pages::CMovableImageItem*>(big->widget.get());
  ASSERT_NE(dial, nullptr);
  EXPECT_NE(dial->CurrentView().Picture(), nullptr);
  Press(efi::scan::kF7);
  EXPECT_EQ(pages::GuiShownPage(), Adv().root.get());
  EXPECT_EQ(pages::Gui().mainFocus, advancedFocus);
}

TEST_F(DashboardTest, SataInformationNamesTheDisksFoundOnTheirPorts) {
  // The first platform row, its processor SATA controller in AHCI mode with a disk on port 1 and
  // the M.2 slot on port 2.
  testfw::SimulatedHardware hardware;
  hardware.SetCpuid(0x80000001, {.eax = 0x00660F01, .ebx = 0x20000000});
  hardware.SetPciConfig(board_registers::kEcamBase, {0, 0x11, 0}, 0x08, 0x01060000);
  const auto at = [](uint16_t port) { return testfw::Path({testfw::PciNode(0x11, 0), testfw::SataNode(port)}); };
  test::Disk disk(machine(), at(0), 0, 0, test::Identify("Vorn SSD", 500118192));
  test::Disk m2(machine(), at(1), 1, 0, test::Identify("Vorn NVMe", 1953525168));
  Open();
  Press(efi::scan::kF7);
  const auto line = [](std::u16string_view label, std::u16string_view value) {
    return u"\x1b[;37;m" + std::u16string(label) + u"\x1b[;45;m" + std::u16string(value);
  };
  EXPECT_EQ(OwnString(strings::kDashSataPort1), line(u"SATA6G_1: ", u"Vorn SSD (256.0GB)"));
  EXPECT_EQ(OwnString(strings::kDashSataPort2), line(u"SATA6G_2: ", u"N/A"));
  EXPECT_EQ(OwnString(strings::kDashSataPort4), line(u"SATA6G_4: ", u"N/A"));
  EXPECT_EQ(OwnString(strings::kDashSataPort5), line(u"M.2: ", u"Vorn NVMe (1000.2GB)"));
}

TEST_F(DashboardTest, TheLanguageListOpensUnderTheDashboardsOwnButton) {
  engine::EngineLanguageList() = {{.code = "en-US", .wideCode = u"en-US", .name = u"English"},
                                  {.code = "fr-FR", .wideCode = u"fr-FR", .name = u"Francais"}};
  Open();
  Press(efi::scan::kF7);
  PageItem* button = pages::PageItemFindById(*Dash().root, dash_node::kLanguageButton);
  ASSERT_TRUE(button != nullptr && button->View() != nullptr);
  pages::PageEventCallback(button->descriptor, pages::PageEvent::Of(pages::EventCode::Activate));
  ASSERT_TRUE(LanguageListRoot() != nullptr && LanguageListRoot()->View() != nullptr);
  const toolkit::CView& list = *LanguageListRoot()->View();
  EXPECT_EQ(list.X(), button->View()->AbsoluteX());
  EXPECT_EQ(list.Y(), button->View()->AbsoluteY() + button->View()->Height() + 3);
  EXPECT_EQ(pages::Gui().mainFocus, button->descriptor);
  engine::EngineLanguageList().clear();
}

// The tuning dial and the saves that leave from the dashboard.
class DashboardSaveTest : public DashboardTest {
 protected:
  DashboardSaveTest() {
    // The cache holds "Setup" as far as the board's questions reach; the mode byte lies beyond.
    EXPECT_TRUE(engine::EngineVariables().working.At(0)->GrowTo(board::kSetupVariableSize).ok());
    Open();
    Press(efi::scan::kF7);
  }
  // One step of the dial, as a click on it does; the mode it shows now.
  static uint8_t StepDial() {
    PageItem* dial = pages::PageItemFindById(*Dash().root, dash_node::kBigDial);
    pages::PageEventCallback(dial->descriptor, pages::PageEvent::Of(pages::EventCode::Activate));
    return Dash().tuningMode;
  }
  std::optional<uint8_t> StoredMode() {
    const auto setup = machine().Variables().Read(u"Setup", board::kSetupVariableGuid);
    if (!setup || setup->size() <= 436) return std::nullopt;
    return (*setup)[436];
  }
};

TEST_F(DashboardSaveTest, TheSaveSummarysOkKeepsTheTuningModePickedOnTheDashboard) {
  ASSERT_TRUE(OcModeGet().ok());
  const uint8_t before = *OcModeGet();
  const uint8_t picked = StepDial();
  ASSERT_NE(picked, before);
  Press(efi::scan::kF10);  // the summary of the changes, whose Ok saves and resets
  pages::ItemDescriptor ok;
  ChangeLogSaveAndExit(ok, pages::PageEvent::Of(pages::EventCode::Activate));
  EXPECT_EQ(StoredMode(), picked);
  EXPECT_TRUE(engine::EngineVariables().setupChangedFlag);
}

TEST_F(DashboardSaveTest, SaveAndExitKeepsTheTuningModeAndWritesNoPinnedItems) {
  const uint8_t picked = StepDial();
  ConfirmBoxOnOk(ConfirmKind::SaveAndExit);
  EXPECT_EQ(StoredMode(), picked);
  EXPECT_FALSE(machine().Variables().Read(u"Pinned", kPinnedGuid).has_value())
      << "only the summary's save writes the pinned items";
}

TEST_F(DashboardSaveTest, LoadedDefaultsTakeTheOverclockingPairAgainSoTheModeIsNotSetByHand) {
  // The overclocking bytes were edited on a page since the dashboard remembered them; the loaded
  // defaults' values are the new reference.
  auto oc = SetupFindVariable(u"VARSTORE_OCMR_SETTINGS_NAME", kOcSettingsGuid);
  ASSERT_TRUE(oc.has_value());
  (*oc)[8] = 7;
  ConfirmBoxOnOk(ConfirmKind::LoadDefaults);
  ASSERT_TRUE(OcModeGet().ok());
  EXPECT_NE(*OcModeGet(), kOcModeCustom);
  EXPECT_NE(Dash().tuningMode, kOcModeCustom);
}

TEST_F(DashboardTest, ADragKeepsBootOrderAPermutationWithHiddenAndMissingEntriesInPlace) {
  // Twelve options, three of them hidden; the order also names a missing option and an unused slot.
  const std::vector<uint16_t> hidden = {2, 7, 11};
  for (uint16_t n = 0; n < 12; ++n) AddOption(n, std::find(hidden.begin(), hidden.end(), n) != hidden.end());
  const std::vector<uint16_t> order = {3, 2, 0, 40, 1, 7, kUnused, 4, 5, 6, 11, 8, 9, 10};
  SetCachedOrder(order);
  Open();
  Press(efi::scan::kF7);

  const std::vector<uint16_t> shown = {3, 0, 1, 4, 5, 6, 8, 9, 10};
  EXPECT_EQ(ListTags(), shown);
  EXPECT_EQ(BootList()->children.size(), shown.size());
  // The list's control reports the same tags for its rows.
  const auto* control = static_cast<const pages::CReorderContainer*>(BootList()->widget.get());
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->TagOrder(), shown);

  std::vector<uint16_t> dragged(shown.rbegin(), shown.rend());
  Drop(dragged);
  Press(efi::scan::kF7);  // leaving takes the order over

  const std::vector<uint16_t> expected = {10, 2, 9, 40, 8, 7, kUnused, 6, 5, 4, 11, 1, 0, 3};
  EXPECT_EQ(CachedOrder(), expected);
  std::vector<uint16_t> before = order, after = CachedOrder();
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(before, after);

  // Shown again, the list reads the new order.
  Press(efi::scan::kF7);
  EXPECT_EQ(ListTags(), dragged);
}

// A boot option's name stands on the middle line of its row, a little in from the row's left edge.
TEST_F(DashboardTest, ABootOptionsNameStandsInTheMiddleOfItsRow) {
  AddOption(0, false);
  SetCachedOrder({0});
  Open();
  Press(efi::scan::kF7);
  ASSERT_FALSE(BootList()->children.empty());
  const auto* control = static_cast<const pages::CFavouriteRowControl*>(BootList()->children.front()->widget.get());
  ASSERT_NE(control, nullptr);
  const toolkit::CView* row = control->View();
  const toolkit::CView* name = control->Label().View();
  const auto middle = [](const toolkit::CView* view) { return view->AbsoluteY() + view->Height() / 2; };
  EXPECT_LT(name->Height(), row->Height()) << "the label follows its text";
  EXPECT_LE(std::abs(middle(name) - middle(row)), 1);
  EXPECT_GE(name->AbsoluteX(), row->AbsoluteX() + 5);
}

TEST_F(DashboardTest, AMalformedReportedOrderLeavesBootOrderAlone) {
  for (uint16_t n = 0; n < 4; ++n) AddOption(n, false);
  SetCachedOrder({0, 1, 2, 3});
  Open();
  Press(efi::scan::kF7);
  Drop({2, 2, 1, 0});
  Press(efi::scan::kF7);
  EXPECT_EQ(CachedOrder(), (std::vector<uint16_t>{0, 1, 2, 3}));
}

TEST_F(DashboardTest, TheBootMenuPopupListsTheEnabledEntriesAndKnowsWhichEntryARowIs) {
  for (uint16_t n = 0; n < 5; ++n) AddOption(n, false);
  engine::EngineBootOptions().boot[0].attributes = 0;  // inactive
  engine::EngineBootOptions().boot[2].attributes = 0;
  Open();
  Press(efi::scan::kF7);
  BootMenuOpen();
  ASSERT_NE(BootMenuTree(), nullptr);
  EXPECT_EQ(pages::GuiShownPage(), BootMenuTree());
  EXPECT_EQ(BootMenuRowEntries(), (std::vector<uint16_t>{1, 3, 4}));
  // Opening again builds a new tree with the same rows.
  BootMenuOpen();
  EXPECT_EQ(BootMenuRowEntries(), (std::vector<uint16_t>{1, 3, 4}));
}

// Without the board's switch (byte 1 of "SIBoardItemControl") F8 opens nothing, the page's own
// "Boot Menu(F8)" button still opens the menu.
TEST_F(DashboardTest, TheBootMenuButtonOpensTheMenuWhereTheSwitchHoldsF8Back) {
  for (uint16_t n = 0; n < 2; ++n) AddOption(n, false);
  Open();
  Press(efi::scan::kF7);
  Press(efi::scan::kF8);
  EXPECT_EQ(pages::GuiShownPage(), Dash().root.get()) << "F8 is held back";
  PageItem* button = nullptr;
  pages::PageItemWalk(*Dash().root, [&](PageItem& node) {
    if (node.descriptor != nullptr && node.descriptor->Token() == strings::kDashBootMenuButton) button = &node;
  });
  ASSERT_NE(button, nullptr);
  pages::PageEventCallback(button->descriptor, pages::PageEvent::Of(pages::EventCode::Activate));
  ASSERT_NE(BootMenuTree(), nullptr);
  EXPECT_EQ(pages::GuiShownPage(), BootMenuTree());
}

TEST_F(DashboardTest, HiddenOptionsTakeNoRowOfTheBootMenuPopup) {
  AddOption(0, true);
  AddOption(1, false);
  Open();
  Press(efi::scan::kF7);
  BootMenuOpen();
  EXPECT_EQ(BootMenuRowEntries(), (std::vector<uint16_t>{1}));
}

// ---- The memory profiles --------------------------------------------------------------------------

// A provider the test steers: which profiles exist, the selection, and what was last selected.
struct Profiles {
  static inline uint8_t support = 3, selection = 1, selected = 0xEE;
  static uint8_t EFIAPI Support() { return support; }
  static efi::Status EFIAPI Select(uint8_t index) {
    selected = index;
    return efi::status::kSuccess;
  }
  static uint8_t EFIAPI Selection() { return selection; }
  static const efi::Char16* EFIAPI Description() { return selection == 0xFF ? u"Disabled" : u"Fast timings"; }
};

class MemoryProfileTest : public DashboardTest {
 protected:
  void OpenWith(uint8_t support, uint8_t selection) {
    Profiles::support = support;
    Profiles::selection = selection;
    Profiles::selected = 0xEE;
    machine().Install(&handle_, efi::kMemoryProfileProtocolGuid, &protocol_);
    Open();
    Press(efi::scan::kF7);
  }
  static pages::OptionListPayload& List() {
    PageItem* item = pages::PageItemFindById(*Dash().root, dash_node::kMemoryProfileList);
    return *item->descriptor->payload->As<pages::OptionListPayload>();
  }
  static void Choose(uint16_t index) {
    pages::PageEvent event = pages::PageEvent::Of(pages::EventCode::Activate);
    event.value = uint64_t(index);
    pages::PageEventCallback(pages::PageItemFindById(*Dash().root, dash_node::kMemoryProfileList)->descriptor, event);
  }
  std::u16string Shown() { return OwnString(strings::kDashMemoryProfileText); }

 private:
  efi::MemoryProfileProtocol protocol_{Profiles::Support, Profiles::Select, Profiles::Selection, Profiles::Description};
  efi::Handle handle_ = nullptr;
};

TEST_F(MemoryProfileTest, BothProfilesAreOfferedWithTheSelectedOnesTextAndAChoiceReachesTheProvider) {
  OpenWith(3, 1);
  EXPECT_EQ(List().optionTokens, (std::vector<efi::StringId>{strings::kDashMemoryProfile1, strings::kDashMemoryProfile2,
                                                             strings::kDashMemoryProfileOff}));
  EXPECT_EQ(List().currentIndex, 1);
  EXPECT_EQ(List().titleToken, strings::kDashMemoryProfile2);
  EXPECT_EQ(Shown(), u"Fast timings");
  // Choosing "Disabled" selects it and says so without asking the provider's text.
  Choose(2);
  EXPECT_EQ(Profiles::selected, 2);
  EXPECT_EQ(Shown(), OwnString(strings::kDashMemoryProfileOff));
  EXPECT_EQ(List().titleToken, strings::kDashMemoryProfileOff);
  Choose(0);
  EXPECT_EQ(Profiles::selected, 0);
  EXPECT_EQ(Shown(), u"Fast timings");
}

// The profile's text stands inside the list's frame, left of its chevron and on the frame's middle
// line, and the description beside it shares that line.
TEST_F(MemoryProfileTest, TheProfileTextStandsInsideItsFrameBesideItsDescription) {
  OpenWith(3, 0xFF);
  auto* list = static_cast<pages::COneOfControl*>(
      pages::PageItemFindById(*Dash().root, dash_node::kMemoryProfileList)->widget.get());
  const toolkit::CView* described = pages::PageItemFindById(*Dash().root, dash_node::kMemoryProfileText)->View();
  ASSERT_NE(list, nullptr);
  ASSERT_NE(described, nullptr);
  const toolkit::CView& box = *list->View();
  const toolkit::CView& text = list->LabelView();
  const toolkit::CView* chevron = text.NextSibling();
  ASSERT_NE(chevron, nullptr);
  const auto middle = [](const toolkit::CView& view) { return view.AbsoluteY() + view.Height() / 2; };
  EXPECT_GE(text.AbsoluteX(), box.AbsoluteX() + 5) << "clear of the frame's left edge";
  EXPECT_GT(chevron->Width(), 0);
  EXPECT_LE(text.AbsoluteX() + text.Width(), chevron->AbsoluteX());
  EXPECT_LE(chevron->AbsoluteX() + chevron->Width(), box.AbsoluteX() + box.Width());
  EXPECT_LE(std::abs(middle(text) - middle(box)), 2);
  EXPECT_LE(std::abs(middle(*described) - middle(text)), 1) << "the description on the text's line";
  EXPECT_GE(described->AbsoluteX(), box.AbsoluteX() + box.Width());
}

TEST_F(MemoryProfileTest, OneProfileWithNothingSelectedShowsDisabledAndAWildSelectionStaysInTheList) {
  OpenWith(1, 0xFF);
  EXPECT_EQ(List().optionTokens,
            (std::vector<efi::StringId>{strings::kDashMemoryProfile1, strings::kDashMemoryProfileOff}));
  EXPECT_EQ(List().currentIndex, 1);
  EXPECT_EQ(Shown(), OwnString(strings::kDashMemoryProfileOff));
  // A selection byte past the offered profiles never indexes past the list.
  Profiles::selection = 9;
  DashboardMemoryProfileRefresh(false);
  EXPECT_LT(List().currentIndex, List().Count());
  // Forced off (loading the defaults) shows "Disabled" whatever the provider says.
  Profiles::selection = 0;
  DashboardMemoryProfileRefresh(true);
  EXPECT_EQ(List().currentIndex, 1);
  EXPECT_EQ(Shown(), OwnString(strings::kDashMemoryProfileOff));
}

// ---- The front page -------------------------------------------------------------------------------

TEST(FrontPageLayout, EachStoredPanelOnceThenTheRestInTemplateOrder) {
  const std::vector<uint16_t> panels = {5, 6, 7, 8, 9};
  struct Case {
    const char* what;
    std::vector<uint8_t> stored;
    std::vector<uint16_t> layout;
  };
  const Case cases[] = {
      {"absent", {}, {5, 6, 7, 8, 9}},
      {"reversed", {9, 0, 8, 0, 7, 0, 6, 0, 5, 0}, {9, 8, 7, 6, 5}},
      {"repeated and out of range", {9, 0, 9, 0, 3, 0, 0xFF, 0xFF, 5, 0}, {9, 5, 6, 7, 8}},
      {"too few, odd size", {7, 0, 6}, {7, 5, 6, 8, 9}},
  };
  for (const Case& c : cases) EXPECT_EQ(FpLayoutFromStored(Bytes(c.stored), panels), c.layout) << c.what;
}

class FrontPageTest : public DashboardTest {
 protected:
  static std::vector<pages::ElementId> PanelElements() {
    std::vector<pages::ElementId> elements;
    const PageItem* area = pages::PageItemFindById(*FrontPage().frontPage, 258);
    for (const auto& panel : area->children) elements.push_back(panel->elementId);
    return elements;
  }
};

// The boot-device menu's "save and exit" shows the front page over the main page it leaves as
// it was.
TEST_F(FrontPageTest, TheBootMenusConfirmationShowsTheFrontPageAndKeepsTheMainPage) {
  Open();
  PageItem* main = pages::Gui().mainPage;
  const pages::ItemDescriptor* focus = pages::Gui().mainFocus;
  ConfirmBoxOnOk(ConfirmKind::BootMenuSaveAndExit);
  EXPECT_EQ(pages::GuiShownPage(), FrontPage().frontPage.get());
  EXPECT_EQ(pages::Gui().mainPage, main);
  EXPECT_EQ(pages::Gui().mainFocus, focus);
}

// A language chosen on the Advanced page reads the texts of the front page and its two pages
// again, though none of them is shown.
TEST_F(FrontPageTest, ALanguageChangeReadsTheFrontPagesTextsAgain) {
  engine::EngineLanguageList() = {{.code = "en-US", .wideCode = u"en-US", .name = u"English"},
                                  {.code = "fr-FR", .wideCode = u"fr-FR", .name = u"Francais"}};
  Open();
  const auto texts = [](PageItem& root) {
    std::vector<std::u16string> all;
    pages::PageItemWalk(root, [&](PageItem& node) {
      if (node.descriptor == nullptr) return;
      if (const auto* text = std::get_if<std::u16string>(&node.descriptor->text)) all.push_back(*text);
    });
    return all;
  };
  std::vector<std::vector<std::u16string>> before;
  for (PageItem* root : {FrontPage().frontPage.get(), FrontPage().bootOrderPopup.get(), FrontPage().bbsMenu.get()}) {
    pages::PageItemRefreshTexts(*root);
    before.push_back(texts(*root));
  }
  LanguageListOpen();
  pages::PageEvent chosen = pages::PageEvent::Of(pages::EventCode::Activate);
  chosen.value = uint64_t{1};
  LanguageListEvent(*LanguageListRoot()->children.front()->descriptor, chosen);
  ASSERT_EQ(engine::CachedPlatformLanguage(), "fr-FR");
  size_t i = 0;
  for (PageItem* root : {FrontPage().frontPage.get(), FrontPage().bootOrderPopup.get(), FrontPage().bbsMenu.get()})
    EXPECT_NE(texts(*root), before[i++]) << "page " << i;
  engine::EngineLanguageList().clear();
}

TEST_F(FrontPageTest, DraggedPanelsAreSavedAndComeBackInTheirNewOrder) {
  machine().Variables().Seed(u"FPLayoutOrder", kFrontPageLayoutGuid, engine::rig::kNvBsRt,
                             {9, 0, 8, 0, 7, 0, 6, 0, 5, 0});
  Open();
  EXPECT_EQ(PanelElements(), (std::vector<pages::ElementId>{49, 48, 47, 46, 45}));

  // The panel area reports its panels' tags after a drop; saving writes exactly five entries.
  PageItem* area = pages::PageItemFindById(*FrontPage().frontPage, 258);
  const std::vector<uint16_t> dropped = {6, 5, 7, 8, 9};
  pages::PageEvent event = pages::PageEvent::Of(pages::EventCode::Activate);
  event.order = dropped;
  pages::PageEventCallback(area->descriptor, event);
  FpLayoutSave();
  const auto stored = machine().Variables().Read(u"FPLayoutOrder", kFrontPageLayoutGuid);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(*stored, (Bytes8{6, 0, 5, 0, 7, 0, 8, 0, 9, 0}));

  // The next run builds the panels in that order, and the count does not grow.
  FrontPageRelease();
  FpBuildFrontPage();
  EXPECT_EQ(PanelElements(), (std::vector<pages::ElementId>{46, 45, 47, 48, 49}));
}

TEST_F(FrontPageTest, LeavingTheTopPageWithoutSavingShowsTheFrontPageWhosePanelsLeadOn) {
  Open();
  const auto leave = [] {
    ConfirmBoxOnOk(pages::ConfirmKind::BackExitWithoutSaving);
    EXPECT_EQ(pages::GuiShownPage(), FrontPage().frontPage.get());
    EXPECT_EQ(pages::Gui().mainPage, FrontPage().frontPage.get());
    EXPECT_FALSE(pages::Gui().quitRequested) << "the front page stands in for leaving";
  };
  const auto activate = [](pages::ElementId element) {
    PageItem* panel =
        pages::PageItemFind(*FrontPage().frontPage, [&](const PageItem& node) { return node.elementId == element; });
    ASSERT_NE(panel, nullptr);
    pages::PageEventCallback(panel->descriptor, pages::PageEvent::Of(pages::EventCode::Activate));
  };
  leave();
  activate(45);  // setup
  EXPECT_EQ(pages::GuiShownPage(), Adv().root.get());
  EXPECT_EQ(pages::Gui().mainPage, Adv().root.get());
  leave();
  activate(46);  // continue
  EXPECT_TRUE(pages::Gui().quitRequested);

  // A form that a driver sent on its own is left to its caller instead.
  pages::Gui().quitRequested = false;
  AdvModeShow(adv_form::kStart);
  engine::EngineFormBrowser().sendFormHandles.push_back(boardForms);
  ConfirmBoxOnOk(pages::ConfirmKind::BackExitWithoutSaving);
  engine::EngineFormBrowser().sendFormHandles.clear();
  EXPECT_TRUE(pages::Gui().quitRequested);
  EXPECT_NE(pages::GuiShownPage(), FrontPage().frontPage.get());
}

TEST_F(FrontPageTest, TheShellPanelGivesTheScreenBackAfterTheShellDrewOverIt) {
  // The shell paints the whole screen one colour and returns.
  testfw::FrameBuffer& screen = machine().Screen();
  machine().Volumes().AddFileSystem(u"ESP").WriteFile(
      u"\\shell.efi", machine().Images().Register("shell", [&](efi::Handle, efi::SystemTable*) {
        efi::BltPixel red{.blue = 0, .green = 0, .red = 0xFF, .reserved = 0};
        efi::GraphicsOutputProtocol* gop = screen.Protocol();
        gop->Blt(gop, &red, efi::BltOperation::VideoFill, 0, 0, 0, 0, gop->mode->info->horizontalResolution,
                 gop->mode->info->verticalResolution, 0);
        return efi::status::kSuccess;
      }));
  Open();
  ConfirmBoxOnOk(pages::ConfirmKind::BackExitWithoutSaving);
  RunPasses();
  const auto shown = [&] {
    std::vector<uint32_t> pixels;
    for (uint32_t y = 0; y < 768; y += 64)
      for (uint32_t x = 0; x < 1024; x += 64) {
        const efi::BltPixel p = screen.Pixel(x, y);
        pixels.push_back(uint32_t(p.red) << 16 | uint32_t(p.green) << 8 | p.blue);
      }
    return pixels;
  };
  const std::vector<uint32_t> frontPage = shown();
  PageItem* shell =
      pages::PageItemFind(*FrontPage().frontPage, [](const PageItem& node) { return node.elementId == 47; });
  ASSERT_NE(shell, nullptr);
  pages::PageEventCallback(shell->descriptor, pages::PageEvent::Of(pages::EventCode::Activate));
  EXPECT_EQ(machine().Images().StartedNames(), (std::vector<std::string>{"shell"}));
  RunPasses();
  EXPECT_EQ(shown(), frontPage);
  EXPECT_EQ(pages::GuiShownPage(), FrontPage().frontPage.get());
}

TEST_F(FrontPageTest, TheBootOrderPagesSaveWritesBootOrderAndTheCachedCopyAlike) {
  for (const uint16_t number : {1, 2, 3}) AddOption(number, false);
  SetCachedOrder({1, 2, 3});
  Open();
  FpShowBootOrderPopup();
  PageItem* list = pages::PageItemFindById(*FrontPage().bootOrderPopup, 65542);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->children.size(), 3u);
  const std::vector<uint16_t> dropped = {3, 1, 2};
  pages::PageEvent event = pages::PageEvent::Of(pages::EventCode::Activate);
  event.order = dropped;
  pages::PageEventCallback(list->descriptor, event);

  ConfirmBoxOnOk(pages::ConfirmKind::BootOrderSaveAndExit);
  EXPECT_EQ(machine().Variables().Read(u"BootOrder", efi::kGlobalVariableGuid), (Bytes8{3, 0, 1, 0, 2, 0}));
  // A later save of the settings writes the cache: it must not put the old order back.
  EXPECT_EQ(CachedOrder(), dropped);
  EXPECT_EQ(pages::GuiShownPage(), FrontPage().frontPage.get());
}

// Escape on the top page asks "exit without saving"; in setup's own run its Ok leads to the front
// page, while a form another driver sent ends and goes back to its caller.
TEST_F(FrontPageTest, EscapeAtTheTopPageLeadsToTheFrontPageInSetupsOwnRunOnly) {
  constexpr char16_t kEnter = u'\r';
  Open();
  Press(efi::scan::kEsc);
  ASSERT_EQ(pages::GuiShownPage(), ConfirmBoxTree());
  Press(0, kEnter);
  EXPECT_EQ(pages::GuiShownPage(), FrontPage().frontPage.get());
  EXPECT_EQ(pages::Gui().mainPage, FrontPage().frontPage.get());
  EXPECT_FALSE(pages::Gui().quitRequested);

  AdvModeShow(adv_form::kStart);
  engine::EngineFormBrowser().sendFormHandles.push_back(boardForms);
  Press(efi::scan::kEsc);
  ASSERT_EQ(pages::GuiShownPage(), ConfirmBoxTree());
  Press(0, kEnter);
  engine::EngineFormBrowser().sendFormHandles.clear();
  EXPECT_TRUE(pages::Gui().quitRequested);
  EXPECT_NE(pages::GuiShownPage(), FrontPage().frontPage.get());
}

// Leaving for the front page takes back a language chosen on the pages (the front page then reads
// its texts in the language of the entry) and lets the change log's texts go; a language kept by
// a save is the one the front page shows next time.
TEST_F(FrontPageTest, LeavingForTheFrontPageTakesBackTheLanguageOfTheEntry) {
  const auto start = [](const char* language) {
    return engine::HiiStringGet(engine::EnginePackage(), strings::kFrontPageStart,
                                engine::AsciiToWideDuplicate(language))
        .value_or(u"");
  };
  ASSERT_NE(start("en-US"), start("fr-FR"));
  const auto chooseFrench = [] {
    const uint8_t french[] = {'f', 'r', '-', 'F', 'R', 0};
    ASSERT_TRUE(
        engine::VarCacheSetValue(engine::Index(engine::SetupVariable::PlatformLanguage), 0, Bytes(french)).ok());
    engine::SetCachedPlatformLanguage("fr-FR");
  };
  const auto shownStart = [] {
    PageItem* text =
        pages::PageItemFind(*FrontPage().frontPage, [](const PageItem& node) { return node.elementId == 44; });
    return TextOf(*text);
  };
  Open();
  chooseFrench();
  pages::FrontLinks().showSaveSummary();
  ASSERT_NE(ChangeLogSummaryTree(), nullptr);
  ConfirmBoxOnOk(pages::ConfirmKind::BackExitWithoutSaving);
  RunPasses();
  EXPECT_EQ(engine::CachedPlatformLanguage(), "en-US");
  EXPECT_EQ(ChangeLogSummaryTree(), nullptr) << "the change log's texts are released";
  EXPECT_EQ(shownStart(), start("en-US"));

  // Setup again, French chosen and saved: the front page follows.
  pages::PageEventCallback(
      pages::PageItemFind(*FrontPage().frontPage, [](const PageItem& node) { return node.elementId == 45; })
          ->descriptor,
      pages::PageEvent::Of(pages::EventCode::Activate));
  chooseFrench();
  ConfirmBoxOnOk(pages::ConfirmKind::SaveValues);
  ConfirmBoxOnOk(pages::ConfirmKind::BackExitWithoutSaving);
  RunPasses();
  EXPECT_EQ(engine::CachedPlatformLanguage(), "fr-FR");
  EXPECT_EQ(shownStart(), start("fr-FR"));
}

// The boot-order page takes only a rearrangement of the order it shows: a short or repeated
// report leaves the pending order as it was, so that the save keeps every option once. A write
// that fails is said.
TEST_F(FrontPageTest, TheBootOrderPageKeepsBootOrderAPermutationAndSaysAFailedWrite) {
  for (const uint16_t number : {1, 2, 3}) AddOption(number, false);
  SetCachedOrder({1, 2, 3});
  Open();
  FpShowBootOrderPopup();
  PageItem* list = pages::PageItemFindById(*FrontPage().bootOrderPopup, 65542);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->widget, nullptr);
  EXPECT_TRUE(list->widget->CanReport()) << "a drop reaches the pending order";
  const auto report = [&](std::vector<uint16_t> order) {
    pages::PageEvent event = pages::PageEvent::Of(pages::EventCode::Activate);
    event.order = order;
    pages::PageEventCallback(list->descriptor, event);
  };
  for (const std::vector<uint16_t>& refused :
       std::vector<std::vector<uint16_t>>{{3}, {3, 3, 1}, {3, 1, 2, 4}, {3, 1, 4}}) {
    report(refused);
    EXPECT_EQ(pages::GuiDialogStores().pendingBootOrder, (std::vector<uint16_t>{1, 2, 3})) << refused.size();
  }
  report({2, 3, 1});
  ConfirmBoxOnOk(pages::ConfirmKind::BootOrderSaveAndExit);
  EXPECT_EQ(machine().Variables().Read(u"BootOrder", efi::kGlobalVariableGuid), (Bytes8{2, 0, 3, 0, 1, 0}));

  FpShowBootOrderPopup();
  list = pages::PageItemFindById(*FrontPage().bootOrderPopup, 65542);
  report({1, 2, 3});
  std::u16string said;
  machine().Schedule(fw::Milliseconds(150), [&] {
    if (PageItem* box = ConfirmBoxTree())
      said = TextOf(
          *pages::PageItemFind(*box, [](const PageItem& node) { return node.elementId == kConfirmTextElement; }));
    machine().PressKey(0, u'\r');
  });
  machine().FailVariableWrite(1);
  ConfirmBoxOnOk(pages::ConfirmKind::BootOrderSaveAndExit);
  EXPECT_EQ(said, u"The boot order could not be saved.");
  EXPECT_EQ(machine().Variables().Read(u"BootOrder", efi::kGlobalVariableGuid), (Bytes8{2, 0, 3, 0, 1, 0}));
  EXPECT_EQ(pages::GuiShownPage(), FrontPage().frontPage.get());
}

// ---- Pinned items ---------------------------------------------------------------------------------

TEST(PinnedRecords, AStoredValueGivesItsWholeRecordsOnly) {
  EXPECT_TRUE(PinnedRecordsParse(Bytes()).empty());
  const std::vector<uint8_t> oneAndABit = {1, 0, 2, 0, 0x13, 0x27, 9};
  EXPECT_EQ(PinnedRecordsParse(Bytes(oneAndABit)), (std::vector<PinnedRecord>{{1, 2, 10003}}));
  const std::vector<uint8_t> two = {1, 0, 0, 0, 0x11, 0x27, 2, 0, 0, 0, 0x12, 0x27};
  EXPECT_EQ(PinnedRecordsParse(Bytes(two)).size(), 2u);
}

class PinnedTest : public DashboardTest {
 protected:
  // The first question of the form with a prompt: a page and its control.
  static std::pair<engine::PageRecord*, engine::ControlRecord*> Question(uint16_t formId, size_t skip = 0) {
    const engine::FormsView& forms = engine::Forms();
    for (uint32_t p = 0; p < forms.PageCount(); ++p) {
      engine::PageRecord* page = forms.Page(p);
      if (page == nullptr || page->formId != formId) continue;
      for (uint32_t i = 0; i < forms.ControlCount(p); ++i) {
        engine::ControlRecord* control = forms.Control(p, i);
        if (control != nullptr && control->promptToken != 0 && control->Type() == engine::EngineControlType::OneOf &&
            skip-- == 0)
          return {page, control};
      }
    }
    return {nullptr, nullptr};
  }
  std::optional<Bytes8> Stored() { return machine().Variables().Read(u"Pinned", kPinnedGuid); }
};

TEST_F(PinnedTest, TheFirstStartPinsTheDefaultsThatExist) {
  Open();
  // Every default names a question of the board's forms; each is pinned once.
  EXPECT_EQ(Pinned().records.size(), 16u);
  const auto [page, control] = Question(board::form::kAdvanced);
  ASSERT_NE(control, nullptr);
  const size_t before = Pinned().records.size();
  (void)PinnedAdd(*page, *control);
  EXPECT_FALSE(PinnedAdd(*page, *control));  // never twice
  EXPECT_LE(Pinned().records.size(), before + 1);
}

// The built-in list is looked for in every page with questions but the main form, the form never
// listed and the boot manager's first form while no start page was asked for; the same form of
// another form set is searched.
TEST_F(PinnedTest, TheDefaultsPassOverTheBootManagersFirstFormUnlessAStartPageWasAsked) {
  constexpr const efi::Guid& kBootManagerFormSet = efi::kBootManagerFormSet;
  Open();
  const auto publish = [&](const efi::Guid& formSet) {
    return machine()
        .Hii()
        .Add(engine::test::FormsRig::PackageList(formSet, engine::test::SampleFormSet(formSet).Package(),
                                                 engine::test::SampleStrings()))
        .value();
  };
  const efi::HiiHandle bootManager = publish(kBootManagerFormSet);
  const efi::HiiHandle other = publish(engine::test::kTuningFormSet);
  pages::GuiApplyHiiChanges();
  const auto firstForm = [](efi::HiiHandle handle, uint16_t formId) -> const engine::PageRecord* {
    const engine::FormsView& forms = engine::Forms();
    for (uint32_t p = 0; p < forms.PageCount(); ++p) {
      const engine::PageRecord* page = forms.Page(p);
      if (page != nullptr && page->hiiHandle == handle && page->formId == formId) return page;
    }
    return nullptr;
  };
  const engine::PageRecord* held = firstForm(bootManager, engine::test::kMainFormId);
  const engine::PageRecord* elsewhere = firstForm(other, engine::test::kMainFormId);
  const engine::PageRecord* tuning = Question(board::form::kTuning).first;
  ASSERT_NE(held, nullptr);
  ASSERT_NE(elsewhere, nullptr);
  ASSERT_NE(tuning, nullptr);
  ASSERT_NE(held->controlCount, 0u);

  engine::EnginePostFlow().setupStartPage = 0;
  EXPECT_FALSE(PinnedDefaultsSearched(*held));
  EXPECT_TRUE(PinnedDefaultsSearched(*elsewhere));
  EXPECT_TRUE(PinnedDefaultsSearched(*tuning));
  for (const uint16_t never : {adv_form::kMain, adv_form::kNeverListed}) {
    engine::PageRecord page = *tuning;
    page.formId = never;
    EXPECT_FALSE(PinnedDefaultsSearched(page)) << never;
  }
  engine::EnginePostFlow().setupStartPage = held->pageIndex;
  EXPECT_TRUE(PinnedDefaultsSearched(*held));
  engine::EnginePostFlow().setupStartPage = 0;
}

TEST_F(PinnedTest, APinnedQuestionIsOnTheFavouritesTabAndKeptByTheSave) {
  Open();
  PinnedDeleteAll();
  const auto [page, control] = Question(board::form::kAdvanced);
  ASSERT_NE(control, nullptr);
  EXPECT_TRUE(PinnedAdd(*page, *control));
  auto favouriteRows = [] {
    for (AdvState::Tab& tab : Adv().tabs)
      if (tab.formId == adv_form::kFavourites)
        AdvTabActivate(*tab.descriptor, pages::PageEvent::Of(pages::EventCode::Activate));
    PageItem* list = AdvFindPageListByFormId(adv_form::kFavourites);
    const PageItem* scroll = list != nullptr ? pages::PageItemFindById(*list, row_node::kScrollList) : nullptr;
    return scroll != nullptr ? scroll->children.size() : size_t{0};
  };
  EXPECT_EQ(favouriteRows(), 1u);
  const auto [page2, control2] = Question(board::form::kAdvanced, 1);
  ASSERT_NE(control2, nullptr);
  EXPECT_TRUE(PinnedAdd(*page2, *control2));
  EXPECT_EQ(favouriteRows(), 2u);

  PinnedSave();
  const auto stored = Stored();
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->size(), 2 * kPinnedRecordSize);
  // The next run reads the same list back.
  const std::vector<PinnedRecord> saved = Pinned().records;
  PinnedRelease();
  PinnedLoad();
  EXPECT_EQ(Pinned().records, saved);
}

TEST_F(PinnedTest, DeleteAllStaysEmptyAtTheNextStartAndTheListHasARoomLimit) {
  Open();
  PinnedDeleteAll();
  PinnedSave();
  const auto cleared = machine().Variables().Read(u"CheckFavDelAll", kPinnedGuid);
  ASSERT_TRUE(cleared.has_value());
  EXPECT_EQ(*cleared, Bytes8{1});
  PinnedRelease();
  PinnedLoad();
  EXPECT_TRUE(Pinned().records.empty());

  // Beyond the room of one run an add is refused rather than written past the list.
  Pinned().capacity = 1;
  const auto [page, control] = Question(board::form::kAdvanced);
  const auto [page2, control2] = Question(board::form::kAdvanced, 1);
  ASSERT_NE(control2, nullptr);
  EXPECT_TRUE(PinnedAdd(*page, *control));
  EXPECT_FALSE(PinnedAdd(*page2, *control2));
  EXPECT_EQ(Pinned().records.size(), 1u);
}

TEST_F(PinnedTest, F3OpensTheEditorWhereEnterPinsAQuestionAndDeleteRemovesIt) {
  Open();
  PinnedDeleteAll();
  Press(efi::scan::kF3);
  ASSERT_NE(PinnedEditorRoot(), nullptr);
  EXPECT_EQ(pages::GuiShownPage(), PinnedEditorRoot());
  // The map of the start form lists its questions; Enter on one pins it, once.
  PageItem* question = pages::PageItemFind(*PinnedEditorRoot(),
                                           [](PageItem& node) { return node.nodeId == pinned_node::kQuestionItem; });
  ASSERT_NE(question, nullptr);
  const pages::PageEvent enter = pages::PageEvent::Of(pages::EventCode::Activate);
  PinnedTreeItemEvent(*question->descriptor, enter);
  PinnedTreeItemEvent(*question->descriptor, enter);
  EXPECT_EQ(Pinned().records.size(), 1u);
  PageItem* list = pages::PageItemFindById(*PinnedEditorRoot(), pinned_node::kPinnedList);
  ASSERT_EQ(list->children.size(), 1u);

  pages::PageEvent remove = pages::PageEvent::Of(pages::EventCode::Activate);
  remove.detail = 0;
  PinnedListItemEvent(*list->children[0]->descriptor, remove);
  EXPECT_TRUE(Pinned().records.empty());
  EXPECT_TRUE(list->children.empty());
}

// The editor's map of a form: the tree list the editor shows for it.
PageItem* MapOf(uint16_t formId) {
  PageItem* area = pages::PageItemFindById(*PinnedEditorRoot(), pinned_node::kTreeArea);
  if (area == nullptr) return nullptr;
  for (auto& list : area->children)
    if (list->descriptor != nullptr && list->descriptor->formId == formId) return list.get();
  return nullptr;
}

TEST_F(PinnedTest, F3ShowsTheStartFormsMapWithItsQuestionsOnScreen) {
  Open();
  Press(efi::scan::kF3);
  PageItem* map = MapOf(adv_form::kStart);
  ASSERT_NE(map, nullptr);
  ASSERT_FALSE(map->children.empty());
  ASSERT_NE(map->View(), nullptr);
  EXPECT_TRUE(map->View()->Visible());
  // Every question the form shows is a row on the screen; a suppressed one is not.
  size_t shown = 0;
  for (const auto& item : map->children) {
    const toolkit::CView* view = item->View();
    ASSERT_NE(view, nullptr);
    const bool suppressed = pages::NodeComputeState(*item) == pages::ItemState::Hidden;
    EXPECT_EQ(view->Visible(), !suppressed);
    if (view->Visible() && view->Height() > 0) ++shown;
  }
  EXPECT_GT(shown, 0u);
}

TEST_F(PinnedTest, FormsThatLinkInACircleAreMappedOnce) {
  Open();
  // The Advanced form's first submenu is bent back to the root form, whose tabs lead to the
  // Advanced form again.
  const engine::FormsView& forms = engine::Forms();
  engine::PageRecord* root = nullptr;
  engine::PageRecord* advanced = nullptr;
  for (uint32_t p = 0; p < forms.PageCount(); ++p) {
    engine::PageRecord* page = forms.Page(p);
    if (page != nullptr && page->formId == board::form::kRoot && root == nullptr) root = page;
    if (page != nullptr && page->formId == board::form::kAdvanced && advanced == nullptr) advanced = page;
  }
  ASSERT_NE(root, nullptr);
  ASSERT_NE(advanced, nullptr);
  engine::ControlRecord* bent = nullptr;
  for (uint32_t i = 0; i < forms.ControlCount(advanced->pageIndex) && bent == nullptr; ++i) {
    engine::ControlRecord* control = forms.Control(advanced->pageIndex, i);
    if (control != nullptr && control->Type() == engine::EngineControlType::Submenu) bent = control;
  }
  ASSERT_NE(bent, nullptr);
  const uint16_t target = bent->refPageIndex;
  bent->refPageIndex = root->pageIndex;

  Press(efi::scan::kF3);
  PinnedShowTree(board::form::kAdvanced);
  PageItem* map = MapOf(board::form::kAdvanced);
  bent->refPageIndex = target;
  ASSERT_NE(map, nullptr);
  // The Advanced form is expanded at the top only: below the root form its submenu is a leaf.
  size_t advancedRows = 0;
  pages::PageItemFind(*map, [&](PageItem& node) {
    const engine::ControlRecord* control =
        node.descriptor != nullptr && node.descriptor->payload ? node.descriptor->payload->control : nullptr;
    if (control != nullptr && control->Type() == engine::EngineControlType::Submenu &&
        control->refPageIndex == advanced->pageIndex) {
      ++advancedRows;
      EXPECT_TRUE(node.children.empty());
    }
    return false;
  });
  EXPECT_EQ(advancedRows, 1u);
}

// The dashboard's fan button shows the fan page's tooltip while the pointer is over it.
TEST_F(DashboardTest, TheFanButtonShowsItsTooltipWhileThePointerIsOverIt) {
  Open();
  Press(efi::scan::kF7);
  ASSERT_NE(Dash().root, nullptr);
  auto* tag = new toolkit::CTextTag(toolkit::CWindowManager::Instance().Root());
  tag->Release();
  toolkit::CWindowManager::Instance().SetTooltip(tag->View());
  PageItem* button = pages::PageItemFindById(*Dash().root, 47188);
  ASSERT_NE(button, nullptr);
  ASSERT_NE(button->View(), nullptr);
  button->View()->Controller()->OnHover({});
  EXPECT_TRUE(tag->View()->Visible());
  EXPECT_EQ(tag->Text(), OwnString(strings::kFanPageTooltip));
  button->View()->Controller()->OnLeave({});
  EXPECT_FALSE(tag->View()->Visible());
}

// A pinned submenu leads off the favourites tab; going back from the page it opens returns to
// the favourites page, whose title heads that page's path.
TEST_F(PinnedTest, EscapeFromAPageOpenedOnTheFavouritesTabReturnsThere) {
  const engine::FormsView& forms = engine::Forms();
  engine::PageRecord* page = nullptr;
  engine::ControlRecord* submenu = nullptr;
  for (uint32_t p = 0; p < forms.PageCount() && submenu == nullptr; ++p) {
    engine::PageRecord* candidate = forms.Page(p);
    if (candidate == nullptr || candidate->formId != board::form::kAdvanced) continue;
    for (uint32_t i = 0; i < forms.ControlCount(p); ++i) {
      engine::ControlRecord* control = forms.Control(p, i);
      if (control != nullptr && control->Type() == engine::EngineControlType::Submenu &&
          control->refPageIndex != engine::kNotARefPage) {
        page = candidate;
        submenu = control;
        break;
      }
    }
  }
  ASSERT_NE(submenu, nullptr);
  const uint16_t opened = submenu->refPageIndex;
  ASSERT_GT(forms.Page(opened)->parentIndex, 1) << "a page with a parent page to go back to";
  Open();
  PinnedDeleteAll();
  ASSERT_TRUE(PinnedAdd(*page, *submenu));
  const auto favourites = std::find_if(Adv().tabs.begin(), Adv().tabs.end(),
                                       [](const AdvState::Tab& tab) { return tab.formId == adv_form::kFavourites; });
  ASSERT_NE(favourites, Adv().tabs.end());
  AdvTabActivate(*favourites->descriptor, pages::PageEvent::Of(pages::EventCode::Activate));
  ASSERT_EQ(Adv().currentFormId, adv_form::kFavourites);
  ASSERT_TRUE(AdvFocusQuestion(*submenu));
  Press(0, u'\r');
  ASSERT_EQ(engine::EngineCurrentPageIndex(), opened);
  const std::u16string fullPath = pages::PagePathText(opened, {}).value_or(u"");
  const std::u16string title = fullPath.substr(fullPath.rfind(u'\\') + 1);
  EXPECT_EQ(pages::PagePathText(opened), *pages::PagePathText(favourites->pageIndex, {}) + u"\\" + title);
  Press(efi::scan::kEsc);
  EXPECT_EQ(Adv().currentFormId, adv_form::kFavourites);
  EXPECT_EQ(engine::EngineCurrentPageIndex(), favourites->pageIndex);
  Press(efi::scan::kEsc);
  EXPECT_NE(pages::GuiShownPage(), Adv().root.get()) << "at the favourites page Escape asks to leave";
}

TEST_F(PinnedTest, TheSaveSummarysOkWritesThePinnedList) {
  Open();
  PinnedDeleteAll();
  const auto [page, control] = Question(board::form::kAdvanced);
  ASSERT_NE(control, nullptr);
  ASSERT_TRUE(PinnedAdd(*page, *control));
  pages::ItemDescriptor ok;
  ChangeLogSaveAndExit(ok, pages::PageEvent::Of(pages::EventCode::Activate));
  const auto stored = Stored();
  ASSERT_TRUE(stored.has_value()) << "F10's save keeps the favourites";
  EXPECT_EQ(PinnedRecordsParse(Bytes(*stored)), Pinned().records);
}

TEST_F(PinnedTest, TheExpandToolOpensAndClosesEveryNodeOfTheShownMap) {
  Open();
  Press(efi::scan::kF3);
  PinnedShowTree(board::form::kAdvanced);
  RunPasses();
  PageItem* map = MapOf(board::form::kAdvanced);
  ASSERT_NE(map, nullptr);
  // The map's nested questions that the form shows: hidden until their submenu opens.
  std::vector<PageItem*> nested;
  pages::PageItemWalk(*map, [&](PageItem& node) {
    if (node.nodeKind == pages::NodeKind::TreeNode && node.parent != map && node.View() != nullptr &&
        pages::NodeComputeState(node) != pages::ItemState::Hidden)
      nested.push_back(&node);
  });
  ASSERT_FALSE(nested.empty());
  const auto shown = [&] {
    return std::count_if(nested.begin(), nested.end(), [](PageItem* node) { return node->View()->Visible(); });
  };
  EXPECT_EQ(shown(), 0);
  PageItem* tool = pages::PageItemFindById(*PinnedEditorRoot(), pinned_node::kExpandButton);
  PageItem* text = pages::PageItemFindById(*PinnedEditorRoot(), pinned_node::kExpandText);
  ASSERT_NE(tool, nullptr);
  ASSERT_NE(text, nullptr);
  // The tool's control shows the pictures of the way it now offers, in each of its looks.
  const auto picture = [&] {
    EXPECT_NE(tool->widget, nullptr);
    if (tool->widget == nullptr) return uint16_t{0};
    const uint16_t normal = tool->widget->Picture(pages::Look::Normal).id;
    EXPECT_EQ(tool->widget->Picture(pages::Look::Hover).id, normal + 1);
    EXPECT_EQ(tool->widget->Picture(pages::Look::Focused).id, normal + 2);
    EXPECT_EQ(tool->widget->Picture(pages::Look::HoverFocused).id, normal + 2);
    return normal;
  };
  const pages::PageEvent activate = pages::PageEvent::Of(pages::EventCode::Activate);

  pages::PageEventCallback(tool->descriptor, activate);
  EXPECT_EQ(shown(), std::ptrdiff_t(nested.size()));
  EXPECT_EQ(text->descriptor->payload->token, strings::kPinnedCollapseAll);
  EXPECT_EQ(picture(), pictures::kPinnedCollapse);

  pages::PageEventCallback(tool->descriptor, activate);
  EXPECT_EQ(shown(), 0);
  EXPECT_EQ(text->descriptor->payload->token, strings::kPinnedExpandAll);
  EXPECT_EQ(picture(), pictures::kPinnedExpand);
}

TEST_F(PinnedTest, F4OnAPinnedItemFocusesItsQuestionOnItsPage) {
  Open();
  PinnedDeleteAll();
  // The form's last choice: not the row a page focuses by itself.
  std::pair<engine::PageRecord*, engine::ControlRecord*> last{nullptr, nullptr};
  for (size_t skip = 0; Question(board::form::kAdvanced, skip).second != nullptr; ++skip)
    last = Question(board::form::kAdvanced, skip);
  const auto [page, control] = last;
  ASSERT_NE(control, nullptr);
  ASSERT_TRUE(PinnedAdd(*page, *control));
  Press(efi::scan::kF3);
  PageItem* list = pages::PageItemFindById(*PinnedEditorRoot(), pinned_node::kPinnedList);
  ASSERT_EQ(list->children.size(), 1u);

  pages::PageEvent openPage = pages::PageEvent::Of(pages::EventCode::Activate);
  openPage.detail = 3;
  PinnedListItemEvent(*list->children[0]->descriptor, openPage);
  EXPECT_EQ(pages::GuiShownPage(), Adv().root.get());
  ASSERT_NE(Adv().currentList, nullptr);
  EXPECT_EQ(Adv().currentList->descriptor->pageIndex, page->pageIndex);
  const toolkit::CView* focused = pages::CControlBase::BroadcastFocusedView();
  ASSERT_NE(focused, nullptr);
  const auto* question = control;  // clang-tidy cannot capture a structured binding in a lambda
  const PageItem* row = pages::PageItemFind(*Adv().currentList, [&](const PageItem& node) {
    return node.descriptor != nullptr && node.descriptor->EngineControl() == question && node.View() != nullptr;
  });
  ASSERT_NE(row, nullptr);
  bool inside = false;
  for (const toolkit::CView* up = focused; up != nullptr && !inside; up = up->Parent()) inside = up == row->View();
  EXPECT_TRUE(inside) << "the focus is on the pinned question's row";
}

TEST_F(PinnedTest, DeleteOnAPinnedItemHandsTheFocusOnToTheNextItemOrElseThePrevious) {
  Open();
  PinnedDeleteAll();
  for (const auto& [form, skip] :
       {std::pair{board::form::kAdvanced, 0}, {board::form::kAdvanced, 1}, {board::form::kTuning, 0}}) {
    const auto [page, control] = Question(form, size_t(skip));
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(PinnedAdd(*page, *control));
  }
  Press(efi::scan::kF3);
  PageItem* list = pages::PageItemFindById(*PinnedEditorRoot(), pinned_node::kPinnedList);
  ASSERT_EQ(list->children.size(), 3u);
  pages::PageEvent remove = pages::PageEvent::Of(pages::EventCode::Activate);
  remove.detail = 0;
  const toolkit::CView* third = list->children[2]->View();
  PinnedListItemEvent(*list->children[1]->descriptor, remove);
  EXPECT_EQ(pages::CControlBase::BroadcastFocusedView(), third);
  PinnedListItemEvent(*list->children[1]->descriptor, remove);  // now the last
  EXPECT_EQ(pages::CControlBase::BroadcastFocusedView(), list->children[0]->View());
  EXPECT_EQ(Pinned().records.size(), 1u);
}

TEST_F(PinnedTest, TheScrollToolsPageTheShownMapFromItsFocusedQuestion) {
  Open();
  Press(efi::scan::kF3);
  PageItem* map = MapOf(adv_form::kStart);
  ASSERT_NE(map, nullptr);
  ASSERT_GT(map->children.size(), 2u);
  const toolkit::CView* first = map->children.front()->View();
  EXPECT_EQ(pages::CControlBase::BroadcastFocusedView(), first);
  // A map taller than its area: the area is made two rows high.
  map->View()->SetHeight(2 * pages::CTreeNodeContainer::kHeaderHeight);
  RunPasses();
  const pages::PageEvent activate = pages::PageEvent::Of(pages::EventCode::Activate);
  PageItem* down = pages::PageItemFindById(*PinnedEditorRoot(), pinned_node::kScrollDownButton);
  PageItem* up = pages::PageItemFindById(*PinnedEditorRoot(), pinned_node::kScrollUpButton);
  ASSERT_NE(down, nullptr);
  ASSERT_NE(up, nullptr);
  pages::PageEventCallback(down->descriptor, activate);
  RunPasses();
  const toolkit::CView* paged = pages::CControlBase::BroadcastFocusedView();
  EXPECT_NE(paged, first) << "Page Down moved on from the first question";
  pages::PageEventCallback(up->descriptor, activate);
  RunPasses();
  EXPECT_EQ(pages::CControlBase::BroadcastFocusedView(), first);
}

}  // namespace
}  // namespace vorn::features::test
