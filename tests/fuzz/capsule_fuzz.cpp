// A firmware image from a USB drive or the update server: the capsule header and its identity
// (the board's check), then the walk through its volumes, files and sections, LZMA-compressed and
// volume-image sections included, to the flash driver's PE32 section.
#include <cstddef>
#include <cstdint>

#include "board/board_settings.h"
#include "board/flash/firmware_identity.h"
#include "features/usb/flash_image.h"
#include "tests/fuzz/fuzz_firmware.h"

namespace {

// A found section must lie wholly in memory the search owns or the file holds: its last byte is
// read.
void Touch(vorn::Bytes data) {
  if (data.empty()) return;
  volatile uint8_t last = data[data.size() - 1];
  (void)last;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorn::features;
  const vorn::Bytes file(data, size);
  (void)vorn::board::CheckFirmwareImage(file, vorn::board::kFirmwareModel);
  if (size >= sizeof(vorn::board::BoardCapsuleHeader)) (void)vorn::board::ClaimedImageSize(data);
  vorn::fuzz::InFirmware([&](vorn::testfw::Machine&) {
    (void)CapsuleClaimsMore(file);
    const vorn::Bytes image = CapsuleImage(file);
    ImageSearch search;
    if (auto driver = search.FindSection(image, kFlashDriverFileGuid, section_type::kPe32)) Touch(driver->data);
    ImageSearch files;
    if (auto found = files.FindFfsFile(image, kFlashDriverFileGuid)) Touch(*found);
    ImageSearch stream;
    if (auto section = stream.FindSectionInStream(file, section_type::kPe32)) Touch(section->data);
  });
  return 0;
}
