// The flash utility at the flash-update and recovery boots, and screen capture onto drives that
// fill up or go away, over the dialogs' screen.
#include <gtest/gtest.h>

#include <array>

#include "features/usb/flash_page.h"
#include "features/usb/screen_capture.h"
#include "platform/uefi/system_table.h"
#include "tests/features/dialogs_fixture.h"
#include "tests/firmware/file_system.h"
#include "tests/firmware/system_services.h"
#include "tests/firmware/volume_set.h"

namespace vorn::features::test {
namespace {

constexpr efi::Guid kHobListGuid = {0x7739F24C, 0x93D7, 0x11D4, {0x9A, 0x3A, 0x00, 0x90, 0x27, 0x3F, 0xC1, 0x4D}};
constexpr efi::Guid kBoardItemControlGuid = {
    0x0024FD50, 0x3BC1, 0x436C, {0xBD, 0xDD, 0x2C, 0x92, 0x51, 0x5C, 0x12, 0x85}};
constexpr uint32_t kNvBs = 3;

// A hand-off list of two HOBs: the hand-off info table with the boot mode, and the end.
struct HobList {
  explicit HobList(uint32_t bootMode) {
    words[0] = 0x0001 | (16u << 16);  // type, length
    words[2] = 9;                     // version
    words[3] = bootMode;
    words[4] = 0xFFFF | (8u << 16);
  }
  std::array<uint32_t, 6> words{};
};

class UsbScreensTest : public DialogsTest {
 protected:
  UsbScreensTest() {
    JxFlashSetHalt([] {});
    ShowMainPage();
    RunPasses();
  }
  ~UsbScreensTest() override {
    ScreenCaptureRelease();
    JxFlashRelease();
    if (hobs) fw::Boot().InstallConfigurationTable(&kHobListGuid, nullptr);
  }
  void BootIn(uint32_t mode) {
    hobs = std::make_unique<HobList>(mode);
    ASSERT_EQ(fw::Boot().InstallConfigurationTable(&kHobListGuid, hobs->words.data()), efi::status::kSuccess);
  }
  // Answers the box the front end shows `ms` from now with Enter, noting its text.
  void AnswerLater(uint64_t ms, std::u16string& text) {
    machine().Schedule(fw::Milliseconds(ms), [this, &text] {
      if (pages::PageItem* box = ConfirmBoxTree()) text = TextOf(*box, kConfirmTextElement);
      machine().PressKey(0, kEnter);
    });
  }

  std::unique_ptr<HobList> hobs;
};

TEST_F(UsbScreensTest, AFlashBootWithoutAnAcceptedCapsuleSaysUpdateFailedAndGoesOn) {
  BootIn(0x12);
  std::u16string said;
  AnswerLater(200, said);
  JxFlashAutoUpdate();
  EXPECT_EQ(said, u"Update failed!");
  EXPECT_TRUE(machine().Resets().empty());
}

TEST_F(UsbScreensTest, TheRecoveryBootOffersNoMethodPageAndLeavingResets) {
  // The board offers the internet update, and the setup services are not there at this boot.
  std::vector<uint8_t> items(29, 0);
  items[24] = 1;
  machine().Variables().Seed(u"SIBoardItemControl", kBoardItemControlGuid, kNvBs, items);
  machine().Volumes().AddFileSystem(u"STICK");
  BootIn(0x20);
  JxFlashRun();
  RunPasses();
  ASSERT_NE(JxFlashPageTree(), nullptr);
  EXPECT_EQ(UpdateMethodTree(), nullptr);
  EXPECT_EQ(pages::GuiShownPage(), JxFlashPageTree());
  std::u16string asked;
  AnswerLater(30, asked);
  Press(efi::scan::kEsc);
  EXPECT_EQ(machine().Resets().size(), 1u);
}

// The driver's trace, as the status code records hold it.
std::string TraceOf(const testfw::Machine& machine) {
  std::string trace;
  for (const auto& record : machine.StatusCodes()) trace.append(record.data.begin(), record.data.end());
  return trace;
}

class CaptureTest : public UsbScreensTest {
 protected:
  // F12, then Enter on the first drive; the notice that follows is answered.
  void CaptureOnFirstDrive() {
    ScreenCaptureKey();
    RunPasses();
    EXPECT_EQ(pages::GuiShownPage(), CaptureChooserTree());
    std::u16string said;
    AnswerLater(30, said);
    Press(0, kEnter);
  }
};

TEST_F(CaptureTest, AFullDriveIsReportedAsAFailure) {
  machine().Volumes().AddFileSystem(u"STICK").FillUp();
  CaptureOnFirstDrive();
  EXPECT_NE(TraceOf(machine()).find("screen capture not written"), std::string::npos);
  EXPECT_EQ(pages::GuiShownPage(), mainPage.get());
}

TEST_F(CaptureTest, ADriveThatGoesAwayIsReportedAsAFailure) {
  testfw::FileSystemVolume& stick = machine().Volumes().AddFileSystem(u"STICK");
  ScreenCaptureKey();
  RunPasses();
  machine().Volumes().Remove(stick);
  std::u16string said;
  AnswerLater(30, said);
  Press(0, kEnter);
  EXPECT_NE(TraceOf(machine()).find("screen capture file not made"), std::string::npos);
  EXPECT_EQ(pages::GuiShownPage(), mainPage.get());
}

TEST_F(CaptureTest, ACaptureInsideAQuestionLeavesTheQuestionOpenAndUnanswered) {
  testfw::FileSystemVolume& stick = machine().Volumes().AddFileSystem(u"STICK");
  pages::FrontLinks().screenCaptureKey = ScreenCaptureKey;
  // F12 while the question waits: the capture saves, its notice is answered, the question stays.
  machine().Schedule(fw::Milliseconds(100), [this] { machine().PressKey(efi::scan::kF12, 0); });
  machine().Schedule(fw::Milliseconds(200), [this] { machine().PressKey(0, kEnter); });
  std::u16string notice;
  AnswerLater(400, notice);
  bool questionBack = false;
  machine().Schedule(fw::Milliseconds(700), [this, &questionBack] {
    questionBack = pages::GuiShownPage() == ConfirmBoxTree() &&
                   TextOf(*ConfirmBoxTree(), kConfirmTextElement) == u"Save configuration?";
    machine().PressKey(efi::scan::kRight, 0);
  });
  machine().Schedule(fw::Milliseconds(800), [this] { machine().PressKey(0, kEnter); });
  uint8_t answer = 0xFF;
  GuiMessageBoxTokens(strings::kSaveSetupValues, strings::kSaveConfigurationQuestion, uint8_t(MessageBoxType::YesNo),
                      &answer);
  EXPECT_TRUE(questionBack);
  EXPECT_EQ(answer, uint8_t(pages::DialogAnswer::Cancel)) << "No, not the capture's Ok";
  const auto files = stick.List(u"");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(stick.ReadFile(files[0])->size(), 54u + 4u * kWidth * kHeight);
}

}  // namespace
}  // namespace vorn::features::test
