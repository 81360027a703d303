#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include "core/hooks/hook_table.h"
#include "core/logo/bgrt.h"
#include "core/logo/gop_mode.h"
#include "core/logo/logo_draw.h"
#include "core/logo/post_logos.h"
#include "graphics/codecs/bmp_decoder.h"
#include "platform/uefi/protocols/boot_logo.h"
#include "tests/core/logo_fixtures.h"
#include "tests/firmware/pool_allocator.h"

namespace vorn::engine {
namespace {

using testing::LogoMachine;
using testing::SolidBmp;

constexpr uint32_t kLogoColour = 0x2F80ED;

struct PlacementCase {
  LogoAlignment alignment;
  LogoSize image;
  Resolution screen;
  int64_t x, y;
  ScreenPoint expected;
};

TEST(LogoPlacement, NineAlignmentsAndTheGoldenHeight) {
  const PlacementCase cases[] = {
      {LogoAlignment::TopLeft, {100, 50}, {1000, 800}, 7, 9, {7, 9}},
      {LogoAlignment::TopCentre, {100, 50}, {1000, 800}, 7, 9, {450, 9}},
      {LogoAlignment::TopRight, {100, 50}, {1000, 800}, 7, 9, {893, 9}},
      {LogoAlignment::CentreRight, {100, 50}, {1000, 800}, 7, 9, {893, 375}},
      {LogoAlignment::BottomRight, {100, 50}, {1000, 800}, 7, 9, {893, 741}},
      {LogoAlignment::BottomCentre, {100, 50}, {1000, 800}, 7, 9, {450, 741}},
      {LogoAlignment::BottomLeft, {100, 50}, {1000, 800}, 7, 9, {7, 741}},
      {LogoAlignment::CentreLeft, {100, 50}, {1000, 800}, 7, 9, {7, 375}},
      // A picture within 40 % of the screen has its middle at 38.2 % of the height ...
      {LogoAlignment::Golden, {200, 100}, {1000, 1000}, 0, 0, {400, 332}},
      // ... a larger one is centred.
      {LogoAlignment::Golden, {500, 500}, {1000, 1000}, 0, 0, {250, 250}},
      {LogoAlignment::Custom, {100, 50}, {1000, 800}, 7, 9, {7, 9}},
      // Halves round towards zero when the picture is wider than the screen.
      {LogoAlignment::TopCentre, {1005, 50}, {1000, 800}, 0, 0, {-2, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(uint32_t(c.alignment));
    const ScreenPoint at = AlignedPosition(c.alignment, c.image, c.screen, c.x, c.y);
    EXPECT_EQ(at.x, c.expected.x);
    EXPECT_EQ(at.y, c.expected.y);
  }
}

TEST(LogoPlacement, APictureOverTheEdgeIsClippedAndRecorded) {
  LogoMachine m(320, 200);
  // Each pixel names its own position, so the clipped source can be told.
  auto image = gfx::Bitmap::Create(8, 6);
  ASSERT_TRUE(image);
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 0; x < 8; ++x) image->At(x, y) = uint32_t(0x100000 + (y << 8) + x);
  EngineLogo().recorder.Start();
  BltImageAligned(BltViewOf(*image), LogoAlignment::TopLeft, -3, -2);
  BltImageAligned(BltViewOf(*image), LogoAlignment::BottomRight, -4, 0);  // hangs over the right edge
  EngineLogo().recorder.Stop();

  EXPECT_EQ(m.Pixel(0, 0), 0x100203u);  // source (3, 2)
  EXPECT_EQ(m.Pixel(4, 3), 0x100507u);  // source (7, 5), the last one
  EXPECT_EQ(m.Pixel(5, 0), 0u);
  EXPECT_EQ(m.Pixel(316, 194), 0x100000u);  // drawn from x 316, cut at 320
  EXPECT_EQ(m.Pixel(319, 199), 0x100503u);
  const auto area = EngineLogo().recorder.Area();
  ASSERT_TRUE(area);
  EXPECT_EQ(area->x, 0u);
  EXPECT_EQ(area->y, 0u);
  EXPECT_EQ(area->width, 320u);
  EXPECT_EQ(area->height, 200u);
}

TEST(LogoImage, ScaledLogoKeepsItsShapeWithItsMiddleAtTheGoldenHeight) {
  LogoMachine m(1920, 1080);
  LogoState& logo = EngineLogo();
  logo.scaling = true;
  logo.recorder.Start();
  const auto shown = LogoImageShow(SolidBmp(1000, 500, kLogoColour), LogoAlignment::TopCentre, 0, 0, true);
  logo.recorder.Stop();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->width, 768u);
  EXPECT_EQ(shown->height, 384u);
  const auto area = logo.recorder.Area();
  ASSERT_TRUE(area);
  EXPECT_EQ(area->x, 576u);
  EXPECT_EQ(area->y, 412u - 192u);
  EXPECT_EQ(area->width, 768u);
  EXPECT_EQ(m.Pixel(576, 220), kLogoColour);
  EXPECT_EQ(m.Pixel(576 + 767, 220 + 383), kLogoColour);
  EXPECT_EQ(m.Pixel(575, 300), 0u);
  EXPECT_EQ(logo.lastResolution.width, 1920u);
}

TEST(LogoImage, AnUnscaledLogoTooLargeForTheScreenChangesTheModeOrIsNotDrawn) {
  {
    LogoMachine m(1024, 768);
    const auto shown = LogoImageShow(SolidBmp(1100, 800, kLogoColour), LogoAlignment::TopLeft, 0, 0, false);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(m.ScreenIsBlack());
  }
  {
    LogoMachine m(1024, 768);
    ASSERT_TRUE(LogoImageShow(SolidBmp(1200, 1000, kLogoColour), LogoAlignment::TopLeft, 0, 0, true));
    EXPECT_EQ(m.machine.Screen().Width(), 1280u);  // the nearest mode, which holds it
    EXPECT_EQ(m.Pixel(1199, 999), kLogoColour);
  }
  {
    // The nearest mode may still be too small: then the logo stays off the screen.
    LogoMachine m(1024, 768);
    ASSERT_TRUE(LogoImageShow(SolidBmp(1100, 800, kLogoColour), LogoAlignment::TopLeft, 0, 0, true));
    EXPECT_EQ(m.machine.Screen().Width(), 1024u);
    EXPECT_TRUE(m.ScreenIsBlack());
  }
}

TEST(LogoImage, ScalingIsBilinearInFixedPoint) {
  auto source = gfx::Bitmap::Create(2, 1);
  auto scaled = gfx::Bitmap::Create(4, 1);
  ASSERT_TRUE(source && scaled);
  source->At(0, 0) = 0x000000;
  source->At(1, 0) = 0xFF40FF;
  ImageScaleBilinear(*source, *scaled);
  EXPECT_EQ(scaled->At(0, 0), 0x000000u);
  EXPECT_EQ(scaled->At(1, 0), 0x7F207Fu);  // halfway, rounded down
  EXPECT_EQ(scaled->At(2, 0), 0xFF40FFu);
  EXPECT_EQ(scaled->At(3, 0), 0xFF40FFu);  // the last column repeats
}

std::vector<uint8_t> SceneLogo(int width, int height) {
  return gfx::testing::EncodeJpeg(gfx::testing::MakeScene(width, height), width, height);
}

uint8_t SumOf(const std::vector<uint8_t>& bytes) { return uint8_t(std::accumulate(bytes.begin(), bytes.end(), 0u)); }

TEST(QuietLogo, ScaledModeLeavesABootLogoTableWithAValidChecksum) {
  LogoMachine m;
  m.AddLogo(kQuietBootLogoFileGuid, SceneLogo(600, 300));
  m.SetLogoMode(LogoMode::ScaledLogo);
  QuietLogoShow();

  ASSERT_EQ(m.acpi.tables.size(), 1u);
  const std::vector<uint8_t> bytes = m.acpi.tables.begin()->second;
  ASSERT_EQ(bytes.size(), 56u);
  EXPECT_EQ(SumOf(bytes), 0);
  BgrtTable table;
  std::memcpy(&table, bytes.data(), sizeof table);
  EXPECT_EQ(std::memcmp(&table.signature, "BGRT", 4), 0);
  EXPECT_EQ(table.length, 56u);
  EXPECT_EQ(table.revision, 1);
  EXPECT_EQ(table.version, 1);
  EXPECT_EQ(table.status, 0);  // installed as not shown
  EXPECT_EQ(table.imageType, kBgrtImageTypeBmp);
  EXPECT_EQ(std::memcmp(&table.creatorId, "ZOL ", 4), 0);
  // 600 x 300 scaled into 40 % of 1024 x 768: 409 wide, its middle at 38.2 % of the height.
  EXPECT_EQ(table.imageOffsetX, (1024u - 409u) / 2);
  EXPECT_EQ(table.imageOffsetY, 293u - 204u / 2);

  // The image is the drawn logo, read back as a bottom-up 24-bit BMP in a block of 4 MiB or more.
  const auto* bmp = reinterpret_cast<const uint8_t*>(uintptr_t(table.imageAddress));
  ASSERT_NE(bmp, nullptr);
  EXPECT_GE(m.machine.Pool().SizeOf(bmp), size_t(4) << 20);
  auto decoded = gfx::BmpToBlt(AsBytes(bmp, m.machine.Pool().SizeOf(bmp)));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width(), 409);
  EXPECT_EQ(decoded->height(), 204);
  for (const auto& [x, y] : {std::pair{0, 0}, {408, 0}, {200, 100}, {408, 203}})
    EXPECT_EQ(decoded->At(x, y) & 0xFFFFFF,
              m.Pixel(table.imageOffsetX + uint32_t(x), table.imageOffsetY + uint32_t(y)));

