#include "features/usb/flash_update.h"

#include <gtest/gtest.h>

#include <vector>

#include "features/usb/flash_image.h"
#include "platform/services/firmware.h"
#include "platform/uefi/system_table.h"
#include "tests/features/flash_fixture.h"
#include "tests/firmware/images.h"
#include "tests/firmware/machine.h"

namespace vorn::features::test {
namespace {

class FlashUpdateTest : public ::testing::Test {
 protected:
  FlashUpdateTest() {
    FakeFlash::Reset();
    machine.Install(&runningHandle, efi::kFlashUpdateProtocolGuid, &running);
  }
  Blob Driver(efi::Status result, testfw::ImageSet::Verdict verdict = testfw::ImageSet::Verdict::Allowed) {
    return FakeFlash::Driver(machine, result, verdict);
  }
  void* Installed() { return *fw::LocateProtocolRaw(efi::kFlashUpdateProtocolGuid); }

  testfw::Machine machine;
  efi::FlashUpdateProtocol running{};
  efi::Handle runningHandle = nullptr;
};

TEST_F(FlashUpdateTest, TheImagesDriverReplacesTheRunningOneAndWritesWithAMovingBar) {
  const Blob image = ImageWithDriver(Driver(efi::status::kSuccess));
  ASSERT_TRUE(JxFlashStartImageDriver(image).ok());
  EXPECT_EQ(Installed(), &FakeFlash::protocol);
  auto flash = FlashUpdateLocate();
  ASSERT_TRUE(flash.ok());
  ASSERT_TRUE(JxFlashCheckImage(**flash, image).ok());
  EXPECT_EQ(FakeFlash::mode, efi::kFlashModeUpdate);

  FakeFlash::mode = 0;
  std::string message;
  ASSERT_TRUE(JxFlashWriteImage(image, message, [](uint32_t done) { FakeFlash::shown.push_back(done); }).ok());
  EXPECT_EQ(FakeFlash::mode, efi::kFlashModeUpdate);
  EXPECT_EQ(FakeFlash::shown, (std::vector<uint32_t>{25, 50, 75, 100}));
}

TEST_F(FlashUpdateTest, ARefusedCheckOrWriteIsAFailureWithTheDriversText) {
  ASSERT_TRUE(JxFlashStartImageDriver(ImageWithDriver(Driver(efi::status::kSuccess))).ok());
  FakeFlash::refuse = true;
  EXPECT_EQ(JxFlashCheckImage(FakeFlash::protocol, {}).status(), efi::status::kUnsupported);
  std::string message;
  EXPECT_EQ(JxFlashWriteImage({}, message, nullptr).status(), efi::status::kUnsupported);
  EXPECT_EQ(message, "Flash part busy");
}

TEST_F(FlashUpdateTest, AnImageWhoseDriverCannotRunKeepsTheRunningInterface) {
  const Blob noDriver(8192, 0xFF);
  EXPECT_FALSE(JxFlashStartImageDriver(noDriver).ok());
  EXPECT_EQ(Installed(), &running);
  EXPECT_FALSE(JxFlashStartImageDriver(ImageWithDriver({'M', 'Z', 0, 0})).ok());  // not loadable
  EXPECT_EQ(Installed(), &running);
  EXPECT_FALSE(JxFlashStartImageDriver(ImageWithDriver(Driver(efi::status::kDeviceError))).ok());
  EXPECT_EQ(Installed(), &running);
}

// The platform's security policy may load an image it then forbids to start: that handle is
// unloaded again, not left behind.
TEST_F(FlashUpdateTest, ADriverThePolicyRefusesIsNeitherStartedNorLeftLoaded) {
  using Verdict = testfw::ImageSet::Verdict;
  for (const auto& [verdict, status] : {std::pair{Verdict::SecurityViolation, efi::status::kSecurityViolation},
                                        std::pair{Verdict::AccessDenied, efi::status::kAccessDenied}}) {
    EXPECT_EQ(JxFlashStartImageDriver(ImageWithDriver(Driver(efi::status::kSuccess, verdict))).status(), status);
    EXPECT_TRUE(machine.Images().Starts().empty());
    EXPECT_EQ(machine.Images().LoadedCount(), 0u);
    EXPECT_EQ(Installed(), &running);
  }
}

}  // namespace
}  // namespace vorn::features::test
