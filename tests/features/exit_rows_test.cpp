// The Exit, Tools and Boot tabs through their rows, as a user reaches them: the row focused on its
// tab, Enter, the confirmation of the row's own kind, Ok, and what Ok did to the stored and the
// working settings; the Flash Utility row opens the utility; a Boot Override row boots the option
// it names, and none boots while a change waits for its reset.
#include <gtest/gtest.h>

#include "board/forms/board_forms.h"
#include "board/forms/board_strings.h"
#include "core/boot/boot_options.h"
#include "core/post/post_services.h"
#include "core/variables/setup_variable.h"
#include "core/variables/var_cache.h"
#include "features/dialogs/confirm_box.h"
#include "features/usb/flash_page.h"
#include "forms/logic/form_logic.h"
#include "platform/services/load_option.h"
#include "tests/features/advanced_fixture.h"
#include "tests/firmware/collation.h"
#include "tests/firmware/device_paths.h"
#include "tests/firmware/images.h"
#include "tests/firmware/volume_set.h"

namespace vorn::features::test {
namespace {

using pages::ConfirmKind;
using pages::PageItem;
namespace form = board::form;
namespace text = board::text;

constexpr uint32_t kSetup = engine::Index(engine::SetupVariable::Setup);
constexpr uint16_t kRatio = board::setup_offset::kCpuRatio;
constexpr uint8_t kAuto = 0, kRaised = 3;

class ExitRowsTest : public AdvancedTest {
 protected:
  ExitRowsTest() : AdvancedTest(Seeds::Board) {}
  ~ExitRowsTest() override { JxFlashRelease(); }

