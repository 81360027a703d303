#include "features/usb/flash_update.h"

#include <gtest/gtest.h>

#include <vector>

#include "features/usb/flash_image.h"
#include "platform/services/firmware.h"
#include "platform/uefi/system_table.h"
#include "tests/firmware/images.h"
#include "tests/firmware/machine.h"

namespace vorn::features::test {
namespace {

using Blob = std::vector<uint8_t>;

void Put(Blob& out, uint64_t value, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

// A volume holding the flash driver file with `code` as its PE32 section.
Blob ImageWithDriver(const Blob& code) {
  Blob out(16, 0);
  out.resize(32, 0);
  Put(out, 4096, 8);
  Put(out, 0x4856465F, 4);
  Put(out, 0, 4);
  Put(out, 72, 2);
  Put(out, 0, 6);
  out.resize(72, 0);
  const auto* name = reinterpret_cast<const uint8_t*>(&kFlashDriverFileGuid);
  out.insert(out.end(), name, name + 16);
  Put(out, 0, 2);
  out.push_back(0x07);
  out.push_back(0);
  Put(out, 24 + 4 + code.size(), 3);
  out.push_back(0xF8);
  Put(out, 4 + code.size(), 3);
  out.push_back(0x10);
  out.insert(out.end(), code.begin(), code.end());
  out.resize(4096, 0xFF);
  return out;
}

// The flash driver an image carries, as the tests' firmware runs it.
struct FakeFlash {
  static inline uint32_t mode = 0;
  static inline uint32_t counter = 0;
  static inline bool refuse = false;
  static inline std::vector<uint32_t> shown;
  static inline efi::FlashInfoBlock info{};
  static inline efi::FlashUpdateProtocol protocol{};

  static uint32_t EFIAPI Write(const void*, efi::FlashProgressCallback progress, uint64_t) {
    if (refuse) return 1;
    for (int step = 0; step < 4; ++step) {
      counter -= 25;
      progress();
    }
    return 0;
  }
  static uint32_t EFIAPI Check(const void*, efi::FlashProgressCallback, uint64_t) { return refuse ? 1 : 0; }

  static void Reset() {
    mode = 0;
    counter = 100;
    refuse = false;
    shown.clear();
    info = {};
    info.modeWord = &mode;
    info.progress = &counter;
    info.model = "VORN-B1";
    info.errorText = "Flash part busy";
    protocol = {.reserved = 0, .info = &info, .Write = Write, .Check = Check};
  }
};

class FlashUpdateTest : public ::testing::Test {
 protected:
  FlashUpdateTest() {
    FakeFlash::Reset();
    machine.Install(&runningHandle, efi::kFlashUpdateProtocolGuid, &running);
  }
  Blob Driver(efi::Status result, testfw::ImageSet::Verdict verdict = testfw::ImageSet::Verdict::Allowed) {
    return machine.Images().Register("flash",
                                     [result](efi::Handle, efi::SystemTable*) {
                                       if (efi::IsError(result)) return result;
                                       efi::Handle handle = nullptr;
                                       return fw::Boot().InstallProtocolInterface(
                                           &handle, &efi::kFlashUpdateProtocolGuid, efi::InterfaceType::Native,
                                           &FakeFlash::protocol);
                                     },
                                     {.verdict = verdict, .driver = true});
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
