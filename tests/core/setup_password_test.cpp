#include <gtest/gtest.h>

#include <string>

#include "core/hii/hii_strings.h"
#include "core/passwords/password_prompt.h"
#include "core/passwords/setup_password_checks.h"
#include "core/passwords/setup_passwords.h"
#include "core/platform/platform_settings.h"
#include "core/platform/platform_state.h"
#include "core/post/post_services.h"
#include "forms/browser/form_browser.h"
#include "forms/browser/setup_enter.h"
#include "platform/uefi/protocols/post_override.h"
#include "tests/core/security_scene.h"
#include "tests/firmware/text_screen.h"

namespace vorn::engine {
namespace {

using testing::Field;
using testing::HaltRecorder;
using testing::PasswordScene;

constexpr uint32_t kInvalidPasswordCode = 0x03051001;
constexpr uint32_t kMajorError = efi::status_code::kErrorCode | efi::status_code::kErrorMajor;

bool Reported(testfw::Machine& machine, uint32_t type, uint32_t value) {
  for (const auto& code : machine.StatusCodes())
    if (code.type == type && code.value == value) return true;
  return false;
}

bool Shown(testfw::Machine& machine, std::u16string_view text) {
  return machine.Consoles().Out().Transcript().find(text) != std::u16string::npos;
}

TEST(PasswordEncoding, UpperCasesAndXorsEachPositionWithItsMultiple) {
  std::u16string text = u"ab1";
  PasswordEncode(reinterpret_cast<uintptr_t>(text.data()), text.size() * 2);
  const uint16_t m = settings::kPasswordMultiplier;
  EXPECT_EQ(text[0], char16_t(u'A' ^ m));
  EXPECT_EQ(text[1], char16_t(u'B' ^ uint16_t(2 * m)));
  EXPECT_EQ(text[2], char16_t(u'1' ^ uint16_t(3 * m)));

  // No character a prompt takes encodes to 0 at any position of a field, so a set password never
  // reads as "not installed".
  for (size_t position = 0; position < kSetupPasswordCharacters; ++position) {
    for (char16_t c = u' '; c <= u'~'; ++c) {
      std::u16string one(kSetupPasswordCharacters, 0);
      one[position] = c;
      PasswordEncode(reinterpret_cast<uintptr_t>(one.data()), one.size() * 2);
      EXPECT_NE(one[position], 0) << "position " << position + 1 << " character " << int(c);
    }
  }
}

TEST(PasswordEncoding, CopiesAreNewZeroPaddedBuffersAndEmptyMeansAllZero) {
  PasswordScene scene;
  const std::u16string text = u"ab";
  auto copy = PasswordCopyEncoded(text, kPasswordFieldSize);
  ASSERT_TRUE(copy);
  EXPECT_EQ(rig::View(copy->View()), Field(u"ab", true));
  EXPECT_NE(static_cast<const void*>(copy->Data()), static_cast<const void*>(text.data()));

  // A text is never read beyond its own end, nor written beyond the buffer.
  auto cut = PasswordCopyEncoded(u"abcdef", 4);
  ASSERT_TRUE(cut);
  std::vector<uint8_t> firstTwo = Field(u"ab", true);
  firstTwo.resize(4);
  EXPECT_EQ(rig::View(cut->View()), firstTwo);

  auto empty = PasswordCopyEncoded(u"", kPasswordFieldSize);
  ASSERT_TRUE(empty);
  EXPECT_EQ(rig::View(empty->View()), std::vector<uint8_t>(kPasswordFieldSize, 0));
}

TEST(SetupPasswords, InstalledBitsFollowTheFieldsOfAWholeValue) {
  PasswordScene scene;
  EXPECT_EQ(SetupPasswordsInstalled(), 0u);
  scene.StorePasswords(u"user", u"");
  EXPECT_EQ(SetupPasswordsInstalled(), installed_password::kUser);
  scene.StorePasswords(u"", u"admin");
  EXPECT_EQ(SetupPasswordsInstalled(), installed_password::kAdministrator);
  scene.StorePasswords(u"user", u"admin");
  EXPECT_EQ(SetupPasswordsInstalled(), installed_password::kUser | installed_password::kAdministrator);
  // A value of another size counts as absent.
  scene.rig.Seed(Index(SetupVariable::EngineSetup), std::vector<uint8_t>(80, 0x41));
  EXPECT_EQ(SetupPasswordsInstalled(), 0u);
}

TEST(SetupPasswords, ATypedTextMatchesItsEncodingOrItsUpperCasedText) {
  PasswordScene scene;
  const uint32_t both = installed_password::kUser | installed_password::kAdministrator;
  struct Case {
    const char* what;
    std::u16string user, administrator;
    bool encoded;
    std::u16string typed;
    uint32_t installed;
    SetupAccessLevel expected;
  };
  const Case cases[] = {
      {"lower case meets an upper-case encoding", u"SECRET", u"BOSS", true, u"secret", both, SetupAccessLevel::User},
      {"the administrator's password", u"SECRET", u"BOSS", true, u"Boss", both, SetupAccessLevel::Administrator},
      {"a stored plain text", u"SECRET", u"BOSS", false, u"secret", both, SetupAccessLevel::User},
      {"a prefix is no match", u"SECRET", u"BOSS", true, u"secre", both, SetupAccessLevel::None},
      {"only installed passwords count", u"SECRET", u"BOSS", true, u"boss", installed_password::kUser,
       SetupAccessLevel::None},
      {"an empty entry matches no empty field", u"SECRET", u"", true, u"", installed_password::kUser,
       SetupAccessLevel::None},
  };
  for (const Case& c : cases) {
    scene.StorePasswords(c.user, c.administrator, c.encoded);
    EXPECT_EQ(SetupPasswordMatch(c.typed, c.installed), c.expected) << c.what;
  }
}

TEST(SetupPasswords, ALoneUserPasswordIsAskedAtPostAndGrantsFullAccess) {
  PasswordScene scene;
  scene.StorePasswords(u"SECRET", u"");
  scene.typist.Line(u"secret");
  EXPECT_EQ(PostPasswordCheck(), 1u);
  EXPECT_EQ(EnginePostFlow().accessLevel, SetupAccessLevel::Administrator);
  EXPECT_EQ(scene.SystemAccess(), std::vector<uint8_t>{0});
  EXPECT_TRUE(Shown(scene.machine, u"Enter Password"));
  EXPECT_TRUE(Shown(scene.machine, u"******"));

  // Setup entry asks nothing more: the typist has no keys left to give.
  SetupEnterPasswordCheck();
  EXPECT_EQ(scene.typist.Left(), 0u);
  EXPECT_EQ(HaltRecorder::halts, 0);
}

// A board whose hook table has no handler of its own for setup entry still asks for the password.
TEST(SetupPasswords, EnteringSetupAsksForThePasswordWithoutABoardHandler) {
  PasswordScene scene;
  scene.StorePasswords(u"", u"BOSS");
  InstallHookTable({});
  EngineFormBrowser().setupEnterDone = false;
  scene.typist.Line(u"boss");
  SetupEnterNotify();
  EXPECT_EQ(scene.typist.Left(), 0u);
  EXPECT_TRUE(Shown(scene.machine, u"Enter Password"));
  EXPECT_EQ(EnginePostFlow().accessLevel, SetupAccessLevel::Administrator);
  EngineFormBrowser().setupEnterDone = false;
}

TEST(SetupPasswords, WithBothPasswordsTheOneTypedDecidesTheLevel) {
  for (const auto& [typed, level, access] : {std::tuple{u"secret", SetupAccessLevel::User, uint8_t{1}},
                                             std::tuple{u"boss", SetupAccessLevel::Administrator, uint8_t{0}}}) {
    PasswordScene scene;
    scene.StorePasswords(u"SECRET", u"BOSS");
    scene.typist.Line(typed);
    EXPECT_EQ(PostPasswordCheck(), 1u);
    EXPECT_EQ(EnginePostFlow().accessLevel, level);
    EXPECT_EQ(scene.SystemAccess(), std::vector<uint8_t>{access});
    EnginePostFlow().accessLevel = SetupAccessLevel::None;
  }
}

TEST(SetupPasswords, ThreeWrongEntriesHaltAndEscUsesNoTry) {
  PasswordScene scene;
  scene.StorePasswords(u"SECRET", u"");
  rig::SignalCounter failed(kPromptFailedSignal);
  // Esc empties the field without a try; each wrong entry but the last waits for Enter.
  scene.typist.Esc().Line(u"wrong").Enter().Line(u"worse").Enter().Line(u"no");
  EXPECT_EQ(PostPasswordCheck(), 0u);
  EXPECT_EQ(HaltRecorder::halts, 1);
  EXPECT_EQ(scene.typist.Left(), 0u);
  EXPECT_EQ(EnginePostFlow().accessLevel, SetupAccessLevel::None);
  EXPECT_EQ(failed.Count(), 1);
  EXPECT_TRUE(Reported(scene.machine, kMajorError, kInvalidPasswordCode));
  EXPECT_TRUE(Shown(scene.machine, u"Invalid Password"));
}

TEST(SetupPasswords, TheRightPasswordAfterAnEscStillPasses) {
  PasswordScene scene;
  scene.StorePasswords(u"SECRET", u"");
  scene.typist.Esc().Line(u"wrong").Enter().Line(u"also").Enter().Line(u"secret");
  EXPECT_EQ(PostPasswordCheck(), 1u);
  EXPECT_EQ(HaltRecorder::halts, 0);
}

TEST(SetupPasswords, TheTwentyFirstCharacterIsIgnoredAndBackspaceTakesOneBack) {
  PasswordScene scene;
  scene.StorePasswords(u"ABCDEFGHIJKLMNOPQRST", u"");
  scene.typist.Type(u"abcdefghijklmnopqrsX\bt").Line(u"u");
  EXPECT_EQ(PostPasswordCheck(), 1u);
}

TEST(SetupPasswords, SetupEntryAsksForTheAdministratorPassword) {
  {
    PasswordScene scene;
    scene.StorePasswords(u"", u"BOSS");
    EXPECT_EQ(PostPasswordCheck(), 0u);  // no user password: POST asks nothing
    scene.typist.Line(u"boss");
    SetupEnterPasswordCheck();
    EXPECT_EQ(EnginePostFlow().accessLevel, SetupAccessLevel::Administrator);
    EXPECT_EQ(HaltRecorder::halts, 0);
  }
  {
    PasswordScene scene;
    scene.StorePasswords(u"SECRET", u"BOSS");
    scene.typist.Line(u"a").Enter().Line(u"b").Enter().Line(u"c");
    SetupEnterPasswordCheck();
    EXPECT_EQ(HaltRecorder::halts, 1);
  }
  {
    PasswordScene scene;  // no administrator password: setup is open
    SetupEnterPasswordCheck();
    EXPECT_EQ(EnginePostFlow().accessLevel, SetupAccessLevel::Administrator);
  }
}

TEST(SetupPasswords, ThePlatformMayWaiveThePostCheckUnlessAskedToCheck) {
  PasswordScene scene;
  scene.StorePasswords(u"SECRET", u"");
  efi::PlatformPasswordPolicy policy{};
  policy.postCheckOptional = 1;
  EnginePlatformState().passwordPolicy = &policy;
  EXPECT_EQ(PostPasswordCheck(), 0u);

  scene.machine.Variables().Seed(u"CheckUserPSW", kCheckUserPasswordGuid, efi::variable_attribute::kBootServiceAccess,
                                 {1});
  scene.typist.Line(u"secret");
  EXPECT_EQ(PostPasswordCheck(), 1u);
  EnginePlatformState() = PlatformHookState();
}

struct OverrideRecorder {
  static inline std::vector<uintptr_t> modes;
  static inline uintptr_t tries = 0;
  static inline std::vector<std::string> calls;
  static uintptr_t EFIAPI Prompt(uintptr_t mode, uintptr_t* count, uintptr_t) {
    modes.push_back(mode);
    tries = *count;
    calls.push_back("prompt");
    return uintptr_t(SetupAccessLevel::User);
  }
  static efi::Status EFIAPI Receive(uintptr_t, efi::Boolean, void*, void*) {
    if (calls.empty() || calls.back() != "values") calls.push_back("values");
    return status::kSuccess;
  }
  static efi::Status EFIAPI Initialise(efi::Handle, efi::SystemTable*) {
    calls.push_back("initialise");
    return status::kSuccess;
  }
};

TEST(SetupPasswords, ThePostOverrideRunsThePromptWhenThePlatformHasOne) {
  PasswordScene scene;
  scene.StorePasswords(u"SECRET", u"BOSS");
  efi::PostOverrideProtocol override{};
  override.PasswordPrompt = OverrideRecorder::Prompt;
  override.ReceiveEngineValue = OverrideRecorder::Receive;
  override.Initialize = OverrideRecorder::Initialise;
  efi::Handle handle = nullptr;
  scene.machine.Install(&handle, efi::kPostOverrideProtocolGuid, &override);
  OverrideRecorder::modes.clear();
  OverrideRecorder::calls.clear();
  EXPECT_EQ(PostPasswordCheck(), 1u);
  EXPECT_EQ(EnginePostFlow().accessLevel, SetupAccessLevel::User);
  EXPECT_EQ(OverrideRecorder::modes, std::vector<uintptr_t>{efi::post_override_prompt::kAtPost});
  EXPECT_EQ(OverrideRecorder::tries, kPasswordTries);
  // As for every other popup, the override has the engine's values and its set-up first.
  EXPECT_EQ(OverrideRecorder::calls, (std::vector<std::string>{"values", "initialise", "prompt"}));
  scene.machine.Uninstall(handle, efi::kPostOverrideProtocolGuid, &override);
  EnginePostServices().override = nullptr;
}

TEST(SetupPasswords, StoredPasswordsLoseRunTimeAccessAndStayWhenTheRewriteFails) {
  namespace attribute = efi::variable_attribute;
  constexpr uint32_t kNvBsRt = attribute::kNonVolatile | attribute::kBootServiceAccess | attribute::kRuntimeAccess;
  constexpr uint32_t kNvBs = attribute::kNonVolatile | attribute::kBootServiceAccess;
  PasswordScene scene;
  const uint32_t passwords = Index(SetupVariable::EngineSetup);
  const uint32_t userDefaults = Index(SetupVariable::UserDefaults);
  const auto value = [&](uint32_t index) { return scene.rig.Record(index).guid; };
  auto& store = scene.machine.Variables();
  store.Seed(scene.rig.Name(passwords), value(passwords), kNvBsRt, Field(u"X", true));
  store.Seed(scene.rig.Name(userDefaults), value(userDefaults), kNvBsRt, {1, 2, 3});

  SetupPasswordsProtect();
  EXPECT_EQ(store.AttributesOf(scene.rig.Name(passwords), value(passwords)), kNvBs);
  EXPECT_EQ(store.AttributesOf(scene.rig.Name(userDefaults), value(userDefaults)), kNvBs);
  EXPECT_EQ(scene.rig.Stored(passwords), Field(u"X", true));

  // When the new value cannot be written, the old one is put back rather than lost.
  store.Seed(scene.rig.Name(passwords), value(passwords), kNvBsRt, Field(u"Y", true));
  scene.machine.FailVariableWrite(2);
  SetupPasswordsProtect();
  EXPECT_EQ(scene.rig.Stored(passwords), Field(u"Y", true));
}

}  // namespace
}  // namespace vorn::engine
