// The board's profile codec over a stand-in for the setup services: a saved profile restores the
// settings it was made from, damaged, foreign and other-family files change nothing, and the
// tuning form's row hands the codec to the setup's profile page.
#include "board/oc_profile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "board/board_settings.h"
#include "board/forms/board_forms.h"
#include "board/forms/board_forms_install.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/hii.h"
#include "platform/uefi/protocols/setup_services.h"
#include "tests/firmware/machine.h"

namespace vorn::board {
namespace {

std::vector<uint8_t> gSetup;
efi::OcProfileCallback gLaunched = nullptr;
int gLaunches = 0;

efi::Status EFIAPI LaunchPage(efi::OcProfileCallback codec) {
  gLaunched = codec;
  ++gLaunches;
  return efi::status::kSuccess;
}

efi::Status EFIAPI FindSetup(const efi::Char16*, const efi::Guid* guid, void** data, uintptr_t* size) {
  if (*guid != kSetupVariableGuid) return efi::status::kNotFound;
  *data = gSetup.data();
  *size = gSetup.size();
  return efi::status::kSuccess;
}

class OcProfileCodecTest : public ::testing::Test {
 protected:
  OcProfileCodecTest() {
    gSetup.assign(512, 0);
    for (size_t i = 0; i < gSetup.size(); ++i) gSetup[i] = uint8_t(i);
    services.FindVariable = FindSetup;
    services.LaunchOcProfile = LaunchPage;
    gLaunched = nullptr;
    gLaunches = 0;
    efi::Handle handle = nullptr;
    EXPECT_EQ(fw::Boot().InstallProtocolInterface(&handle, &efi::kSetupServicesProtocolGuid, efi::InterfaceType::Native,
                                                  &services),
              efi::status::kSuccess);
  }
  std::vector<uint8_t> Save() {
    uintptr_t size = 0;
    void* data = nullptr;
    EXPECT_EQ(OcProfileCallback(1, &size, &data), 0);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
  }
  int64_t Load(std::vector<uint8_t> file) {
    uintptr_t size = file.size();
    void* data = file.data();
    return OcProfileCallback(0, &size, &data);
  }

  testfw::Machine machine;
  efi::SetupServicesProtocol services{};
};

TEST_F(OcProfileCodecTest, ASavedProfileRestoresTheOverclockingSettings) {
  const std::vector<uint8_t> before = gSetup;
  const std::vector<uint8_t> profile = Save();
  gSetup[setup_offset::kCpuRatio] = 99;
  gSetup[setup_offset::kTras] = 98;
  gSetup[setup_offset::kSataMode] = 97;  // not an overclocking setting: the profile leaves it
  EXPECT_EQ(Load(profile), 0);
  EXPECT_EQ(gSetup[setup_offset::kCpuRatio], before[setup_offset::kCpuRatio]);
  EXPECT_EQ(gSetup[setup_offset::kTras], before[setup_offset::kTras]);
  EXPECT_EQ(gSetup[setup_offset::kSataMode], 97);
}

TEST_F(OcProfileCodecTest, DamagedForeignAndOtherFamilyProfilesChangeNothing) {
  const std::vector<uint8_t> good = Save();
  constexpr size_t kModelAt = 8, kFamilyAt = 24;
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    int64_t result;
  };
  std::vector<Case> cases = {
      {"empty", {}, -1},
      {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 40), -1},
      {"cut", std::vector<uint8_t>(good.begin(), good.end() - 1), -1},
      {"altered", good, -1},
      {"another board", good, -2},
      {"another family", good, -3},
  };
  cases[3].file.back() ^= 1;
  cases[4].file[kModelAt] = 'X';
  cases[5].file[kFamilyAt] ^= 1;
  gSetup[setup_offset::kCpuRatio] = 99;
  for (Case& c : cases) {
    EXPECT_EQ(Load(c.file), c.result) << c.what;
    EXPECT_EQ(gSetup[setup_offset::kCpuRatio], 99) << c.what;
  }
}

TEST_F(OcProfileCodecTest, TheTuningFormsRowOpensTheProfilePageWithTheCodec) {
  ASSERT_TRUE(BoardFormsInstall().ok());
  auto access = fw::LocateProtocol<efi::HiiConfigAccessProtocol>(efi::kHiiConfigAccessProtocolGuid);
  ASSERT_TRUE(access.ok());
  const auto choose = [&](efi::BrowserAction action, efi::QuestionId question) {
    efi::BrowserActionRequest request = 0xFF;
    return (*access)->Callback(*access, action, question, 0, nullptr, &request);
  };
  EXPECT_EQ(choose(efi::browser_action::kChanging, kOcProfileQuestion + 1), efi::status::kUnsupported);
  EXPECT_EQ(choose(efi::browser_action::kRetrieve, kOcProfileQuestion), efi::status::kUnsupported);
  EXPECT_EQ(gLaunches, 0);
  EXPECT_EQ(choose(efi::browser_action::kChanging, kOcProfileQuestion), efi::status::kSuccess);
  EXPECT_EQ(gLaunches, 1);
  EXPECT_EQ(gLaunched, &OcProfileCallback);
}

}  // namespace
}  // namespace vorn::board