  // The setup prompt stands 60 pixels above the bottom, below the logo.
  EXPECT_GT(m.LitPixels(0, 768 - 60 - 19, 1024, 19), 100u);
}

TEST(QuietLogo, ClearingTheStatusReinstallsTheSameTableAndRemovalFreesIt) {
  LogoMachine m;
  m.AddLogo(kQuietBootLogoFileGuid, SceneLogo(320, 160));
  m.SetLogoMode(LogoMode::ScaledLogo);
  QuietLogoShow();
  ASSERT_EQ(m.acpi.tables.size(), 1u);
  const std::vector<uint8_t> installed = m.acpi.tables.begin()->second;

  // Other drivers clear it through the engine's protocol.
  efi::Handle handle = nullptr;
  ASSERT_TRUE(BootLogoInvalidateInstall(&handle));
  auto invalidate = fw::LocateProtocol<efi::BootLogoInvalidateProtocol>(efi::kBootLogoInvalidateProtocolGuid);
  ASSERT_TRUE(invalidate);
  EXPECT_EQ((*invalidate)->Invalidate(), efi::status::kSuccess);
  EXPECT_EQ(m.acpi.uninstalls, 1);
  ASSERT_EQ(m.acpi.tables.size(), 1u);
  EXPECT_EQ(m.acpi.tables.begin()->second, installed);

  // A new table that cannot be installed leaves the one the operating system would find.
  BgrtTable* const before = EngineBgrt().table;
  m.acpi.refuseInstalls = true;
  auto image = fw::PoolNew<uint8_t>(64);
  ASSERT_TRUE(image);
  EXPECT_FALSE(BgrtInstall(std::move(*image), 1, 2, true));
  EXPECT_EQ(EngineBgrt().table, before);
  ASSERT_EQ(m.acpi.tables.size(), 1u);
  EXPECT_EQ(m.acpi.tables.begin()->second, installed);
  m.acpi.refuseInstalls = false;

  BgrtRemove();
  EXPECT_TRUE(m.acpi.tables.empty());
  EXPECT_EQ(EngineBgrt().table, nullptr);
  m.machine.Uninstall(handle, efi::kBootLogoInvalidateProtocolGuid, *invalidate);
}

TEST(QuietLogo, PlainQuietBootPlacesTheLogoAndInstallsNoTable) {
  LogoMachine m;
  m.AddLogo(kQuietBootLogoFileGuid, SolidBmp(300, 150, kLogoColour));
  m.SetLogoMode(LogoMode::QuietBoot);
  QuietLogoShow();
  // Unscaled, golden: centred across, its middle at 38.2 % of 768.
  EXPECT_EQ(m.Pixel(362, 218), kLogoColour);
  EXPECT_EQ(m.Pixel(361, 218), 0u);
  EXPECT_EQ(m.Pixel(362 + 299, 218 + 149), kLogoColour);
  EXPECT_EQ(m.Pixel(362, 217), 0u);
  EXPECT_TRUE(m.acpi.tables.empty());
  EXPECT_EQ(EngineLogo().lastLogo.width, 300u);
  EXPECT_GT(m.LitPixels(0, 768 - 60 - 19, 1024, 19), 100u);
}

TEST(QuietLogo, ADamagedLogoIsRefusedAndTheBootGoesOn) {
  const auto jpeg = SceneLogo(200, 100);
  auto cutJpeg = jpeg;
  cutJpeg.resize(jpeg.size() / 2);
  auto bmp = SolidBmp(64, 32, kLogoColour);
  auto shortBmp = bmp;
  shortBmp.resize(bmp.size() - 64);  // rows run past the end
  const std::vector<uint8_t> cases[] = {
      cutJpeg,
      gfx::testing::EncodeJpeg(gfx::testing::MakeScene(64, 32), 64, 32, {.lumaVertical = 1}),  // 4:2:2
      gfx::testing::EncodeJpeg(gfx::testing::MakeScene(64, 32), 64, 32, {.progressive = true}),
      shortBmp,
      {'G', 'I', 'F', '8', '9', 'a'},
  };
  for (const auto& file : cases) {
    LogoMachine m;
    m.AddLogo(kQuietBootLogoFileGuid, file);
    m.SetLogoMode(LogoMode::ScaledLogo);
    QuietLogoShow();
    EXPECT_TRUE(m.ScreenIsBlack());  // no logo and no prompt
    EXPECT_TRUE(m.acpi.tables.empty());
  }
}

// A badge provider with a list of BMPs, each with its place.
struct Badge {
  std::vector<uint8_t> image;
  efi::BadgingAttribute attribute;
  uintptr_t x, y;
};

class BadgeProvider {
 public:
  BadgeProvider(testfw::Machine& machine, std::vector<Badge> badges) : badges_(std::move(badges)) {
    current = this;
    interface_.GetImage = GetImage;
    machine.Install(&handle_, efi::kOemBadgingProtocolGuid, &interface_);
  }
  static inline BadgeProvider* current = nullptr;

