#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/hii/hii_strings.h"
#include "core/passwords/drive_security.h"
#include "core/variables/var_cache.h"
#include "forms/text/text_application.h"
#include "forms/text/ui_action.h"
#include "tests/core/security_scene.h"
#include "tests/firmware/storage_devices.h"
#include "tests/firmware/text_screen.h"

namespace vorn::engine {
namespace {

using testfw::SecureDriveStandIn;
using testing::PasswordScene;
using Strings = std::vector<std::string>;

constexpr uint32_t kMajorError = efi::status_code::kErrorCode | efi::status_code::kErrorMajor;
constexpr uint32_t kInvalidDrivePasswordCode = 0x03051004;
constexpr uint16_t kMasterQuestionOffset = offsetof(DriveSecurityVariable, masterPassword);

void EFIAPI NothingToDo(efi::Event, void*) {}

SecureDriveStandIn::Options Locked(std::string user, std::string master = "") {
  SecureDriveStandIn::Options options;
  options.userPassword = std::move(user);
  options.masterPassword = std::move(master);
  options.locked = true;
  return options;
}

// A password question of a variable, stored at `offset` of it.
struct PasswordQuestion {
  PasswordQuestion(uint32_t variable, uint16_t offset)
      : opcode(rig::QuestionOpcode(uint8_t(efi::ifr::Opcode::Password), offset, sizeof(efi::ifr::Password), 0)) {
    record.variableIndex = variable;
    record.opcode = reinterpret_cast<uintptr_t>(opcode.data());
  }
  std::vector<uint8_t> opcode;
  ControlRecord record{};
};

class DrivePasswords : public ::testing::Test {
 protected:
  // Prompts at POST for the locked drives, as the drive-security driver's arrival does.
  void PromptAtPost() {
    HddSecTableBuild();
    HddSecPromptLockedDrives();
  }
  bool Reported(uint32_t type, uint32_t value) {
    for (const auto& code : scene.machine.StatusCodes())
      if (code.type == type && code.value == value) return true;
    return false;
  }
  bool Shown(std::u16string_view text) {
    return scene.machine.Consoles().Out().Transcript().find(text) != std::u16string::npos;
  }
  std::u16string Name(size_t index) {
    return HiiStringGet(EnginePackage(), HddSecDriveGet(index)->nameToken).value_or(u"(none)");
  }

