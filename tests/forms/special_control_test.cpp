// Special controls on text pages: choosing one carries out the action its setup-data record names
// (boot an entry, run a keyed action, show a legacy group, refresh a drive's security status) or
// boots the first of its file paths that starts, and failing that says so.
#include <gtest/gtest.h>

#include "board/key_code_input.h"
#include "core/boot/boot_options.h"
#include "core/links/form_engine.h"
#include "core/passwords/drive_security.h"
#include "core/screen/screen_buffer.h"
#include "core/variables/setup_variable.h"
#include "core/variables/var_cache.h"
#include "forms/text/browser_links.h"
#include "forms/text/screen_layout.h"
#include "forms/text/special_control.h"
#include "forms/text/text_application.h"
#include "forms/text/text_control_common.h"
#include "tests/firmware/collation.h"
#include "tests/firmware/console_devices.h"
#include "tests/firmware/device_paths.h"
#include "tests/firmware/images.h"
#include "tests/firmware/storage_devices.h"
#include "tests/firmware/volume_set.h"
#include "tests/forms/logic_fixture.h"

namespace vorn::engine::ui {
namespace {

using engine::test::IfrBuilder;
using engine::test::Q;
using engine::test::Width;
namespace build = engine::test::build;

// The stores of the hidden questions; each is the key of one special record of the test setup data.
constexpr efi::Guid Key(uint8_t last) {
  // Runs special controls through SpecialControlExecute, or through the browser loop for the keyed
  // action, against simulated firmware. Each row of kSpecials becomes a hidden question in a store
  // of its own and a REF whose suppress condition compares that question with the row's argument;
  // the store's GUID selects the setup-data record and the argument selects the item. A test
  // prepares boot entries, drives or volumes, fetches the control with ControlOf and executes it.
  // It then checks which images started, what was cached or what the screen showed. The engine's
  // tables and hooks are global, so they have to be put back after each test.
  return {0x5A4E0C11, 0x7D2B, 0x4E8C, {0x9A, 0x61, 0x3C, 0x2F, 0x1B, 0x0E, 0x9D, last}};
}
// The argument is the value that the condition compares with the hidden question. It is a
// zero-based index for boot entries, legacy groups and drives, and an action id for the keyed
// action.
struct Special {
  efi::Guid key;
  efi::VarStoreId store;
  efi::QuestionId hidden;
  efi::QuestionId control;
  uint16_t argument;
};
constexpr Special kBootEntry{Key(0x01), 11, 0x31, 0x41, 1};
constexpr Special kKeyedAction{Key(0x02), 12, 0x32, 0x42, 5};
constexpr Special kLegacyGroup{Key(0x07), 13, 0x33, 0x43, 1};
constexpr Special kDrivePassword{Key(0x08), 14, 0x34, 0x44, 1};
constexpr Special kFilePaths{Key(0x04), 15, 0x35, 0x45, 9};
// SpecialForms builds everything from this table, so a new row needs a store id and question ids
// that no other row uses.
constexpr Special kSpecials[] = {kBootEntry, kKeyedAction, kLegacyGroup, kDrivePassword, kFilePaths};

constexpr efi::FormId kForm = 1;
constexpr efi::FormId kTarget = 2;
constexpr const efi::Guid& kDriveSecurityGuid = vorn::engine::kStatusRecordGuid;
constexpr uint32_t kDriveSecurity = Index(SetupVariable::DriveSecurity);
constexpr uint32_t kLegacyGroupCount = Index(SetupVariable::LegacyGroupDeviceCount);

void SpecialForms(IfrBuilder& ifr) {
  for (const Special& s : kSpecials)
    ifr.VarStoreEfi({.id = s.store, .guid = s.key, .name = "Hidden", .size = 2, .attributes = 7});
  ifr.Form({.id = kForm, .title = 1}, [&] {
    for (const Special& s : kSpecials) {
      ifr.Numeric(Q(s.hidden, 0, 0, s.store), {.width = Width::U8, .max = 255, .step = 1});
      // For the boot entry this gives EqIdVal(0x31, 1), which ties the control both to its key's
      // store and to argument 1. The control is a REF because ControlOf searches for submenu
      // controls.
      ifr.SuppressIf(build::EqIdVal(s.hidden, s.argument), [&] { ifr.Ref({.prompt = 2, .id = s.control}, kTarget); });
    }
  });
  // The form all the REFs lead to; it needs no content, because the tests check the action and not
  // the page.
  ifr.Form({.id = kTarget, .title = 1}, [] {});
}

// Global because the hook is a plain function that has no fixture to write into. SetUp empties it
// for each test.
std::vector<uint8_t> keyedActions;
void RecordKeyedAction(uint8_t id) { keyedActions.push_back(id); }

class SpecialControls : public ::testing::Test {
 protected:
  void SetUp() override {
    // The screen size is set before the buffer is allocated and the layout chosen for the same 80
    // columns.
    EngineScreen().columns = 80;
    EngineScreen().rows = 24;
    ASSERT_TRUE(ScreenBufferAllocate());
    ScreenLayoutSelect(80);
    keys = board::KeyCodeInput::Install().value();
    AddEngineStrings();
    rig.PublishForms(SpecialForms);
    rig.Parse();
    // The application is created after parsing because it works on the parsed pages, and it is
    // registered as the current instance before it initializes.
    app = UiCreate<UiApplication>().value();
    UiApplicationInstance() = app.get();
    ASSERT_TRUE(app->Initialize());
    keyedActions.clear();
    EngineTextBrowserLinks().keyedAction = RecordKeyedAction;
  }
  void TearDown() override {
    EngineTextBrowserLinks().keyedAction = nullptr;
    // The application goes first, while the key input and the screen buffer it was set up with
    // still exist.
    app.reset();
    UiApplicationInstance() = nullptr;
    // The boot table outlives the fixture, so entries added by one test would otherwise be seen by
    // the next.
    EngineBootOptions() = BootOptionTables{};
    DriveSecurityRelease();
    keys.reset();
    ScreenBufferRelease();
  }

