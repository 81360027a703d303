#include "core/logo/bgrt.h"

#include <algorithm>
#include <cstring>

#include "core/post/graphics_output.h"
#include "platform/uefi/protocols/boot_logo.h"
#include "platform/uefi/protocols/misc.h"

namespace vorn::engine {
namespace {

constexpr uint32_t FourCharacters(const char (&text)[5]) {
  return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 | uint32_t(uint8_t(text[2])) << 16 |
         uint32_t(uint8_t(text[3])) << 24;
}

constexpr uint32_t kBgrtSignature = FourCharacters("BGRT");
constexpr uint8_t kBgrtRevision = 1;
constexpr uint16_t kBgrtVersion = 1;
// Build settings: who made the table.
constexpr char kOemId[] = "VORN";
constexpr char kOemTableId[] = "VORNLOGO";
constexpr uint32_t kOemRevision = 0x01072009;
constexpr uint32_t kCreatorId = FourCharacters("ZOL ");
constexpr uint32_t kCreatorRevision = 0x00010013;

// The captured image: a 24-bit BMP with the 40-byte info header.
struct [[gnu::packed]] BmpHeaders {
  uint16_t signature;
  uint32_t fileSize;
  uint32_t reserved;
  uint32_t pixelOffset;
  uint32_t headerSize;
  uint32_t width;
  uint32_t height;
  uint16_t planes;
  uint16_t bitsPerPixel;
  uint32_t compression;
  uint32_t imageSize;
  uint32_t unused[4];  // resolutions and colour counts
};
static_assert(sizeof(BmpHeaders) == 54);

constexpr uint16_t kBmpSignature = 'B' | 'M' << 8;
constexpr uint32_t kBmpInfoHeaderSize = 40;
constexpr uint16_t kBmpDepth = 24;
constexpr uint32_t kBytesPerPixel = 3;
// The operating system takes the image from a block of at least this size.
constexpr size_t kMinimumImageBlock = 4 << 20;

uint32_t RowBytes(uint32_t width) { return (width * kBytesPerPixel + 3) & ~3u; }

void WriteBmpHeaders(uint8_t* out, uint32_t width, uint32_t height, uint32_t imageSize) {
  BmpHeaders headers{};
  headers.signature = kBmpSignature;
  headers.fileSize = imageSize + sizeof headers;
  headers.pixelOffset = sizeof headers;
  headers.headerSize = kBmpInfoHeaderSize;
  headers.width = width;
  headers.height = height;
  headers.planes = 1;
  headers.bitsPerPixel = kBmpDepth;
  headers.imageSize = imageSize;
  std::memcpy(out, &headers, sizeof headers);
}

Result<efi::AcpiTableProtocol*> AcpiTables() {
  return fw::LocateProtocol<efi::AcpiTableProtocol>(efi::kAcpiTableProtocolGuid);
}

efi::Status EFIAPI InvalidateBootLogo() {
  BgrtStatusClear();
  return status::kSuccess;
}

efi::BootLogoInvalidateProtocol invalidateInterface = {InvalidateBootLogo};

}  // namespace

uint8_t BgrtChecksum(const BgrtTable& table) {
  BgrtTable copy = table;
  copy.checksum = 0;
  const auto* bytes = reinterpret_cast<const uint8_t*>(&copy);
  uint8_t sum = 0;
  for (size_t i = 0; i < sizeof copy; ++i) sum = uint8_t(sum + bytes[i]);
  return uint8_t(-sum);
}

BgrtTable BgrtBuild(const void* image, uint32_t x, uint32_t y, bool /*displayed*/) {
  BgrtTable table{};
  table.signature = kBgrtSignature;
  table.length = sizeof table;
  table.revision = kBgrtRevision;
  std::memcpy(table.oemId, kOemId, std::min(sizeof table.oemId, sizeof kOemId - 1));
  std::memcpy(table.oemTableId, kOemTableId, std::min(sizeof table.oemTableId, sizeof kOemTableId - 1));
  table.oemRevision = kOemRevision;
  table.creatorId = kCreatorId;
  table.creatorRevision = kCreatorRevision;
  table.version = kBgrtVersion;
  // Installed as not shown: the table is built after the logo is drawn and the status is never
  // set, only cleared again.
  table.status = 0;
  table.imageType = kBgrtImageTypeBmp;
  table.imageAddress = reinterpret_cast<uintptr_t>(image);
  table.imageOffsetX = x;
  table.imageOffsetY = y;
  table.checksum = BgrtChecksum(table);
  return table;
}

Result<fw::PoolPtr<uint8_t>> BgrtImageCapture() {
  efi::GraphicsOutputProtocol* gop = EngineGop();
  const auto area = EngineLogo().recorder.Area();
  if (gop == nullptr || !area || area->width == 0 || area->height == 0) return Fail(status::kNotFound);
  const size_t pixels = size_t(area->width) * area->height;
  auto screen = TRY(fw::PoolNew<efi::BltPixel>(pixels * sizeof(efi::BltPixel), false));
  TRY_STATUS(gop->Blt(gop, screen.get(), efi::BltOperation::VideoToBltBuffer, area->x, area->y, 0, 0, area->width,
                      area->height, 0));

  const uint32_t rowBytes = RowBytes(area->width);
  const uint32_t imageSize = rowBytes * area->height;
  auto bmp = TRY(fw::PoolNew<uint8_t>(std::max<size_t>(imageSize + sizeof(BmpHeaders), kMinimumImageBlock)));
  WriteBmpHeaders(bmp.get(), area->width, area->height, imageSize);
  // Rows bottom-up, blue, green, red; each row padded to four bytes.
  for (uint32_t y = 0; y < area->height; ++y) {
    const efi::BltPixel* in = screen.get() + size_t(area->height - 1 - y) * area->width;
    uint8_t* out = bmp.get() + sizeof(BmpHeaders) + size_t(y) * rowBytes;
    for (uint32_t x = 0; x < area->width; ++x, out += kBytesPerPixel) {
      out[0] = in[x].blue;
      out[1] = in[x].green;
      out[2] = in[x].red;
    }
  }
  return bmp;
}

Result<void> BgrtInstall(fw::PoolPtr<uint8_t> image, uint32_t x, uint32_t y, bool displayed) {
  efi::AcpiTableProtocol* acpi = TRY(AcpiTables());
  BgrtInstallation& installed = EngineBgrt();
  auto table = TRY(fw::PoolNew<BgrtTable>(sizeof(BgrtTable)));
  *table = BgrtBuild(image.get(), x, y, displayed);
  uintptr_t key = 0;
  // The table the operating system would find stays until its successor is in place.
  TRY_STATUS(acpi->InstallAcpiTable(acpi, table.get(), sizeof(BgrtTable), &key));
  if (installed.table != nullptr) BgrtRemove();
  installed.table = table.release();
  installed.key = key;
  (void)image.release();  // the operating system reads it through the table
  return Ok();
}

void BgrtStatusClear() {
  BgrtInstallation& installed = EngineBgrt();
  BgrtTable* table = installed.table;
  if (table == nullptr) return;
  // The checksum takes up what the status gives away, so the table still sums to 0.
  table->checksum = uint8_t(table->checksum + table->status);
  table->status = 0;
  auto acpi = AcpiTables();
  if (!acpi || efi::IsError((*acpi)->UninstallAcpiTable(*acpi, installed.key))) return;
  installed.key = 0;
  (*acpi)->InstallAcpiTable(*acpi, table, sizeof *table, &installed.key);
}

void BgrtRemove() {
  BgrtInstallation& installed = EngineBgrt();
  if (installed.table == nullptr) return;
  auto acpi = AcpiTables();
  if (!acpi || efi::IsError((*acpi)->UninstallAcpiTable(*acpi, installed.key))) return;
  fw::PoolFree(reinterpret_cast<void*>(uintptr_t(installed.table->imageAddress)));
  fw::FreeAndNull(installed.table);
  installed.key = 0;
}

BgrtInstallation& EngineBgrt() {
  static BgrtInstallation installed;
  return installed;
}

Result<void> BootLogoInvalidateInstall(efi::Handle* handle) {
  return Check(fw::Boot().InstallProtocolInterface(handle, &efi::kBootLogoInvalidateProtocolGuid,
                                                   efi::InterfaceType::Native, &invalidateInterface));
}

}  // namespace vorn::engine
