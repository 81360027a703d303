#include <gtest/gtest.h>

#include <vector>

#include "platform/services/firmware.h"
#include "platform/uefi/protocols/graphics_output.h"
#include "tests/firmware/frame_buffer.h"
#include "tests/firmware/machine.h"

namespace vorn::testfw {
namespace {

bool operator==(const efi::BltPixel& a, const efi::BltPixel& b) {
  return a.blue == b.blue && a.green == b.green && a.red == b.red;
}

efi::GraphicsOutputProtocol* Gop() {
  auto gop =
      fw::HandleProtocol<efi::GraphicsOutputProtocol>(fw::System().consoleOutHandle, efi::kGraphicsOutputProtocolGuid);
  EXPECT_TRUE(gop.ok());
  return gop.value_or(nullptr);
}

TEST(Graphics, ModesIncludeTheChosenSizeAnd1024x768) {
  Machine machine(Machine::Options{.screenWidth = 800, .screenHeight = 600});
  efi::GraphicsOutputProtocol* gop = Gop();
  ASSERT_NE(gop, nullptr);
  EXPECT_EQ(gop->mode->info->horizontalResolution, 800u);
  bool has1024 = false;
  for (uint32_t mode = 0; mode < gop->mode->maxMode; ++mode) {
    uintptr_t size = 0;
    efi::GraphicsOutputModeInformation* info = nullptr;
    ASSERT_EQ(gop->QueryMode(gop, mode, &size, &info), efi::status::kSuccess);
    fw::PoolPtr<efi::GraphicsOutputModeInformation> owned(info);
    has1024 |= info->horizontalResolution == 1024 && info->verticalResolution == 768;
  }
  EXPECT_TRUE(has1024);
}

TEST(Graphics, BltDoesAllFourOperationsWithinBounds) {
  Machine machine;
  efi::GraphicsOutputProtocol* gop = Gop();
  ASSERT_NE(gop, nullptr);
  FrameBuffer& screen = machine.Screen();
  efi::BltPixel red{0, 0, 255, 0};
  ASSERT_EQ(gop->Blt(gop, &red, efi::BltOperation::VideoFill, 0, 0, 10, 10, 4, 2, 0), efi::status::kSuccess);
  EXPECT_TRUE(screen.Pixel(13, 11) == red);
  EXPECT_TRUE(screen.Pixel(14, 11) == efi::BltPixel{});

  // A buffer wider than the rectangle, addressed through delta.
  std::vector<efi::BltPixel> picture(8 * 2);
  picture[8 + 1] = efi::BltPixel{255, 0, 0, 0};
  ASSERT_EQ(
      gop->Blt(gop, picture.data(), efi::BltOperation::BufferToVideo, 1, 1, 100, 100, 2, 1, 8 * sizeof(efi::BltPixel)),
      efi::status::kSuccess);
  EXPECT_TRUE(screen.Pixel(100, 100) == picture[9]);

  // Overlapping move one row down keeps the source intact.
  ASSERT_EQ(gop->Blt(gop, nullptr, efi::BltOperation::VideoToVideo, 10, 10, 10, 11, 4, 2, 0), efi::status::kSuccess);
  EXPECT_TRUE(screen.Pixel(10, 12) == red);

  std::vector<efi::BltPixel> back(4);
  ASSERT_EQ(gop->Blt(gop, back.data(), efi::BltOperation::VideoToBltBuffer, 12, 12, 0, 0, 4, 1, 0),
            efi::status::kSuccess);
  EXPECT_TRUE(back[0] == red);
  EXPECT_TRUE(back[2] == efi::BltPixel{});

  EXPECT_EQ(gop->Blt(gop, &red, efi::BltOperation::VideoFill, 0, 0, 1020, 0, 5, 1, 0), efi::status::kInvalidParameter);
  EXPECT_EQ(gop->Blt(gop, &red, efi::BltOperation::VideoFill, 0, 0, 0, 0, 0, 1, 0), efi::status::kInvalidParameter);
  EXPECT_EQ(screen.PixelsSent(), 8u + 2u + 8u);
}

}  // namespace
}  // namespace vorn::testfw