  void AddEngineStrings() {
    // The engine's own strings are a package list apart from the form set's, and the engine finds
    // them through the handle registered below.
    auto engine = rig.machine.Hii().Add(testfw::PackageListBuilder(engine::test::ListGuid(0xEE))
                                            .Strings({{"en-US",
                                                       {{strings::kDisabled, u"Disabled"},
                                                        {strings::kEnabled, u"Enabled"},
                                                        {strings::kButtonOk, u"Ok"},
                                                        {strings::kEmptyText, u" "},
                                                        {strings::kWarningTitle, u"WARNING"},
                                                        {strings::kShellSecureBootWarning, u"Not started"}}}})
                                            .Build());
    ASSERT_TRUE(engine.ok());
    SetEngineHiiHandle(*engine);
  }

  // Makes the form's page current before searching for the control. A test that wants just the
  // page may ignore the result.
  UiControl& ControlOf(const Special& special) {
    for (uint32_t i = 0; i < Forms().PageCount(); ++i)
      if (const PageRecord* page = Forms().Page(i); page->hiiHandle == rig.handle && page->formId == kForm)
        app->SetCurrentPage(i);
    UiControl* control = PageControlFind(EngineControlType::Submenu, rig.handle, special.control);
    EXPECT_NE(control, nullptr);
    return *control;
  }
  // A partition of disk `port` with the file `path` an image that records its start as `name`.
  void Volume(uint8_t port, const std::u16string& path, const std::string& name) {
    // The port goes into the GUID twice, so partitions on different ports can be told apart.
    const efi::Guid partition{0x6A3B0000u + port, 0x11EE, 0x4C21, {0x9E, 0x01, 0, 0, 0, 0, 0, port}};
    auto& fs = rig.machine.Volumes().AddPartition(u"DISK", DiskPath(port), 1, partition);
    volumes.push_back(&fs);
    // The file's content is an image registered under the name, which is what lets Started report
    // it later.
    fs.WriteFile(path, rig.machine.Images().Register(
                           name, [](efi::Handle, efi::SystemTable*) { return efi::status::kSuccess; }));
    partitions.push_back(Join(DiskPath(port), testfw::HardDriveNode(1, partition)));
  }
  static testfw::DevicePathBytes DiskPath(uint16_t port) {
    return testfw::Path({testfw::PciNode(0x1F, 2), testfw::SataNode(port)});
  }
  static testfw::DevicePathBytes Join(const testfw::DevicePathBytes& path, const testfw::DevicePathBytes& node) {
    // A device path closes with a 4-byte end node. It is cut off here so that the new node
    // continues the path, and a fresh end node is added after it.
    testfw::DevicePathBytes joined(path.begin(), path.end() - 4);
    joined.insert(joined.end(), node.begin(), node.end());
    const auto end = testfw::EndNode();
    joined.insert(joined.end(), end.begin(), end.end());
    return joined;
  }
  // Lists every start since the test began, in order. An unchanged size after a second call
  // therefore means that nothing more was started.
  std::vector<std::string> Started() {
    std::vector<std::string> names;
    for (const auto& start : rig.machine.Images().Starts()) names.push_back(start.name);
    return names;
  }