  // The row of the shown tab whose prompt reads the board's string.
  PageItem* Row(efi::StringId prompt) { return RowReading(engine::HiiStringGet(boardForms, prompt).value_or(u"?")); }
  PageItem* RowReading(std::u16string_view wanted) {
    PageItem* list = pages::PageItemFindVisibleList(*Adv().currentList);
    if (list == nullptr) return nullptr;
    for (const auto& row : list->children) {
      const engine::ControlRecord* control = row->descriptor != nullptr ? row->descriptor->EngineControl() : nullptr;
      if (control != nullptr && engine::HiiStringGet(control->hiiHandle, control->promptToken) == wanted)
        return row.get();
    }
    return nullptr;
  }
  // The prompts of the shown tab's rows, to say what a search did not find.
  std::string Prompts() {
    std::string prompts;
    PageItem* list = pages::PageItemFindVisibleList(*Adv().currentList);
    if (list == nullptr) return prompts;
    for (const auto& row : list->children) {
      const engine::ControlRecord* control = row->descriptor != nullptr ? row->descriptor->EngineControl() : nullptr;
      if (control == nullptr) continue;
      const std::u16string text = engine::HiiStringGet(control->hiiHandle, control->promptToken).value_or(u"?");
      prompts += std::string(text.begin(), text.end()) + "; ";
    }
    return prompts;
  }
  // Focuses the row as the arrows would and presses Enter on it.
  void Enter(efi::StringId prompt) {
    PageItem* row = Row(prompt);
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->View(), nullptr);
    app().BroadcastSetFocus(row->View()->FindFocusableForward(row->View()));
    Press(0, u'\r');
  }
  uint8_t Working() { return engine::EngineVariables().working.At(kSetup)->View()[kRatio]; }
  std::optional<uint8_t> Stored() {
    auto stored = machine().Variables().Read(u"Setup", board::kSetupVariableGuid);
    if (!stored || stored->size() <= kRatio) return std::nullopt;
    return (*stored)[kRatio];
  }
  std::optional<uint16_t> StoredU16(uint16_t at) {
    auto stored = machine().Variables().Read(u"Setup", board::kSetupVariableGuid);
    if (!stored || stored->size() <= size_t(at) + 1) return std::nullopt;
    return uint16_t((*stored)[at] | (*stored)[at + 1] << 8);
  }
  // The text the confirm box shows.
  static std::u16string ConfirmText(PageItem& box) {
    std::u16string text;
    pages::PageItemWalk(box, [&](PageItem& node) {
      if (node.elementId != kConfirmTextElement || node.descriptor == nullptr) return;
      if (const auto* read = std::get_if<std::u16string>(&node.descriptor->text); read != nullptr && !read->empty())
        text = *read;
      else if (node.descriptor->payload != nullptr)  // not drawn yet: the string it shows
        text = engine::HiiStringGet(engine::EnginePackage(), node.descriptor->payload->token).value_or(u"");
    });
    return text;
  }
  void Raise() { ASSERT_TRUE(engine::VarCacheSetValue(kSetup, kRatio, Bytes8{kRaised}).ok()); }
  bool Quit() const { return pages::Gui().quitRequested; }
};

TEST_F(ExitRowsTest, EachExitRowConfirmsItsOwnKindAndOkDoesIt) {
  struct Case {
    efi::StringId prompt;
    ConfirmKind kind;
    bool quits;
    std::optional<uint8_t> working, stored;  // the ratio afterwards, raised before the row
  };
  const Case cases[] = {
      {text::kSaveChanges, ConfirmKind::SaveValues, false, kRaised, kRaised},
      {text::kDiscardChanges, ConfirmKind::LoadPrevious, false, kAuto, kAuto},
      {text::kLoadDefaults, ConfirmKind::LoadDefaults, false, kAuto, kAuto},
      {text::kSaveUserDefaults, ConfirmKind::SaveUserDefaults, false, kRaised, kAuto},
      {text::kDiscardAndExit, ConfirmKind::ExitWithoutSaving, true, kAuto, kAuto},
      {text::kSaveAndExit, ConfirmKind::SaveAndExit, true, kRaised, kRaised},
  };
  for (const Case& c : cases) {
    AdvancedScreensRelease();
    pages::Gui().quitRequested = false;
    machine().Variables().Seed(u"Setup", board::kSetupVariableGuid, engine::rig::kNvBsRt,
                               Bytes8(board::kSetupVariableSize, kAuto));
    ASSERT_TRUE(engine::VarCacheLoad().ok());
    Open(form::kExit);
    ASSERT_EQ(Adv().currentFormId, form::kExit);
    Raise();
    const std::u16string what(engine::HiiStringGet(boardForms, c.prompt).value_or(u"?"));
    const std::string name(what.begin(), what.end());

    Enter(c.prompt);
    ASSERT_EQ(pages::GuiShownPage(), ConfirmBoxTree()) << name << ": Enter asks first";
    EXPECT_EQ(ConfirmBoxKind(), c.kind) << name;
    Press(0, u'\r');  // Ok
    EXPECT_EQ(Quit(), c.quits) << name;
    EXPECT_EQ(Working(), c.working) << name;
    EXPECT_EQ(Stored(), c.stored) << name;
  }
}

// The forms' own checks, as the driver installs them, and their messages through the driver's
// POST services, whose box the front end's run draws: a DRAM voltage above the tuning form's
// no-submit limit, typed into its row, is kept in the working settings, but Save Changes stores
// nothing and says why.
TEST_F(ExitRowsTest, ASaveTheFormsRefuseWritesNothingAndSaysWhy) {
  engine::FormLogicInstall();
  ASSERT_TRUE(engine::PostServicesInstall().ok());
  engine::EnginePostServices().table.PostShowMessageBox = pages::FrontLinks().postMessageBox;
  const uint16_t at = board::setup_offset::kDramVoltage;
  const auto millivolts = [&](Bytes bytes) { return uint16_t(bytes[at] | bytes[at + 1] << 8); };
  const std::optional<uint16_t> storedBefore = StoredU16(at);
  Open(form::kTuning);
  Enter(text::kDramVoltage);  // the value's box takes the keys
  for (char16_t digit : std::u16string_view(u"1700")) Press(0, digit);
  Press(0, u'\r');
  ASSERT_EQ(millivolts(engine::EngineVariables().working.At(kSetup)->View()), 1700) << "the row took the value";

  Open(form::kExit);
  Enter(text::kSaveChanges);
  ASSERT_EQ(ConfirmBoxKind(), ConfirmKind::SaveValues);
  // The box that comes after the question is read and answered while the pass that Ok started runs.
  std::vector<std::u16string> said;
  machine().Schedule(fw::Milliseconds(30), [&] {
    PageItem* box = ConfirmBoxTree();
    if (box == nullptr || pages::GuiShownPage() != box || !pages::Gui().dialogActive) return;
    said.push_back(ConfirmText(*box));
    machine().PressKey(0, u'\r');
  });
  Press(0, u'\r');  // Ok
  EXPECT_EQ(said, std::vector<std::u16string>{engine::HiiStringGet(boardForms, text::kVoltageTooHigh).value_or(u"?")});
  EXPECT_EQ(StoredU16(at), storedBefore) << "nothing was stored";
  EXPECT_FALSE(engine::EngineVariables().changesSavedFlag);
  EXPECT_FALSE(Quit());
  engine::PostServicesReset();
  engine::FormLogicRelease();
}

TEST_F(ExitRowsTest, RestoreUserDefaultsTakesBackWhatSaveUserDefaultsKept) {
  Open(form::kExit);
  Raise();
  Enter(text::kSaveUserDefaults);
  ASSERT_EQ(ConfirmBoxKind(), ConfirmKind::SaveUserDefaults);
  Press(0, u'\r');
  ASSERT_TRUE(engine::VarCacheSetValue(kSetup, kRatio, Bytes8{kAuto}).ok());

  Enter(text::kRestoreUserDefaults);
  ASSERT_EQ(pages::GuiShownPage(), ConfirmBoxTree());
  EXPECT_EQ(ConfirmBoxKind(), ConfirmKind::RestoreUserDefaults);
  Press(0, u'\r');
  EXPECT_EQ(Working(), kRaised) << "the saved defaults are back in the working settings";
  EXPECT_FALSE(Quit());
}

TEST_F(ExitRowsTest, TheFlashUtilityRowOpensTheUtility) {
  pages::FrontLinks().jxFlashRun = [] { (void)JxFlashRun(); };  // the special action's link, as the driver fills it
  Open(form::kTools);
  ASSERT_EQ(Adv().currentFormId, form::kTools);
  Enter(text::kFlashUtility);
  RunPasses();
  ASSERT_NE(JxFlashPageTree(), nullptr);
  // Where the board allows the internet update, the utility first asks for the method.
  const PageItem* shown = pages::GuiShownPage();
  EXPECT_TRUE(shown == JxFlashPageTree() || (shown != nullptr && shown == UpdateMethodTree()));
}

// Two disks, each with a loader, and an option for each: "Alpha" first in the order, "Beta" second.
class BootOverrideTest : public ExitRowsTest {
 protected:
  BootOverrideTest() {
    Disk(1, u"ALPHA", "alpha", 0x0001, u"Alpha");
    Disk(2, u"BETA", "beta", 0x0002, u"Beta");
    machine().Variables().Seed(u"BootOrder", efi::kGlobalVariableGuid, engine::rig::kNvBsRt, {1, 0, 2, 0});
    // As POST reads them before setup: the options, the order rebuilt and counted, the cache after.
    EXPECT_TRUE(engine::BootOptionsLoad().ok());
    engine::BootOrderRebuild();
    EXPECT_TRUE(engine::VarCacheLoad().ok());
  }

