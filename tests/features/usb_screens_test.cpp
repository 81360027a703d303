// The flash utility at the flash-update and recovery boots, and screen capture onto drives that
// fill up or go away, over the dialogs' screen.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "core/hii/hii_strings.h"
#include "features/board/board_info.h"
#include "features/usb/flash_page.h"
#include "features/usb/screen_capture.h"
#include "pages/tree/page_walks.h"
#include "platform/uefi/hob.h"
#include "platform/uefi/setup_variables.h"
#include "platform/uefi/system_table.h"
#include "tests/features/dialogs_fixture.h"
#include "tests/features/flash_fixture.h"
#include "tests/firmware/file_system.h"
#include "tests/firmware/system_services.h"
#include "tests/firmware/volume_set.h"

namespace vorn::features::test {
namespace {

constexpr const efi::Guid& kHobListGuid = efi::kHobListGuid;
constexpr const efi::Guid& kBoardItemControlGuid = efi::kBoardItemControlGuid;
constexpr uint32_t kNvBs = 3;

// A hand-off list: the hand-off info table with the boot mode, perhaps a capsule, and the end.
struct HobList {
  explicit HobList(uint32_t bootMode, const std::vector<uint8_t>* capsule) {
    Put(0x0001, 16, uint32_t{9}, bootMode);  // version, boot mode
    if (capsule != nullptr) Put(0x000B, 24, uint64_t(uintptr_t(capsule->data())), uint64_t(capsule->size()));
    Put(0xFFFF, 8);
  }
  template <typename... T>
  void Put(uint16_t type, uint16_t length, T... fields) {
    const size_t at = bytes.size();
    bytes.resize(at + length, 0);
    std::memcpy(&bytes[at], &type, sizeof type);
    std::memcpy(&bytes[at + 2], &length, sizeof length);
    size_t field = at + 8;
    ((std::memcpy(&bytes[field], &fields, sizeof fields), field += sizeof fields), ...);
  }
  std::vector<uint8_t> bytes;
};

// The update capsule a flash-update boot leaves in memory: the board's capsule header around an
// EFI capsule whose image follows its own header.
std::vector<uint8_t> UpdateCapsule(const std::vector<uint8_t>& image) {
  constexpr const efi::Guid& kUpdateCapsuleGuid = vorn::features::kDefaultCapsuleGuid;
  constexpr uint32_t kHeaderSize = 32;
  std::vector<uint8_t> out(2 * kHeaderSize, 0);
  std::memcpy(&out[0], &kUpdateCapsuleGuid, sizeof kUpdateCapsuleGuid);
  std::memcpy(&out[16], &kHeaderSize, sizeof kHeaderSize);
  const uint32_t innerSize = uint32_t(kHeaderSize + image.size());
  const uint16_t imageOffset = kHeaderSize;
  std::memcpy(&out[kHeaderSize], &kCapsuleGuid, sizeof kCapsuleGuid);
  std::memcpy(&out[kHeaderSize + 16], &kHeaderSize, sizeof kHeaderSize);
  std::memcpy(&out[kHeaderSize + 24], &innerSize, sizeof innerSize);
  std::memcpy(&out[kHeaderSize + 28], &imageOffset, sizeof imageOffset);
  out.insert(out.end(), image.begin(), image.end());
  return out;
}

class UsbScreensTest : public DialogsTest {
 protected:
  UsbScreensTest() {
    JxFlashSetHalt([] {});
    FakeFlash::Reset();
    ShowMainPage();
    RunPasses();
  }
  ~UsbScreensTest() override {
    ScreenCaptureRelease();
    JxFlashRelease();
    if (hobs) fw::Boot().InstallConfigurationTable(&kHobListGuid, nullptr);
  }
  void BootIn(uint32_t mode, const std::vector<uint8_t>* capsule = nullptr) {
    hobs = std::make_unique<HobList>(mode, capsule);
    ASSERT_EQ(fw::Boot().InstallConfigurationTable(&kHobListGuid, hobs->bytes.data()), efi::status::kSuccess);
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

// A flash-update boot runs without the setup services. Whatever fails on the way, the write
// included, says so and goes on into setup without a reset.
TEST_F(UsbScreensTest, AFlashBootWhoseCapsuleIsMissingOrRefusedSaysUpdateFailedAndDoesNotReset) {
  const std::vector<uint8_t> capsule =
      UpdateCapsule(ImageWithDriver(FakeFlash::Driver(machine(), efi::status::kSuccess)));
  const struct {
    const char* what;
    bool withCapsule, refuseCheck, refuseWrite;
    int writes;
  } cases[] = {
      {"no capsule", false, false, false, 0},
      {"the check refused", true, true, false, 0},
      {"the write refused", true, false, true, 1},
  };
  for (const auto& c : cases) {
    FakeFlash::Reset();
    FakeFlash::refuse = c.refuseCheck;
    FakeFlash::refuseWrite = c.refuseWrite;
    BootIn(0x12, c.withCapsule ? &capsule : nullptr);
    std::u16string said;
    AnswerLater(1000, said);
    JxFlashAutoUpdate();
    EXPECT_EQ(said, u"Update failed!") << c.what;
    EXPECT_EQ(FakeFlash::writes, c.writes) << c.what;
    EXPECT_TRUE(machine().Resets().empty()) << c.what;
  }
}

// The capsule is written without a question; the notice then waits, and the reset comes five
// seconds on without an answer.
TEST_F(UsbScreensTest, AFlashBootWritesTheCapsuleAndResetsEvenWhenNobodyAnswers) {
  const std::vector<uint8_t> capsule =
      UpdateCapsule(ImageWithDriver(FakeFlash::Driver(machine(), efi::status::kSuccess)));
  BootIn(0x12, &capsule);
  size_t resetsEarly = 99, resetsLate = 99;
  machine().Schedule(fw::Milliseconds(4500), [&] { resetsEarly = machine().Resets().size(); });
  machine().Schedule(fw::Milliseconds(7000), [&] {
    resetsLate = machine().Resets().size();
    machine().PressKey(0, kEnter);
  });
  JxFlashAutoUpdate();
  EXPECT_EQ(FakeFlash::writes, 1);
  EXPECT_EQ(FakeFlash::counter, 0u);
  EXPECT_EQ(resetsEarly, 0u);
  EXPECT_EQ(resetsLate, 1u) << "the timer's reset, the notice unanswered";
  EXPECT_EQ(machine().Resets().size(), 2u) << "and the reset after the notice";
}

TEST_F(UsbScreensTest, TheRecoveryBootOffersNoMethodPageAndLeavingResets) {
  // The board offers the internet update, and the setup services are not there at this boot.
  std::vector<uint8_t> items(29, 0);
  items[24] = 1;
  machine().Variables().Seed(u"SIBoardItemControl", kBoardItemControlGuid, kNvBs, items);
  machine().Volumes().AddFileSystem(u"STICK");
  BootIn(0x20);
  machine().FailVariableWrite(1, efi::status::kWriteProtected);
  EXPECT_EQ(JxFlashRun(), efi::status::kWriteProtected) << "the status of clearing the update request";
  RunPasses();
  ASSERT_NE(JxFlashPageTree(), nullptr);
  EXPECT_EQ(UpdateMethodTree(), nullptr);
  EXPECT_EQ(pages::GuiShownPage(), JxFlashPageTree());
  std::u16string asked;
  AnswerLater(30, asked);
  Press(efi::scan::kEsc);
  EXPECT_EQ(machine().Resets().size(), 1u);
}

// "via Internet" is a choice first: the network is brought up, and the internet page opened, only
// when it is pressed again (or "Next" after it).
struct NetworkCalls {
  static inline int enables = 0, opens = 0;
};

TEST_F(UsbScreensTest, TheInternetMethodEnablesTheNetworkOnlyOnceItIsChosen) {
  std::vector<uint8_t> items(29, 0);
  items[24] = 1;  // the board offers the internet update
  machine().Variables().Seed(u"SIBoardItemControl", kBoardItemControlGuid, kNvBs, items);
  JxFlashNet() = {.enableNetworkStack = [] { return ++NetworkCalls::enables, true; },
                  .openPage = [] { ++NetworkCalls::opens; }};
  (void)JxFlashRun();
  RunPasses();
  ASSERT_NE(UpdateMethodTree(), nullptr);
  ASSERT_EQ(pages::GuiShownPage(), UpdateMethodTree());
  auto pressInternet = [this] {
    app().BroadcastSetFocus(ElementOf(*UpdateMethodTree(), 700463)->View());
    Press(0, kEnter);
  };
  pressInternet();
  EXPECT_EQ(NetworkCalls::enables, 0) << "the first press only marks the choice";
  EXPECT_EQ(NetworkCalls::opens, 0);
  pressInternet();
  EXPECT_EQ(NetworkCalls::enables, 1);
  EXPECT_EQ(NetworkCalls::opens, 1);
  JxFlashNet() = {};
}

// A file chosen in the utility is read, its own driver identifies it, and the question names what
// the driver read; No leaves the chip as it was and the utility on the screen.
TEST_F(UsbScreensTest, AChosenImageIsIdentifiedAndNoToTheUpdateWritesNothing) {
  testfw::FileSystemVolume& stick = machine().Volumes().AddFileSystem(u"STICK");
  stick.WriteFile(u"NEW.CAP", ImageWithDriver(FakeFlash::Driver(machine(), efi::status::kSuccess)));
  stick.WriteFile(u"NOTES.TXT", std::string("not listed"));
  JxFlashRun();
  RunPasses();
  Press(0, kEnter);  // the drive: its root is listed and the file list focused
  ASSERT_EQ(JxFlashListing().size(), 1u);
  std::u16string question;
  PressLater(200, 0, kEnter);  // the file
  PressLater(400, 0, kEnter);  // "Do you want to read this file?" Yes
  machine().Schedule(fw::Milliseconds(700), [this, &question] {
    if (pages::PageItem* box = ConfirmBoxTree()) question = TextOf(*box, kConfirmTextElement);
    machine().PressKey(efi::scan::kRight, 0);
  });
  PressLater(900, 0, kEnter);  // No
  machine().Schedule(fw::Milliseconds(1500), [] { app().SetModalDone(true); });
  app().RunModalLoop();
  app().SetModalDone(false);
  EXPECT_EQ(question, u"BIOS information:\n  Model: VORN-B1\n  Ver. 4107\n  Date: 12/01/2026");
  EXPECT_EQ(FakeFlash::writes, 0);
  EXPECT_EQ(FakeFlash::counter, 100u);
  EXPECT_EQ(pages::GuiShownPage(), JxFlashPageTree());
}

// The utility reads its own keys: a save key there saves nothing behind its back, while the
// screen capture still works over it.
struct HotKeyCount {
  static inline int saves = 0, captures = 0;
};

TEST_F(UsbScreensTest, TheUtilityKeepsTheHotKeysButTheCapture) {
  using Count = HotKeyCount;
  pages::FrontLinks().hotKeySave = [] { ++Count::saves; };
  pages::FrontLinks().screenCaptureKey = [] { ++Count::captures; };
  JxFlashRun();
  RunPasses();
  ASSERT_EQ(pages::GuiShownPage(), JxFlashPageTree());
  Press(efi::scan::kF10);
  Press(efi::scan::kF12);
  EXPECT_EQ(Count::saves, 0);
  EXPECT_EQ(Count::captures, 1);
  EXPECT_EQ(pages::GuiShownPage(), JxFlashPageTree());
}

// The driver's trace, as the status code records hold it.
std::string TraceOf(const testfw::Machine& machine) {
  std::string trace;
  for (const auto& record : machine.StatusCodes()) trace.append(record.data.begin(), record.data.end());
  return trace;
}

class CaptureTest : public UsbScreensTest {
 protected:
  // F12, then Enter on the first drive; the notice that follows is answered, and its text is
  // what the user was told.
  std::u16string CaptureOnFirstDrive() {
    ScreenCaptureKey();
    RunPasses();
    EXPECT_EQ(pages::GuiShownPage(), CaptureChooserTree());
    std::u16string said;
    AnswerLater(30, said);
    Press(0, kEnter);
    return said;
  }
};

TEST_F(CaptureTest, AFullDriveIsReportedAsAFailure) {
  machine().Volumes().AddFileSystem(u"STICK").FillUp();
  EXPECT_EQ(CaptureOnFirstDrive(), u"USB flash drive is out of resources.");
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
  EXPECT_EQ(said, u"USB flash drive with NTFS format is not supported.");
  EXPECT_NE(TraceOf(machine()).find("screen capture file not made"), std::string::npos);
  EXPECT_EQ(pages::GuiShownPage(), mainPage.get());
}

TEST_F(CaptureTest, NoDriveIsSaidAndASavedCaptureNamesItsFile) {
  std::u16string said;
  AnswerLater(30, said);
  ScreenCaptureKey();
  RunPasses();
  EXPECT_EQ(said, u"Please ensure that USB flash drive with available \r\nspace is plugged in, and try again.")
      << "F12 without a USB drive";
  EXPECT_EQ(pages::GuiShownPage(), mainPage.get());

  testfw::FileSystemVolume& stick = machine().Volumes().AddFileSystem(u"STICK");
  const std::u16string saved = CaptureOnFirstDrive();
  const auto files = stick.List(u"");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(saved.rfind(u"Image saved in fs0:\\", 0), 0u) << std::string(saved.begin(), saved.end());
  EXPECT_NE(saved.find(files[0].substr(files[0].find_last_of(u'\\') + 1)), std::u16string::npos);
}

TEST_F(CaptureTest, TheDriveListHasThePopupListsBand) {
  machine().Volumes().AddFileSystem(u"STICK");
  ScreenCaptureKey();
  RunPasses();
  ASSERT_EQ(pages::GuiShownPage(), CaptureChooserTree());
  pages::PageItem* list = pages::PageItemFindById(*CaptureChooserTree(), 40977);
  ASSERT_NE(list, nullptr);
  std::optional<uint32_t> band;
  for (const pages::AttributeRecord& record : list->attributes)
    if (record.id == pages::Attr{1019}) band = record.U32();
  EXPECT_EQ(band, 0x991CECFEu) << "the focused drive sits on the list's band";
  Press(efi::scan::kEsc);
}

// The capture scans the drives for its own chooser; the flash utility's list of them, which its
// rows name, stays as the utility made it.
TEST_F(CaptureTest, ACaptureOverTheFlashUtilityLeavesItsDrivesAsItHadThem) {
  testfw::FileSystemVolume& stick = machine().Volumes().AddFileSystem(u"STICK");
  JxFlashRun();
  RunPasses();
  ASSERT_EQ(pages::GuiShownPage(), JxFlashPageTree());
  ASSERT_EQ(UsbVolumes().Count(), 1u);
  CaptureOnFirstDrive();
  EXPECT_EQ(stick.List(u"").size(), 1u);
  EXPECT_EQ(UsbVolumes().Count(), 1u);
  EXPECT_EQ(UsbVolumes().names, std::vector<std::u16string>{u"fs0:\\"});
  EXPECT_EQ(pages::GuiShownPage(), JxFlashPageTree());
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

// F12 while the capture's own notice is up does nothing: a second capture would take the notice
// for the page to go back to, and leave setup with no dialog running but its hot keys off.
TEST_F(CaptureTest, FTwelveOverTheCapturesNoticeIsIgnored) {
  testfw::FileSystemVolume& stick = machine().Volumes().AddFileSystem(u"STICK");
  pages::FrontLinks().screenCaptureKey = ScreenCaptureKey;
  ScreenCaptureKey();
  RunPasses();
  ASSERT_EQ(pages::GuiShownPage(), CaptureChooserTree());
  bool noticeUp = false;
  machine().Schedule(fw::Milliseconds(30), [this, &noticeUp] {
    noticeUp = pages::GuiShownPage() == ConfirmBoxTree();
    machine().PressKey(efi::scan::kF12, 0);
  });
  std::u16string said;
  AnswerLater(130, said);
  Press(0, kEnter);
  EXPECT_TRUE(noticeUp);
  EXPECT_EQ(pages::GuiShownPage(), mainPage.get());
  EXPECT_FALSE(pages::Gui().dialogActive) << "no dialog runs, so the hot keys work";
  EXPECT_EQ(stick.List(u"").size(), 1u);
}

}  // namespace
}  // namespace vorn::features::test
