#include "features/usb/capture_bmp.h"

#include <cstring>

#include "features/usb/usb_files.h"
#include "platform/services/firmware.h"

namespace vorn::features {
namespace {

constexpr uint32_t kBmpInfoHeaderSize = 40;
constexpr uint16_t kBmpPlanes = 1;
constexpr uint16_t kBmpBitsPerPixel = 32;
constexpr uint32_t kBmpUncompressed = 0;

}  // namespace

Result<void> CaptureWriteBmp(efi::FileProtocol* file, const CapturedFrame& frame) {
  const size_t rowBytes = size_t(frame.width) * kBmpBytesPerPixel;
  const size_t imageBytes = rowBytes * frame.height;
  if (frame.pixels.size() < imageBytes) return Fail(efi::status::kBadBufferSize);
  const size_t fileBytes = sizeof(BmpFileHeader) + imageBytes;
  if (fileBytes > UINT32_MAX) return Fail(efi::status::kBadBufferSize);
  auto buffer = fw::PoolNew<uint8_t>(fileBytes, false);
  if (!buffer) return Fail(efi::status::kOutOfResources);
  const BmpFileHeader header{
      .signature = {'B', 'M'},
      .fileSize = uint32_t(fileBytes),
      .reserved = 0,
      .pixelOffset = sizeof(BmpFileHeader),
      .infoSize = kBmpInfoHeaderSize,
      .width = int32_t(frame.width),
      .height = int32_t(frame.height),
      .planes = kBmpPlanes,
      .bitsPerPixel = kBmpBitsPerPixel,
      .compression = kBmpUncompressed,
      .imageSize = uint32_t(imageBytes),
      .horizontalResolution = 0,
      .verticalResolution = 0,
      .coloursUsed = 0,
      .importantColours = 0,
  };
  uint8_t* out = buffer->get();
  std::memcpy(out, &header, sizeof header);
  out += sizeof header;
  for (size_t row = frame.height; row-- > 0; out += rowBytes)
    std::memcpy(out, frame.pixels.data() + row * rowBytes, rowBytes);
  return UsbFileWrite(file, Bytes(buffer->get(), fileBytes));
}

}  // namespace vorn::features
