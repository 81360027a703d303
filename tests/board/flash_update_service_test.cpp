#include "board/flash/flash_update_service.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "board/board_settings.h"
#include "board/flash/firmware_identity.h"
#include "board/flash/flash_part.h"
#include "board/flash/sha256.h"
#include "platform/services/firmware.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/variable_store.h"

namespace vorn::board {
namespace {

using Blob = std::vector<uint8_t>;

std::string Hex(const Sha256Digest& digest) {
  std::string text;
  for (const uint8_t byte : digest) text += "0123456789abcdef"[byte >> 4], text += "0123456789abcdef"[byte & 15];
  return text;
}

TEST(Sha256, KnownDigests) {
  const std::string abc = "abc";
  EXPECT_EQ(Hex(Sha256Of(AsBytes(abc.data(), abc.size()))),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // Several blocks, fed in pieces that straddle the block edges.
  const std::string million(1'000'000, 'a');
  Sha256 hash;
  for (size_t at = 0; at < million.size(); at += 997)
    hash.Update(AsBytes(million.data() + at, std::min<size_t>(997, million.size() - at)));
  EXPECT_EQ(Hex(hash.Finish()), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

FirmwareIdentity Identity(const char* model, const char* high, const char* low) {
  FirmwareIdentity identity;
  std::snprintf(identity.model, sizeof identity.model, "%s", model);
  std::snprintf(identity.versionHigh, sizeof identity.versionHigh, "%s", high);
  std::snprintf(identity.versionLow, sizeof identity.versionLow, "%s", low);
  std::snprintf(identity.date, sizeof identity.date, "%s", "12/01/2026");
  return identity;
}

// An image as tools/make_cap.py lays it out: the header block, then the body.
Blob Image(const char* model = kFirmwareModel) {
  Blob file(4096 + 2048);
  for (size_t i = 0; i < file.size(); ++i) file[i] = uint8_t(i * 7);
  BoardCapsuleHeader header{};
  header.capsuleGuid = kCapsuleGuid;
  header.headerSize = 4096;
  header.capsuleImageSize = uint32_t(file.size());
  header.imageOffset = 4096;
  header.identity = Identity(model, "41", "07").ToRecord();
  std::memcpy(file.data(), &header, sizeof header);
  const Sha256Digest digest = ImageDigest(file);
  std::memcpy(file.data() + offsetof(BoardCapsuleHeader, identity) + offsetof(FirmwareIdentityRecord, digest),
              digest.data(), digest.size());
  return file;
}

class FlashUpdateService : public ::testing::Test {
 protected:
  FlashUpdateService() { EXPECT_TRUE(FlashUpdateInstall(FlashPartRead()).ok()); }
  ~FlashUpdateService() override { FlashUpdateUninstall(); }

  efi::FlashUpdateProtocol& Flash() {
    auto flash = fw::LocateProtocol<efi::FlashUpdateProtocol>(efi::kFlashUpdateProtocolGuid);
    if (!flash) throw std::runtime_error("the flash update protocol is not installed");
    return **flash;
  }

  testfw::Machine machine;
  static inline std::vector<uint32_t> counted;
  static void EFIAPI Progress() { counted.push_back(*FlashUpdateInterface().info->progress); }
};

TEST_F(FlashUpdateService, RunsTheBuiltInFirmwareUntilAWrite) {
  efi::FlashInfoBlock& info = *Flash().info;
  EXPECT_STREQ(info.model, kFirmwareModel);
  EXPECT_STREQ(info.versionHigh, kFirmwareVersionHigh);
  EXPECT_STREQ(info.date, kFirmwareDate);
}

TEST_F(FlashUpdateService, ChecksShowsAndWritesAnImageCountingDownFrom100) {
  const Blob image = Image();
  efi::FlashUpdateProtocol& flash = Flash();
  ASSERT_EQ(flash.Check(image.data(), nullptr, efi::kFlashWholeImage), 0u);
  EXPECT_STREQ(flash.info->versionHigh, "41");
  EXPECT_STREQ(flash.info->versionLow, "07");
  EXPECT_EQ(*flash.info->progress, kFlashProgressSteps);
  counted.clear();
  ASSERT_EQ(flash.Write(image.data(), Progress, efi::kFlashWholeImage), 0u);
  ASSERT_EQ(counted.size(), kFlashProgressSteps);
  EXPECT_EQ(counted.front(), kFlashProgressSteps - 1);
  EXPECT_EQ(counted.back(), 0u);
  const FirmwareIdentity now = FlashPartRead();
  EXPECT_STREQ(now.versionHigh, "41");
  EXPECT_STREQ(now.versionLow, "07");
}

TEST_F(FlashUpdateService, RefusesBrokenImagesAndWritesNothing) {
  struct Case {
    const char* what;
    Blob image;
    const char* error;
  };
  Blob altered = Image();
  altered[5000] ^= 1;
  Blob notOurs = Image();
  notOurs[32] = 'X';  // the identity's signature
  std::vector<Case> cases = {
      {"altered", altered, "The image does not match its digest."},
      {"wrong model", Image("TARNE B200"), "The image is for another model."},
      {"not an image", notOurs, "Not a firmware image of this board."},
  };
  efi::FlashUpdateProtocol& flash = Flash();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NE(flash.Check(c.image.data(), nullptr, efi::kFlashWholeImage), 0u);
    EXPECT_STREQ(flash.info->errorText, c.error);
    EXPECT_NE(flash.Write(c.image.data(), Progress, efi::kFlashWholeImage), 0u);
    EXPECT_FALSE(machine.Variables().Read(u"VornFlashPart", kFlashPartGuid).has_value());
  }
  // A file shorter than its header says is found out when the whole file is at hand.
  Blob truncated = Image();
  truncated.resize(truncated.size() - 1);
  EXPECT_EQ(CheckFirmwareImage(truncated, kFirmwareModel).fault, ImageFault::Truncated);
}

}  // namespace
}  // namespace vorn::board
