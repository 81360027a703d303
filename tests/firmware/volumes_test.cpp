/*
 * Reads firmware files through the FirmwareVolume2 protocol, first as a driver looking for its own
 * sections and then as a caller taking whole files and listing them. The first test gets from the
 * loaded image to its volume and file name through FindOwnFile, while the second adds a volume and
 * uses its protocol directly. Buffer and size are in-out arguments, so the tests set them again
 * wherever the previous call's values would change the meaning of the next.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/services/firmware.h"
#include "platform/uefi/protocols/device_path.h"
#include "platform/uefi/protocols/firmware_volume.h"
#include "platform/uefi/protocols/loaded_image.h"
#include "tests/firmware/device_paths.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/volume_set.h"

namespace vorn::testfw {
namespace {

// Absent from the driver's volume in the first test, and the only file of the added volume in the
// second.
const efi::Guid kLogoFile = {0x0B6A3E55, 0x1E2F, 0x4D3C, {0x9A, 0x8B, 0x7C, 0x6D, 0x5E, 0x4F, 0x3A, 0x2B}};

// What a driver does to read its own sections: loaded image, its device, the file node at the end.
struct OwnFile {
  efi::FirmwareVolume2Protocol* volume;
  efi::Guid name;
};
// ADD_FAILURE does not end the test, so failures return a null volume that the caller has to check
// for.
OwnFile FindOwnFile() {
  auto image = fw::HandleProtocol<efi::LoadedImageProtocol>(fw::ImageHandle(), efi::kLoadedImageProtocolGuid);
  if (!image.ok()) {
    ADD_FAILURE() << "no loaded image";
    return {};
  }
  auto volume =
      fw::HandleProtocol<efi::FirmwareVolume2Protocol>(image.value()->deviceHandle, efi::kFirmwareVolume2ProtocolGuid);
  if (!volume.ok()) {
    ADD_FAILURE() << "no volume on the image's device";
    return {};
  }
  const efi::DevicePathProtocol* node = image.value()->filePath;
  const efi::DevicePathProtocol* last = node;
  // The last node trails the walk by one, so it holds the node just before the end node, the one
  // that names the file.
  for (; !IsEndNode(node); node = NextNode(node)) last = node;
  EXPECT_EQ(last->subType, efi::device_path::kMediaFirmwareFile);
  efi::Guid name;
  // The GUID follows the node's header directly; it is copied because device path nodes need not
  // be aligned.
  std::memcpy(&name, reinterpret_cast<const uint8_t*>(last) + sizeof(efi::DevicePathProtocol), sizeof name);
  return {volume.value(), name};
}

TEST(FirmwareVolumes, TheDriverFindsAndReadsItsOwnSections) {
  Machine machine;
  machine.DriverFile()
      .AddSection(efi::section_type::kRaw, {1, 2, 3})
      .AddSection(efi::section_type::kRaw, {4, 5, 6, 7, 8});
  const OwnFile own = FindOwnFile();
  ASSERT_NE(own.volume, nullptr);
  EXPECT_EQ(own.name, kDriverFileGuid);

  // The second raw section, into a buffer the service allocates.
  void* buffer = nullptr;
  uintptr_t size = 0;
  uint32_t authentication = 0;
  // Section instances count from 0 among those of the same type, so 1 is the second raw section.
  // The null buffer asks the service to allocate.
  ASSERT_EQ(own.volume->ReadSection(own.volume, &own.name, efi::section_type::kRaw, 1, &buffer, &size, &authentication),
            efi::status::kSuccess);
  fw::PoolPtr<uint8_t> owned(static_cast<uint8_t*>(buffer));
  // Just the 5 bytes of content, without the section header.
  ASSERT_EQ(size, 5u);
  EXPECT_EQ(owned.get()[4], 8);

  // A caller's buffer that is too small gets the start and a warning.
  uint8_t small[2];
  buffer = small;
  size = sizeof small;
  EXPECT_EQ(own.volume->ReadSection(own.volume, &own.name, efi::section_type::kRaw, 1, &buffer, &size, &authentication),
            efi::status::kWarnBufferTooSmall);
  // The two bytes that fit are 4 and 5, the start of the section.
  EXPECT_EQ(small[1], 5);

  // Without this the buffer would still point at the small array. Instance 2 lies past the two raw
  // sections the file has.
  buffer = nullptr;
  EXPECT_EQ(own.volume->ReadSection(own.volume, &own.name, efi::section_type::kRaw, 2, &buffer, &size, &authentication),
            efi::status::kNotFound);
  EXPECT_EQ(
      own.volume->ReadSection(own.volume, &kLogoFile, efi::section_type::kRaw, 0, &buffer, &size, &authentication),
      efi::status::kNotFound);
}

TEST(FirmwareVolumes, FilesReadWholeWithAlignedSectionsAndEnumerateByType) {
  Machine machine;
  FirmwareVolume& volume = machine.Volumes().AddFirmwareVolume(kDriverVolumeGuid);
  volume.AddFile(kLogoFile)
      .AddSection(efi::section_type::kRaw, {0xAA})
      .AddSection(efi::section_type::kRaw, {0xBB, 0xCC});
  efi::FirmwareVolume2Protocol* fv = volume.Protocol();

  void* buffer = nullptr;
  uintptr_t size = 0;
  efi::FvFileType type = 0;
  efi::FvFileAttributes attributes = 0;
  uint32_t authentication = 0;
  ASSERT_EQ(fv->ReadFile(fv, &kLogoFile, &buffer, &size, &type, &attributes, &authentication), efi::status::kSuccess);
  fw::PoolPtr<uint8_t> body(static_cast<uint8_t*>(buffer));
  // Header(4) + 1 byte, padded to 8, then header(4) + 2 bytes, unpadded.
  const std::vector<uint8_t> expected = {5, 0, 0, efi::section_type::kRaw, 0xAA, 0,   0, 0,
                                         6, 0, 0, efi::section_type::kRaw, 0xBB, 0xCC};
  // The length in each header counts the header but not the padding, so the first says 5 although
  // the next section starts at 8. The whole body is 8 + 6 = 14 bytes.
  EXPECT_EQ(std::vector<uint8_t>(body.get(), body.get() + size), expected);
  // The file was added without naming a type.
  EXPECT_EQ(type, efi::fv_file_type::kFreeform);

  // The volume sets the size of the key, and a zeroed key starts the enumeration. The same key
  // goes into the second call, which continues after the file found by the first.
  std::vector<uint8_t> key(fv->keySize, 0);
  efi::Guid name{};
  efi::FvFileType wanted = efi::fv_file_type::kFreeform;
  ASSERT_EQ(fv->GetNextFile(fv, key.data(), &wanted, &name, &attributes, &size), efi::status::kSuccess);
  EXPECT_EQ(name, kLogoFile);
  // The type is both the filter and a result, so it is set again before the next search.
  wanted = efi::fv_file_type::kFreeform;
  EXPECT_EQ(fv->GetNextFile(fv, key.data(), &wanted, &name, &attributes, &size), efi::status::kNotFound);
}

}  // namespace
}  // namespace vorn::testfw
