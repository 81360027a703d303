#include <gtest/gtest.h>

#include <cstring>

#include "core/variables/var_cache.h"
#include "features/dialogs/password_dialog.h"
#include "forms/logic/driver_callback.h"
#include "tests/features/dialogs_fixture.h"
#include "tests/firmware/device_paths.h"
#include "tests/firmware/hii/config_access_driver.h"

namespace vorn::features::test {
namespace {

using engine::rig::Bytes8;
using engine::rig::kSetup;

// A password question of another driver's store ("Setup"), 2 to 8 characters at offset 16.
class PasswordDialogTest : public DialogsTest {
 protected:
  static constexpr uint16_t kOffset = 16;
  static constexpr uint16_t kMinimum = 2, kMaximum = 8;
  static constexpr size_t kWidth = 2 * kMaximum;

  PasswordDialogTest() {
    rig.Seed(kSetup, Bytes8(439, 0));
    EXPECT_TRUE(engine::VarCacheLoad().ok());
    opcode = engine::rig::QuestionOpcode(uint8_t(efi::ifr::Opcode::Password), kOffset, 17, 0);
    std::memcpy(opcode.data() + 13, &kMinimum, 2);
    std::memcpy(opcode.data() + 15, &kMaximum, 2);
    question.hiiHandle = engine::rig::kFormHandle;
    question.variableIndex = kSetup;
    question.type = uint16_t(engine::EngineControlType::Password);
    question.flags = engine::control_flag::kValid;
    question.opcode = reinterpret_cast<uintptr_t>(opcode.data());
    row.itemClass = pages::ItemClass::EngineControl;
    row.subKind = pages::SubKind::Value;
    row.control = &question;
    ShowMainPage();
  }

  pages::ItemDescriptor& Field(pages::ElementId element) {
    return *ElementOf(*PasswordDialogTree(), element)->descriptor;
  }
  void TypeInto(pages::ElementId element, std::u16string_view text) {
    for (char16_t c : text) {
      pages::PageEvent key = pages::PageEvent::Of(pages::EventCode(uint32_t(engine::EngineAction::Letter)));
      key.character = c;
      PasswordDialogEditKey(Field(element), key);
    }
  }
  // Fills the three fields and presses Ok.
  void Submit(std::u16string_view current, std::u16string_view fresh, std::u16string_view confirm) {
    PasswordDialogOpen(row);
    TypeInto(kCurrent, current);
    TypeInto(kNew, fresh);
    TypeInto(kConfirm, confirm);
    PressOk();
  }
  void PressOk() {
    app().BroadcastSetFocus(ElementOf(*PasswordDialogTree(), kOk)->View());
    Press(0, kEnter);
  }
  Bytes8 Stored() {
    const Bytes8 cached = rig.Cached(kSetup);
    return Bytes8(cached.begin() + kOffset, cached.begin() + kOffset + kWidth);
  }
  static Bytes8 Wide(std::u16string_view text) {
    Bytes8 bytes(kWidth, 0);
    std::memcpy(bytes.data(), text.data(), text.size() * 2);
    return bytes;
  }
  std::u16string BoxText() { return TextOf(*ConfirmBoxTree(), kConfirmTextElement); }