  // Declared first and so destroyed last, since the collation below is built on its machine.
  engine::test::LogicRig rig;
  testfw::UnicodeCollation collation{rig.machine};
  std::unique_ptr<board::KeyCodeInput> keys;
  UiPtr<UiApplication> app;
  std::vector<testfw::DevicePathBytes> partitions;
  std::vector<testfw::FileSystemVolume*> volumes;
};

TEST_F(SpecialControls, ABootEntryBootsTheEntryItNamesUnlessDefaultsWaitToBeSaved) {
  Volume(0, u"\\a.efi", "alpha");
  Volume(1, u"\\b.efi", "beta");
  auto& table = EngineBootOptions().boot;
  // Entry numbers run one ahead of the table's indexes. Argument 1 must therefore start Beta,
  // number 2 at index 1; a lookup by number would start Alpha.
  table.push_back({.number = 1,
                   .attributes = 1,
                   .description = u"Alpha",
                   .devicePath = Join(partitions[0], testfw::FilePathNode(u"\\a.efi"))});
  table.push_back({.number = 2,
                   .attributes = 1,
                   .description = u"Beta",
                   .devicePath = Join(partitions[1], testfw::FilePathNode(u"\\b.efi"))});

  EXPECT_TRUE(SpecialControlExecute(ControlOf(kBootEntry)));
  EXPECT_EQ(Started(), std::vector<std::string>{"beta"});  // entry 1
  EXPECT_TRUE(app->Booting());

  // With defaults loaded a reset is due: the control saves instead (once the user agrees), and
  // setup ends.
  EngineFormLinks().confirm = [](const ConfirmationBox&) { return true; };
  EngineVariables().setupChangedFlag = true;
  EXPECT_TRUE(SpecialControlExecute(ControlOf(kBootEntry)));
  // Still the single start from the first call: the pending defaults kept the second from booting.
  EXPECT_EQ(Started().size(), 1u);
  EXPECT_TRUE(app->Exit());
  EXPECT_TRUE(EngineVariables().changesSavedFlag);
  // TearDown does not restore this hook or the flag below, so the test does it.
  EngineFormLinks().confirm = nullptr;
  EngineVariables().setupChangedFlag = false;
}

TEST_F(SpecialControls, EnterOnAKeyedActionRunsTheFrontEndsActionOfItsId) {
  // Called for its effect of making the form's page current; the key press below goes to whichever
  // control has the focus.
  ControlOf(kKeyedAction);
  UiFrame& main = *app->Current()->MainFrame();
  for (size_t i = 0; i < main.Count(); ++i) {
    if (main.ControlAt(i)->Record().questionId == kKeyedAction.control) {
      ASSERT_TRUE(main.FocusIndex(i));
    }
  }
  rig.machine.PressKey(0, u'\r');
  // Several passes give the loop room to take the key and handle any other events. The comparison
  // with a one-element list also shows that the action ran just once.
  for (int i = 0; i < 3; ++i) TextBrowserStep(*app);
  EXPECT_EQ(keyedActions, std::vector<uint8_t>{5});
}

TEST_F(SpecialControls, ALegacyGroupIsSelectedAndItsDeviceCountCached) {
  auto& table = EngineBootOptions().boot;
  BootOptionRecord first{.number = 1, .attributes = 1, .description = u"HDD"};
  first.legacyDeviceCount = 1;
  // The device list is given as many elements as the count states.
  first.legacyDevices.resize(1);
  BootOptionRecord second{.number = 2, .attributes = 1, .description = u"USB"};
  second.legacyDeviceCount = 3;
  second.legacyDevices.resize(3);
  // The length 5 is passed explicitly because the data contains zero bytes, which would end an
  // ordinary string early.
  for (BootOptionRecord* group : {&first, &second})
    group->devicePath =
        testfw::Path({testfw::Node(efi::device_path::kBbs, efi::device_path::kBbsBbs101, "\x02\x00\x00\x00\x00", 5)});
  table = {first, second};

  // False, because selecting a group boots nothing and setup goes on.
  EXPECT_FALSE(SpecialControlExecute(ControlOf(kLegacyGroup)));
  ASSERT_NE(EngineBootOptions().selectedLegacyGroup, nullptr);
  EXPECT_EQ(EngineBootOptions().selectedLegacyGroup->number, 2);
  std::vector<uint8_t> count(2);
  ASSERT_TRUE(VarCacheGetValue(kLegacyGroupCount, 0, count));
  // The count is cached as 16 bits with the low byte first, so 3 devices read as 3, 0. The first
  // group would have given 1.
  EXPECT_EQ(count, (std::vector<uint8_t>{3, 0}));
}

TEST_F(SpecialControls, ADrivePasswordControlRefreshesTheStatusOfItsDrive) {
  // An open drive comes first, so that argument 1 has to pick the second, locked one.
  testfw::SecureDriveStandIn open(rig.machine, 1, {});
  testfw::SecureDriveStandIn::Options lockedOptions;
  lockedOptions.userPassword = "ABC";
  lockedOptions.locked = true;
  testfw::SecureDriveStandIn locked(rig.machine, 2, lockedOptions);
  // Built after both drives exist, since it is the table from which the control picks its drive.
  HddSecTableBuild();
  // Setup's cache holds the status record that POST wrote.
  const std::vector<uint8_t> empty(sizeof(DriveSecurityVariable), 0);
  rig.machine.Variables().Seed(u"IDESecDev", kDriveSecurityGuid, efi::variable_attribute::kBootServiceAccess, empty);
  VarCacheRefreshIndex(kDriveSecurity);

  EXPECT_FALSE(SpecialControlExecute(ControlOf(kDrivePassword)));
  DriveSecurityVariable record{};
  ASSERT_TRUE(VarCacheGetValue(kDriveSecurity, 0, {reinterpret_cast<uint8_t*>(&record), sizeof record}));
  EXPECT_EQ(record.locked, 1);
  EXPECT_EQ(record.userPasswordSet, 1);
  EXPECT_EQ(EngineDriveSecurity().current, 1);
}

TEST_F(SpecialControls, TheFirstFilePathThatStartsOnAnyVolumeIsBootedElseAWarningIsShown) {
  // A|B: A is on no volume, B is on the second.
  Volume(0, u"\\other.efi", "other");
  Volume(1, u"\\EFI\\B.EFI", "b");
  EXPECT_TRUE(SpecialControlExecute(ControlOf(kFilePaths)));
  EXPECT_EQ(Started(), std::vector<std::string>{"b"});

  // Neither starts: the page comes back under the warning, which Enter answers.
  rig.machine.Volumes().Remove(*volumes[1]);
  // The key is scheduled before the call because the warning waits in its own loop and the call
  // does not return until it is answered.
  rig.machine.Schedule(fw::Milliseconds(100), [this] { rig.machine.PressKey(0, u'\r'); });
  EXPECT_FALSE(SpecialControlExecute(ControlOf(kFilePaths)));
  // No second start: the earlier one is all that is listed.
  EXPECT_EQ(Started().size(), 1u);
  EXPECT_NE(rig.machine.Consoles().Out().Transcript().find(u"WARNING"), std::u16string::npos);
}

}  // namespace
}  // namespace vorn::engine::ui
