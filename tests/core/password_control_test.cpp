// The password control's dialog against the engine's own password variable.
#include "forms/text/ui_password_control.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/variables/var_cache_load.h"
#include "forms/text/ui_action.h"
#include "tests/core/security_scene.h"
#include "tests/firmware/console_devices.h"
#include "tests/firmware/text_screen.h"

namespace vorn::engine::ui {
namespace {

constexpr uint64_t kKeyPace = fw::Milliseconds(200);
constexpr uint16_t kPasswordCharacters = 20;

// The user password question: the first field of the engine's own variable.
struct UserPasswordQuestion {
  UserPasswordQuestion() {
    opcode = rig::QuestionOpcode(uint8_t(efi::ifr::Opcode::Password), 0, sizeof(efi::ifr::Password), 0);
    const uint16_t minimum = 3;
    std::memcpy(opcode.data() + offsetof(efi::ifr::Password, minSize), &minimum, sizeof minimum);
    std::memcpy(opcode.data() + offsetof(efi::ifr::Password, maxSize), &kPasswordCharacters,
                sizeof kPasswordCharacters);
    record.hiiHandle = EnginePackage();
    record.variableIndex = Index(SetupVariable::EngineSetup);
    record.flags = control_flag::kValid;
    record.opcode = reinterpret_cast<uintptr_t>(opcode.data());
  }
  std::vector<uint8_t> opcode;
  ControlRecord record{};
};

struct Stored {
  int calls = 0;
  std::u16string text;
  uint32_t bytes = 0;
};
void Store(void* context, UiObject&, void* argument) {
  auto* stored = static_cast<Stored*>(context);
  const auto* data = static_cast<ControlValueData*>(argument);
  ++stored->calls;
  stored->text = static_cast<const char16_t*>(data->value);
  stored->bytes = data->byteCount;
}

class PasswordControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene.StorePasswords(u"secret", u"");
    ASSERT_TRUE(VarCacheLoad());
    ASSERT_TRUE(control.Initialize(question.record));
    ASSERT_TRUE(control.SetCallback(&stored, Store, &data));
  }
  void Type(std::u16string_view keys) {
    uint64_t at = 0;
    for (char16_t c : keys) {
      at += kKeyPace;
      if (c == u'~')
        scene.machine.Schedule(at, [this] { scene.machine.PressKey(efi::scan::kEsc, 0); });
      else
        scene.machine.Schedule(at, [this, c] { scene.machine.PressKey(0, c); });
    }
  }

  testing::PasswordScene scene;
  UserPasswordQuestion question;
  UiPasswordControl control;
  Stored stored;
  ControlValueData data;
};

TEST_F(PasswordControlTest, TheCurrentPasswordOpensTheChange) {
  EXPECT_TRUE(control.CheckOld(u"Secret"));
  EXPECT_FALSE(control.CheckOld(u"secre"));
  Type(u"secret\rnew1\rNEW1\r");
  ASSERT_TRUE(control.Edit());
  EXPECT_EQ(stored.calls, 1);
  EXPECT_EQ(stored.text, u"NEW1") << "the engine's own passwords are upper-cased";
  EXPECT_EQ(stored.bytes, kPasswordCharacters * 2u);
  EXPECT_EQ(data.value, nullptr) << "the callback's record keeps no pointer to the text";
}

TEST_F(PasswordControlTest, AWrongCurrentPasswordOrAMismatchStoresNothing) {
  struct Case {
    const char* what;
    std::u16string keys;
  };
  const Case cases[] = {
      {"wrong current password, then Enter on the box", u"guess\r\r"},
      {"the confirmation differs", u"secret\rnew1\rnew2\r\r"},
      {"too short for the question", u"secret\rab\r\r"},
      {"cancelled at the new password", u"secret\r~"},
  };
  for (const Case& c : cases) {
    Type(c.keys);
    EXPECT_EQ(control.Edit().status(), status::kAborted) << c.what;
    EXPECT_EQ(stored.calls, 0) << c.what;
  }
}

TEST_F(PasswordControlTest, AnEmptyNewPasswordClearsAfterAYes) {
  Type(u"secret\r\r\r");  // current, empty new, Yes on "Clear Old Password. Continue?"
  ASSERT_TRUE(control.Edit());
  EXPECT_EQ(stored.calls, 1);
  EXPECT_EQ(stored.text, u"");
}

// With no password set, an empty new one is confirmed like any other: a stray Enter sets nothing.
TEST_F(PasswordControlTest, WithoutAPasswordAnEmptyNewOneIsConfirmedToo) {
  scene.StorePasswords(u"", u"");
  ASSERT_TRUE(VarCacheLoad());
  Type(u"\rx\r\r");  // empty new, a confirmation that differs, Enter on "Invalid Password"
  EXPECT_EQ(control.Edit().status(), status::kAborted);
  EXPECT_EQ(stored.calls, 0);
  Type(u"\r\r");  // empty new, empty confirmation
  ASSERT_TRUE(control.Edit());
  EXPECT_EQ(stored.calls, 1);
  EXPECT_EQ(stored.text, u"");
}

}  // namespace
}  // namespace vorn::engine::ui