  void Disk(uint8_t slot, const std::u16string& label, const std::string& image, uint16_t number,
            const std::u16string& description) {
    const testfw::DevicePathBytes disk = testfw::Path({testfw::PciNode(slot, 0)});
    machine()
        .Volumes()
        .AddFileSystem(label, disk)
        .WriteFile(u"\\EFI\\boot.efi", machine().Images().Register(image, [](efi::Handle, efi::SystemTable*) {
          return efi::status::kSuccess;
        }));
    const testfw::DevicePathBytes path =
        testfw::Path({testfw::PciNode(slot, 0), testfw::FilePathNode(u"\\EFI\\boot.efi")});
    machine().Variables().Seed(
        fw::LoadOptionName(u"Boot", number), efi::kGlobalVariableGuid, engine::rig::kNvBsRt,
        fw::SerializeLoadOption(fw::load_option_attribute::kActive, description, Bytes(path.data(), path.size())));
  }
  // The Boot Override row whose prompt names the option (the priority rows name it in their value).
  PageItem* OverrideRow(std::u16string_view name) { return RowReading(name); }
  void EnterOn(PageItem& row) {
    ASSERT_NE(row.View(), nullptr);
    app().BroadcastSetFocus(row.View()->FindFocusableForward(row.View()));
    Press(0, u'\r');
  }

  testfw::UnicodeCollation collation{machine()};
};

TEST_F(BootOverrideTest, TheSecondOptionsRowBootsItAndNoneBootsWhileAChangeWaitsForItsReset) {
  Open(form::kBoot);
  ASSERT_EQ(Adv().currentFormId, form::kBoot);
  PageItem* alpha = OverrideRow(u"Alpha");
  PageItem* beta = OverrideRow(u"Beta");
  ASSERT_NE(alpha, nullptr) << "a row for each option: " << Prompts();
  ASSERT_NE(beta, nullptr);
  EnterOn(*beta);
  EXPECT_EQ(machine().Images().StartedNames(), std::vector<std::string>{"beta"}) << "the row's own option boots";

  // The defaults loaded through the Exit tab wait for a save and a reset: booting now is refused
  // and the user is asked to save and reset instead.
  Open(form::kExit);
  Enter(text::kLoadDefaults);
  ASSERT_EQ(ConfirmBoxKind(), ConfirmKind::LoadDefaults);
  Press(0, u'\r');
  ASSERT_TRUE(engine::EngineVariables().setupChangedFlag);
  Open(form::kBoot);
  beta = OverrideRow(u"Beta");
  ASSERT_NE(beta, nullptr) << "the defaults keep the machine's options: " << Prompts();
  EnterOn(*beta);
  EXPECT_EQ(pages::GuiShownPage(), ConfirmBoxTree()) << "asked to save and reset first";
  EXPECT_EQ(ConfirmBoxKind(), ConfirmKind::SaveAndReset);
  EXPECT_EQ(machine().Images().StartedNames(), std::vector<std::string>{"beta"}) << "nothing more booted";
}

}  // namespace
}  // namespace vorn::features::test