 private:
  static efi::Status EFIAPI GetImage(efi::OemBadgingProtocol*, uint32_t* instance, efi::BadgingFormat* format,
                                     uint8_t** image, uintptr_t* size, efi::BadgingAttribute* attribute, uintptr_t* x,
                                     uintptr_t* y) {
    auto& badges = current->badges_;
    if (*instance >= badges.size()) return efi::status::kNotFound;
    const Badge& badge = badges[*instance];
    auto copy = fw::PoolAllocate(badge.image.size());
    std::memcpy(*copy, badge.image.data(), badge.image.size());
    *image = static_cast<uint8_t*>(*copy);
    *size = badge.image.size();
    *format = efi::BadgingFormat::Bmp;
    *attribute = badge.attribute;
    *x = badge.x;
    *y = badge.y;
    ++*instance;
    return efi::status::kSuccess;
  }

  std::vector<Badge> badges_;
  efi::OemBadgingProtocol interface_{};
  efi::Handle handle_ = nullptr;
};

TEST(QuietLogo, BadgesAreDrawnWhereTheyAsk) {
  LogoMachine m;
  BadgeProvider badges(m.machine, {{SolidBmp(40, 20, 0xFF0000), efi::BadgingAttribute::LowerRight, 10, 30},
                                   {SolidBmp(16, 16, 0x00FF00), efi::BadgingAttribute::UpperLeft, 5, 6}});
  QuietLogoShow();
  EXPECT_EQ(m.Pixel(1024 - 40 - 10, 768 - 20 - 30), 0xFF0000u);
  EXPECT_EQ(m.Pixel(1024 - 10, 768 - 30), 0u);
  EXPECT_EQ(m.Pixel(5, 6), 0x00FF00u);
  EXPECT_TRUE(m.acpi.tables.empty());
}

// Records what the logo asks of the text screen.
class RecordingTextScreen final : public PostTextScreen {
 public:
  TextGeometry Size() const override { return size; }
  void SetSize(TextGeometry value) override { size = value; }
  void ScreenMatchTextMode() override { ++matches; }
  void PostMessageAreaMoveTo(uint32_t topRow) override { messageTop = topRow; }