  static constexpr pages::ElementId kCurrent = 31, kNew = 34, kConfirm = 37, kOk = 38;
  Bytes8 opcode;
  engine::ControlRecord question{};
  pages::ItemDescriptor row;
};

TEST_F(PasswordDialogTest, APasswordIsSetChangedAndClearedThroughTheChecks) {
  Submit(u"", u"abc", u"abc");
  EXPECT_EQ(Stored(), Wide(u"abc"));
  EXPECT_EQ(pages::GuiShownPage(), mainPage.get());

  struct Case {
    std::u16string_view current, fresh, confirm;
    std::u16string message;
  };
  const Case refused[] = {
      {u"", u"xyz", u"xyz", u"Invalid Password"},  // a password is set: the current one is asked for
      {u"abd", u"xyz", u"xyz", u"Invalid Current Password. Retry?"},
      {u"ABC", u"xyz", u"xyz", u"Invalid Current Password. Retry?"},  // another driver's question keeps case
      {u"abc", u"x", u"x", u"Invalid Password"},                      // shorter than the minimum
      {u"abc", u"xyz", u"xyw", u"Invalid Password"},
  };
  for (const Case& c : refused) {
    Submit(c.current, c.fresh, c.confirm);
    EXPECT_EQ(pages::GuiShownPage(), ConfirmBoxTree());
    EXPECT_EQ(BoxText(), c.message) << std::string(c.current.begin(), c.current.end());
    EXPECT_EQ(Stored(), Wide(u"abc")) << "nothing is stored";
    Press(0, kEnter);  // Ok: back to the dialog, nothing typed
    EXPECT_EQ(pages::GuiShownPage(), PasswordDialogTree());
  }

  Submit(u"abc", u"xyz", u"xyz");
  EXPECT_EQ(Stored(), Wide(u"xyz"));

  Submit(u"xyz", u"", u"");
  EXPECT_EQ(BoxText(), u"Clear Old Password. Continue?");
  Press(efi::scan::kRight), Press(0, kEnter);  // Cancel: back to the dialog, the password kept
  EXPECT_EQ(pages::GuiShownPage(), PasswordDialogTree());
  EXPECT_EQ(Stored(), Wide(u"xyz"));
  Submit(u"xyz", u"", u"");
  Press(0, kEnter);
  EXPECT_EQ(Stored(), Bytes8(kWidth, 0)) << "cleared";
}

TEST_F(PasswordDialogTest, EachFieldTypesIntoItsOwnTextAndNothingOutlivesTheDialog) {
  PasswordDialogOpen(row);
  EXPECT_NE(&Field(kNew), &Field(kConfirm));
  TypeInto(kNew, u"abcdefghij");  // stops at the maximum
  pages::PageEvent backspace = pages::PageEvent::Of(pages::EventCode::Backspace);
  PasswordDialogEditKey(Field(kNew), backspace);
  TypeInto(kConfirm, u"abcdefg");
  PressOk();
  EXPECT_EQ(Stored(), Wide(u"abcdefg")) << "eight typed, one taken back; the confirm field kept its own text";

  // Cancel forgets what was typed: the next opening starts empty.
  PasswordDialogOpen(row);
  TypeInto(kCurrent, u"abcdefg");
  TypeInto(kNew, u"qq");
  PasswordDialogRelease();
  PasswordDialogOpen(row);
  TypeInto(kConfirm, u"qq");
  PressOk();
  EXPECT_EQ(BoxText(), u"Invalid Password");
  EXPECT_EQ(Stored(), Wide(u"abcdefg"));
}

TEST_F(PasswordDialogTest, TheDialogOpensWithTheFocusOnItsFirstShownField) {
  PasswordDialogOpen(row);
  Type(u"abc");  // no password yet: the new-password field takes the keys
  Press(efi::scan::kDown);
  Type(u"abc");
  PressOk();
  EXPECT_EQ(Stored(), Wide(u"abc"));

  PasswordDialogOpen(row);
  Type(u"abc");  // now the current-password field
  Press(efi::scan::kDown);
  Type(u"xyz");
  Press(efi::scan::kDown);
  Type(u"xyz");
  PressOk();
  EXPECT_EQ(Stored(), Wide(u"xyz"));
}

// A question whose driver answers CHANGING: the cache keeps what the driver allowed.
class InteractivePasswordTest : public PasswordDialogTest {
 protected:
  InteractivePasswordTest() {
    // The driver's own strings: the engine hands it the new text as one of them.
    question.hiiHandle =
        driver.Publish(testfw::PackageListBuilder(kDriverPackages).Strings({{"en-US", {{1, u"Password"}}}}).Build())
            .value();
    question.flags |= engine::control_flag::kInteractive;
  }
  ~InteractivePasswordTest() override { engine::CallbackScratchRelease(); }
  static constexpr efi::Guid kDriverPackages = {
      0x3c1a5e27, 0x40d2, 0x4b8e, {0x9a, 0x11, 0x52, 0x7d, 0x04, 0x6e, 0xc3, 0x18}};
  testfw::ConfigAccessDriver driver{machine(), testfw::Path({testfw::PciNode(5, 0)})};
};

TEST_F(InteractivePasswordTest, APasswordTheDriverRefusesLeavesTheOldValueInTheCache) {
  efi::Status answer = efi::status::kSuccess;
  driver.callback = [&](efi::BrowserAction, efi::QuestionId, uint8_t, efi::IfrTypeValue*, efi::BrowserActionRequest*) {
    return answer;
  };
  Submit(u"", u"abc", u"abc");
  EXPECT_EQ(Stored(), Wide(u"abc")) << "accepted";

  answer = efi::status::kAccessDenied;
  Submit(u"abc", u"xyz", u"xyz");
  EXPECT_EQ(BoxText(), u"Invalid Password");
  EXPECT_EQ(Stored(), Wide(u"abc")) << "the refused text is not left for F10 to save";

  driver.callback = nullptr;  // EFI_UNSUPPORTED: a driver that only handles CHANGED
  Submit(u"abc", u"xyz", u"xyz");
  EXPECT_EQ(pages::GuiShownPage(), mainPage.get());
  EXPECT_EQ(Stored(), Wide(u"xyz"));
}

// Pool running out anywhere on the way, the driver's call included, stores the text whole or not
// at all: a text the driver was never asked about does not stay in the cache.
TEST_F(InteractivePasswordTest, RunningOutOfPoolAnywhereStoresAllOrNothing) {
  driver.callback = [](efi::BrowserAction, efi::QuestionId, uint8_t, efi::IfrTypeValue*, efi::BrowserActionRequest*) {
    return efi::status::kSuccess;
  };
  Submit(u"", u"abc", u"abc");
  ASSERT_EQ(Stored(), Wide(u"abc"));
  bool stored = false;
  for (uint64_t nth = 1; !stored && nth < 64; ++nth) {
    PasswordDialogOpen(row);
    TypeInto(kCurrent, u"abc");
    TypeInto(kNew, u"xyz");
    TypeInto(kConfirm, u"xyz");
    machine().FailAllocation(nth);
    const PasswordCheck result = PasswordDialogCheck();
    machine().FailAllocation(0);
    stored = result == PasswordCheck::Stored;
    EXPECT_EQ(Stored(), stored ? Wide(u"xyz") : Wide(u"abc")) << "allocation " << nth;
    if (!stored) {
      EXPECT_EQ(result, PasswordCheck::OutOfResources) << "allocation " << nth;
    }
  }
  EXPECT_TRUE(stored);
}

}  // namespace
}  // namespace vorn::features::test