  PasswordScene scene;
};

TEST_F(DrivePasswords, AtPostTheUserPasswordUnlocksAndIsSentUpperCased) {
  SecureDriveStandIn drive(scene.machine, 1, Locked("ABC", "MASTER"));
  scene.typist.Line(u"abc");
  PromptAtPost();
  EXPECT_FALSE(drive.Locked());
  EXPECT_EQ(drive.calls, Strings{"unlock user ABC"});
  EXPECT_TRUE(HddSecDriveGet(0)->prompted);
  EXPECT_FALSE(HddSecDriveGet(0)->locked);
  EXPECT_EQ(scene.typist.Left(), 0u);
  // A drive is asked for once a boot.
  PromptAtPost();
  EXPECT_EQ(drive.calls.size(), 1u);
  const auto record = scene.machine.Variables().Read(u"IDESecDev", kStatusRecordGuid);
  ASSERT_TRUE(record);
  ASSERT_EQ(record->size(), sizeof(DriveSecurityVariable));
  EXPECT_EQ((*record)[0], 1);  // the drive count, the rest zero
}

TEST_F(DrivePasswords, ThreeWrongUserPasswordsLeaveTwoMasterTries) {
  SecureDriveStandIn drive(scene.machine, 1, Locked("ABC", "MASTER"));
  scene.typist.Line(u"x").Enter().Line(u"y").Enter().Line(u"z").Enter();
  scene.typist.Line(u"q").Enter().Line(u"master");
  PromptAtPost();
  EXPECT_FALSE(drive.Locked());
  EXPECT_EQ(drive.calls,
            (Strings{"unlock user X", "unlock user Y", "unlock user Z", "unlock master Q", "unlock master MASTER"}));
  EXPECT_TRUE(HddSecDriveGet(0)->masterUnlocked);
  EXPECT_FALSE(Reported(kMajorError, kInvalidDrivePasswordCode));
}

TEST_F(DrivePasswords, EscAtTheUserPromptLeavesFiveMasterTriesThenTheDriveStaysLocked) {
  SecureDriveStandIn drive(scene.machine, 1, Locked("ABC", "MASTER"));
  scene.typist.Esc();
  for (char16_t c : std::u16string(u"abcd")) scene.typist.Line(std::u16string(1, c)).Enter();
  scene.typist.Line(u"e").Enter();  // the fifth: no "Invalid Password", then the locked message
  PromptAtPost();
  EXPECT_TRUE(drive.Locked());
  EXPECT_EQ(drive.calls.size(), 5u);
  EXPECT_EQ(drive.calls.back(), "unlock master E");
  EXPECT_TRUE(Shown(u"Invalid Password. HDD is Locked"));
  EXPECT_TRUE(Reported(kMajorError, kInvalidDrivePasswordCode));
  EXPECT_EQ(scene.typist.Left(), 0u);
}

TEST_F(DrivePasswords, EscWithoutAMasterPasswordEndsQuietlyAndAnExpiredCountAsksForAPowerCycle) {
  SecureDriveStandIn quiet(scene.machine, 1, Locked("ABC"));
  auto expiredOptions = Locked("DEF", "MASTER");
  expiredOptions.wrongTries = 5;
  SecureDriveStandIn expired(scene.machine, 2, expiredOptions);
  scene.typist.Esc().Enter();  // Esc for the first drive, Enter for the second one's notice
  PromptAtPost();
  EXPECT_TRUE(quiet.Locked());
  EXPECT_TRUE(quiet.calls.empty());
  EXPECT_TRUE(expired.calls.empty());
  EXPECT_TRUE(Shown(u"Power-off the system and then power it on to unlock the drive"));
  EXPECT_FALSE(Shown(u"HDD is Locked"));
  EXPECT_FALSE(Reported(kMajorError, kInvalidDrivePasswordCode));
}

TEST_F(DrivePasswords, DisplayNamesFollowTheBusAndThePortOnceOneIsKnown) {
  SecureDriveStandIn::Options legacy;
  legacy.busType = efi::hdd_bus_type::kAtaLegacy;
  legacy.model = u"OLD DISK";
  SecureDriveStandIn::Options nvme;
  nvme.busType = efi::hdd_bus_type::kNvme;
  nvme.model = u"FAST NVME";
  SecureDriveStandIn::Options ide;
  ide.channel = 3;
  SecureDriveStandIn first(scene.machine, 1, legacy);
  SecureDriveStandIn second(scene.machine, 2, nvme);
  SecureDriveStandIn third(scene.machine, 3, ide);
  SecureDriveStandIn fourth(scene.machine, 4, legacy);
  ASSERT_EQ(HddSecTableBuild(), 4);
  EXPECT_EQ(Name(0), u"HDD0:OLD DISK");
  EXPECT_EQ(Name(1), u"FAST NVME");
  EXPECT_EQ(Name(2), u"P3:VORN SSD 1TB");
  EXPECT_EQ(Name(3), u"P3:OLD DISK");
  // The table stands while the drives do; a drive that goes makes it anew.
  EXPECT_EQ(HddSecTableBuild(), 4);
}

TEST_F(DrivePasswords, APasswordChangeTheDriveRefusesIsReportedAsAFailure) {
  SecureDriveStandIn::Options options;
  options.userPassword = "OLD";
  options.refusesChanges = true;
  SecureDriveStandIn drive(scene.machine, 1, options);
  const PasswordQuestion user(Index(SetupVariable::DriveSecurity), kUserPasswordQuestionOffset);
  HddSecTableBuild();
  EXPECT_TRUE(efi::IsError(HddSecChangePassword(user.record, u"new")));
  EXPECT_NE(HddSecChangePassword(user.record, u"new"), status::kUnsupported);
  EXPECT_EQ(drive.UserPassword(), "OLD");
  EXPECT_FALSE(HddSecSetPassword(0, u"new", true));
}

TEST_F(DrivePasswords, ChangesSetAndClearThroughThePasswordKeptAtTheUnlock) {
  SecureDriveStandIn drive(scene.machine, 1, Locked("ABC", "MASTER"));
  scene.typist.Line(u"abc");
  PromptAtPost();
  const PasswordQuestion user(Index(SetupVariable::DriveSecurity), kUserPasswordQuestionOffset);
  const PasswordQuestion master(Index(SetupVariable::DriveSecurity), kMasterQuestionOffset);
  const PasswordQuestion elsewhere(Index(SetupVariable::Setup), kUserPasswordQuestionOffset);

  EXPECT_EQ(HddSecChangePassword(elsewhere.record, u"x"), status::kUnsupported);
  EXPECT_EQ(HddSecChangePassword(master.record, u"boss"), status::kSuccess);
  EXPECT_EQ(HddSecChangePassword(user.record, u""), status::kSuccess);
  EXPECT_EQ(drive.calls, (Strings{"unlock user ABC", "set master BOSS", "disable user ABC"}));
}

TEST_F(DrivePasswords, TheCheckBeforeAChangeKnowsTheDrivesState) {
  SecureDriveStandIn drive(scene.machine, 1, SecureDriveStandIn::Options{.userPassword = "ABC"});
  HddSecTableBuild();
  HddSecStatusRecordReset();
  ASSERT_TRUE(VarCacheLoad());
  const PasswordQuestion user(Index(SetupVariable::DriveSecurity), kUserPasswordQuestionOffset);
  const PasswordQuestion master(Index(SetupVariable::DriveSecurity), kMasterQuestionOffset);
  EXPECT_EQ(HddSecCheckPassword(user.record, u"abc", false), status::kUnsupported);  // not refreshed yet

  EXPECT_NE(HddSecSelectDrive(0), 0);
  VarCacheRefreshIndex(Index(SetupVariable::DriveSecurity));
  EXPECT_EQ(HddSecCheckPassword(user.record, u"", false), status::kSuccess);
  EXPECT_EQ(HddSecCheckPassword(master.record, u"", false), status::kUnsupported);  // no master password
  EXPECT_EQ(HddSecCheckPassword(user.record, u"abd", true), status::kUnsupported);
  EXPECT_EQ(HddSecCheckPassword(user.record, u"abc", true), status::kSuccess);

  const auto stored = scene.machine.Variables().Read(u"IDESecDev", kStatusRecordGuid);
  ASSERT_TRUE(stored);
  DriveSecurityVariable record{};
  std::memcpy(&record, stored->data(), sizeof record);
  EXPECT_EQ(record.supported, 1);
  EXPECT_EQ(record.enabled, 1);
  EXPECT_EQ(record.locked, 0);
  EXPECT_EQ(record.userPasswordSet, 1);
  EXPECT_EQ(record.masterPasswordSet, 0);
  EXPECT_EQ(record.userPasswordUnavailable, 0);

  // A refresh while the text browser runs has it redraw; without one nothing is asked.
  ui::EngineTextLoop().redrawRequested = false;
  HddSecRefreshStatus();
  EXPECT_FALSE(ui::EngineTextLoop().redrawRequested);
  ui::UiPtr<ui::UiApplication> app = ui::UiCreate<ui::UiApplication>().value();
  ui::UiApplicationInstance() = app.get();
  HddSecRefreshStatus();
  EXPECT_TRUE(ui::EngineTextLoop().redrawRequested);
  ui::UiApplicationInstance() = nullptr;
  ui::EngineTextLoop().redrawRequested = false;
  VarCacheRelease();
}

TEST_F(DrivePasswords, KeptPasswordsAreWipedOnceTheDrivesAreFrozenOrBootServicesEnd) {
  SecureDriveStandIn drive(scene.machine, 1, Locked("ABC"));
  scene.typist.Line(u"abc");
  PromptAtPost();
  ASSERT_FALSE(HddSecDriveGet(0)->password.Empty());

  // Boot services end: the kept password goes.
  ASSERT_EQ(HddSecInit(), 0u);
  auto ending = fw::CreateEventInGroup(efi::event_type::kNotifySignal, efi::tpl::kCallback, NothingToDo,
                                       efi::kEventGroupExitBootServicesGuid);
  ASSERT_TRUE(ending);
  fw::Boot().SignalEvent(ending->get());
  EXPECT_TRUE(HddSecDriveGet(0)->password.Empty());

  HddSecDriveGet(0)->password = DrivePassword::From(u"abc");
  HddSecFreezeAll();
  HddSecFreezeAll();
  EXPECT_TRUE(drive.Frozen());
  EXPECT_EQ(std::count(drive.calls.begin(), drive.calls.end(), "freeze"), 1);
  EXPECT_TRUE(HddSecDriveGet(0)->password.Empty());
}

TEST_F(DrivePasswords, TheArrivalOfTheDrivesIsAnsweredForEachOfThem) {
  SecureDriveStandIn drive(scene.machine, 1, SecureDriveStandIn::Options{});
  efi::Handle ready = nullptr;
  ASSERT_EQ(scene.machine.Install(&ready, efi::kHddSecurityReadyProtocolGuid, nullptr), efi::status::kSuccess);
  ASSERT_EQ(HddSecInit(), 0u);
  EXPECT_EQ(scene.machine.Variables().Read(u"IDESecDev", kStatusRecordGuid)->at(0), 1);
  efi::Handle found = nullptr;
  auto prompted = fw::LocateHandles(efi::kHddSecurityPromptedProtocolGuid);
  ASSERT_TRUE(prompted);
  ASSERT_EQ(prompted->size(), 1u);
  found = (*prompted)[0];
  EXPECT_EQ(found, ready);
  auto done = fw::LocateHandles(efi::kHddSecurityDoneProtocolGuid);
  ASSERT_TRUE(done);
  EXPECT_EQ(done->size(), 1u);
}

}  // namespace
}  // namespace vorn::engine
