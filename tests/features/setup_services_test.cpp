// The setup services' dialog members as another driver calls them: a message box whose record
// names this driver's own package with the all-ones handle, its answer and its failure; the
// text-entry box with the caller's strings and then with none.
#include "features/board/setup_services.h"

#include <gtest/gtest.h>

#include "core/defaults/defaults.h"
#include "core/hii/hii_protocols.h"
#include "core/hii/hii_strings.h"
#include "core/post/post_services.h"
#include "core/variables/var_cache.h"
#include "core/variables/var_cache_state.h"
#include "features/dialogs/text_entry.h"
#include "tests/features/dialogs_fixture.h"

namespace vorn::features::test {
namespace {

constexpr efi::Guid kCallerPackage = {0x6d2f8a31, 0x1b7c, 0x4e05, {0x8a, 0x62, 0x3f, 0x19, 0xc4, 0x70, 0xe2, 0x5b}};
constexpr efi::StringId kCallerTitle = 2, kCallerPrompt = 3;
constexpr pages::ElementId kEntryTitleElement = 36868, kEntryPromptElement = 36869;

class SetupServicesTest : public DialogsTest {
 protected:
  SetupServicesTest() {
    ShowMainPage();
    post.PostShowMessageBox = GuiPostMessageBox;  // as the front end puts it while it runs
  }
  ~SetupServicesTest() override { post = saved; }

  static efi::Status EFIAPI FailingBox(const efi::Char16*, const efi::Char16*, uint8_t, uint8_t*) {
    return efi::status::kOutOfResources;
  }

  efi::SetupServicesProtocol& services = SetupServices();
  efi::PostServicesProtocol& post = engine::EnginePostServices().table;
  const efi::PostServicesProtocol saved = post;
};

TEST_F(SetupServicesTest, AMessageBoxOfTheOwnPackageAnswersByItsButtonsAndFailsAs255) {
  const efi::MessageBoxRecord own{.titleToken = strings::kErrorTitle,
                                  .handle = reinterpret_cast<efi::HiiHandle>(~uintptr_t{0}),
                                  .textToken = strings::kInvalidPassword};
  std::u16string title, text;
  // The box shows the texts through strings of this driver's package that the wrapper overwrites.
  const auto shown = [](pages::ElementId element) {
    const efi::StringId token = ElementOf(*ConfirmBoxTree(), element)->descriptor->payload->token;
    return engine::HiiStringGet(engine::EnginePackage(), token).value_or(u"");
  };
  machine().Schedule(fw::Milliseconds(150), [&] {
    title = shown(kConfirmTitleElement);
    text = shown(kConfirmTextElement);
  });
  PressLater(200, efi::scan::kRight);
  PressLater(300, 0, kEnter);
  EXPECT_EQ(services.PostMessageBox(&own, uint8_t(MessageBoxType::YesNo)), 1) << "No";
  EXPECT_EQ(title, u"ERROR");
  EXPECT_EQ(text, u"Invalid Password");

  PressLater(200, 0, kEnter);
  EXPECT_EQ(services.PostMessageBox(&own, uint8_t(MessageBoxType::OkOnly)), 0);

  post.PostShowMessageBox = FailingBox;
  EXPECT_EQ(services.PostMessageBox(&own, uint8_t(MessageBoxType::OkOnly)), 255);
  EXPECT_EQ(services.PostMessageBox(nullptr, uint8_t(MessageBoxType::OkOnly)), 255);
}

TEST_F(SetupServicesTest, TheTextEntryShowsTheCallersStringsAndWithoutAPackageTheBuiltInOnes) {
  const auto list = testfw::PackageListBuilder(kCallerPackage)
                        .Strings({{"en-US", {{kCallerTitle, u"Asset Tag"}, {kCallerPrompt, u"Type the tag"}}}})
                        .Build();
  const efi::HiiHandle caller = machine().Hii().Add(list).value();

  char16_t buffer[9] = u"ab";
  PressLater(100, 0, u'c');
  PressLater(200, 0, kEnter);
  EXPECT_EQ(services.InputTextDialog(caller, kCallerTitle, kCallerPrompt, reinterpret_cast<efi::Char16*>(buffer), 8),
            efi::status::kSuccess);
  EXPECT_EQ(std::u16string_view(buffer), u"abc");
  EXPECT_EQ(TextOf(*TextEntryTree(), kEntryTitleElement), u"Asset Tag");
  EXPECT_EQ(TextOf(*TextEntryTree(), kEntryPromptElement), u"Type the tag");

  PressLater(100, efi::scan::kEsc);
  EXPECT_EQ(services.InputTextDialog(nullptr, kCallerTitle, kCallerPrompt, reinterpret_cast<efi::Char16*>(buffer), 8),
            efi::status::kSuccess);
  EXPECT_EQ(std::u16string_view(buffer), u"abc") << "cancelled";
  EXPECT_EQ(TextOf(*TextEntryTree(), kEntryTitleElement), u"Edit Box") << "the tokens given are ignored";
  EXPECT_EQ(TextOf(*TextEntryTree(), kEntryPromptElement), u"Please input..............");
}

TEST_F(SetupServicesTest, TheProfilePageWithoutAUsbDriveIsALoadErrorAndTheCodecIsNeverCalled) {
  static int calls = 0;
  const efi::OcProfileCallback codec = [](uintptr_t, uintptr_t*, void**) EFIAPI -> int64_t {
    ++calls;
    return 0;
  };
  bool boxShown = false;
  machine().Schedule(fw::Milliseconds(150), [&] { boxShown = pages::GuiShownPage() == ConfirmBoxTree(); });
  PressLater(200, 0, kEnter);
  EXPECT_EQ(services.LaunchOcProfile(codec), efi::status::kLoadError);
  EXPECT_TRUE(boxShown) << "the user is told to plug a drive in";
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(SetupOcProfileCallback(), codec);
  EXPECT_EQ(pages::GuiShownPage(), mainPage.get()) << "the page shown before is not disturbed";
  EXPECT_EQ(services.Reserved(), efi::status::kSuccess);
}

// The variable members another driver reads and writes through, and the defaults it loads.
TEST(SetupServicesVariables, AWrittenValueIsReadBackAndTheDefaultsComeBackIntoTheCache) {
  using namespace engine::rig;
  EngineRig rig;
  FormTables forms;
  forms.Page({{.variable = kSetup, .opcode = OneOfOpcode(4), .manufacturing = {7}, .standard = {3}}});
  forms.Install();
  ASSERT_TRUE(engine::DefaultsLoad().ok());
  ASSERT_TRUE(engine::VarCacheLoad(&engine::EngineVariables().standard).ok());
  efi::SetupServicesProtocol& services = SetupServices();

  const Bytes8 written = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_EQ(services.WriteVariable(kSetup, written.data(), written.size()), efi::status::kSuccess);
  EXPECT_EQ(rig.Stored(kSetup), written) << "into the store";
  EXPECT_EQ(rig.Cached(kSetup), written) << "and read again into the cache";
  uintptr_t size = 0;
  fw::PoolPtr<uint8_t> read(static_cast<uint8_t*>(services.ReadVariable(kSetup, &size)));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(Bytes8(read.get(), read.get() + size), written);

  services.LoadDefaults();
  EXPECT_EQ(rig.Cached(kSetup)[4], 3) << "the standard default, not the manufacturing one";
}

}  // namespace
}  // namespace vorn::features::test