  TextGeometry size = kEngineTextGeometry;
  int matches = 0;
  int64_t messageTop = -1;
};

int logoAfterRuns = 0;
void CountLogoAfter() { ++logoAfterRuns; }

TEST(TextPostScreen, TheLogoStaysOnTheScreenAndTheMessagesMoveBelowIt) {
  LogoMachine m;
  RecordingTextScreen screen;
  AttachPostTextScreen(&screen);
  static constexpr HookHandler kLogoAfter[] = {CountLogoAfter};
  static constexpr HookEntry kHooks[] = {{HookId::HOOK_LOGO_AFTER, kLogoAfter}};
  InstallHookTable(kHooks);
  logoAfterRuns = 0;
  m.AddLogo(kTextPostLogoFileGuid, SolidBmp(160, 40, kLogoColour));

  PostLogoShowText();

  // At the top left of the 100 x 31 text area, centred on the screen: (1024 - 800) / 2, (768 - 589) / 2.
  EXPECT_EQ(m.Pixel(112, 89), kLogoColour);
  EXPECT_EQ(m.Pixel(112 + 159, 89 + 39), kLogoColour);
  EXPECT_EQ(m.Pixel(111, 89), 0u);
  EXPECT_EQ(LogoMachine::clears, 1);  // before the logo, not after it
  EXPECT_EQ(screen.messageTop, 3);    // 40 pixels take three 19-pixel rows
  EXPECT_EQ(logoAfterRuns, 1);
  EXPECT_EQ(EnginePostFlow().status, PostStatus::TextPostScreen);
  InstallHookTable({});
}

TEST(TextPostScreen, AfterTheBootMenuWasAskedForOnlyTheScreenIsCleared) {
  LogoMachine m;
  RecordingTextScreen screen;
  AttachPostTextScreen(&screen);
  m.AddLogo(kTextPostLogoFileGuid, SolidBmp(160, 40, kLogoColour));
  EnginePostFlow().status = PostStatus::BootMenuRequested;
  PostLogoShowText();
  EXPECT_TRUE(m.ScreenIsBlack());
  EXPECT_EQ(screen.messageTop, -1);
  EXPECT_EQ(EnginePostFlow().status, PostStatus::BootMenuRequested);
}

TEST(TextPostScreen, AConsoleLargerThanTheEngineIsMatchedToIt) {
  LogoMachine m;
  RecordingTextScreen screen;
  screen.size = {70, 20};  // smaller than every mode the console has
  AttachPostTextScreen(&screen);
  PostLogoShowText();
  EXPECT_EQ(screen.matches, 1);
}

// An EDID base block whose first detailed timing is `width` x `height`.
std::vector<uint8_t> Edid(uint32_t width, uint32_t height, bool native) {
  std::vector<uint8_t> edid(128, 0);
  edid[24] = native ? 0x02 : 0x00;
  edid[56] = uint8_t(width);
  edid[58] = uint8_t((width >> 8) << 4);
  edid[59] = uint8_t(height);
  edid[61] = uint8_t((height >> 8) << 4);
  return edid;
}

struct EdidCase {
  const char* name;
  Resolution machine;
  std::optional<std::vector<uint8_t>> edid;
  LogoMode mode;
  Resolution expected;
};

TEST(ScreenMode, TheMonitorsNativeSizeThenItsShapeThen1024x768) {
  const EdidCase cases[] = {
      {"no EDID", {800, 600}, std::nullopt, LogoMode::ScaledLogo, {1024, 768}},
      {"the native size", {800, 600}, Edid(1280, 1024, true), LogoMode::ScaledLogo, {1280, 1024}},
      {"the same shape", {800, 600}, Edid(1500, 1200, true), LogoMode::ScaledLogo, {1280, 1024}},
      {"no native timing", {800, 600}, Edid(1280, 1024, false), LogoMode::ScaledLogo, {1024, 768}},
      {"not the scaled logo: only cleared", {800, 600}, Edid(1280, 1024, true), LogoMode::QuietBoot, {800, 600}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogoMachine m(c.machine.width, c.machine.height);
    m.SetLogoMode(c.mode);
    std::vector<uint8_t> edid = c.edid.value_or(std::vector<uint8_t>{});
    efi::EdidActiveProtocol active{uint32_t(edid.size()), edid.data()};
    efi::Handle display = m.machine.Consoles().OutHandle();
    if (c.edid) m.machine.Install(&display, efi::kEdidActiveProtocolGuid, &active);
    GopModeFromEdid();
    EXPECT_EQ(m.machine.Screen().Width(), c.expected.width);
    EXPECT_EQ(m.machine.Screen().Height(), c.expected.height);
    if (c.edid) m.machine.Uninstall(display, efi::kEdidActiveProtocolGuid, &active);
  }
}

// The platform's logo protocol with one BMP.
class PlatformLogo {
 public:
  PlatformLogo(testfw::Machine& machine, std::vector<uint8_t> bmp) : bmp_(std::move(bmp)) {
    current = this;
    interface_.GetImage = GetImage;
    interface_.Finish = Finish;
    machine.Install(&handle_, efi::kOemLogoProtocolGuid, &interface_);
  }
  static inline PlatformLogo* current = nullptr;
  int finished = 0;

 private:
  static efi::Status EFIAPI GetImage(efi::OemLogoProtocol*, uintptr_t* x, uintptr_t* y, uint8_t** image) {
    *x = 30;
    *y = 40;
    *image = current->bmp_.data();
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI Finish(efi::OemLogoProtocol*) {
    ++current->finished;
    return efi::Warning(7);
  }

  std::vector<uint8_t> bmp_;
  efi::OemLogoProtocol interface_{};
  efi::Handle handle_ = nullptr;
};

TEST(PlatformLogo, IsDrawnAtItsPlaceAndTheProtocolsAnswerReturned) {
  {
    LogoMachine m;
    EXPECT_EQ(OemLogoShow(), efi::status::kNotFound);
  }
  LogoMachine m;
  PlatformLogo logo(m.machine, SolidBmp(20, 10, kLogoColour));
  EXPECT_EQ(OemLogoShow(), efi::Warning(7));
  EXPECT_EQ(logo.finished, 1);
  EXPECT_EQ(m.Pixel(30, 40), kLogoColour);
  EXPECT_EQ(m.Pixel(49, 49), kLogoColour);
  EXPECT_EQ(m.Pixel(50, 40), 0u);
}

}  // namespace
}  // namespace vorn::engine
