#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/services/firmware.h"
#include "platform/uefi/protocols/loaded_image.h"
#include "tests/firmware/device_paths.h"
#include "tests/firmware/images.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/volume_set.h"

namespace vorn::testfw {
namespace {

efi::Status Load(Machine& machine, const DevicePathBytes& path, efi::Handle* image) {
  return fw::Boot().LoadImage(true, machine.Image(), const_cast<efi::DevicePathProtocol*>(AsPath(path)), nullptr, 0,
                              image);
}

DevicePathBytes FileOn(const DevicePathBytes& volume, const std::u16string& name) {
  DevicePathBytes path(volume.begin(), volume.end() - 4);
  const auto node = FilePathNode(name);
  path.insert(path.end(), node.begin(), node.end());
  const auto end = EndNode();
  path.insert(path.end(), end.begin(), end.end());
  return path;
}

TEST(Images, LoadFromAFileStartWithOptionsAndExitWithData) {
  Machine machine;
  const auto volume = Path({PciNode(0x1F, 2), UsbNode(1, 0)});
  auto& fs = machine.Volumes().AddFileSystem(u"ESP", volume);
  efi::Handle seenDevice = nullptr;
  fs.WriteFile(u"\\EFI\\tool.efi", machine.Images().Register("tool", [&](efi::Handle self, efi::SystemTable* system) {
    efi::LoadedImageProtocol* loaded = nullptr;
    system->bootServices->HandleProtocol(self, &efi::kLoadedImageProtocolGuid, reinterpret_cast<void**>(&loaded));
    seenDevice = loaded->deviceHandle;
    auto* data = static_cast<efi::Char16*>(fw::PoolAllocate(6).value());
    std::copy_n(u"ok", 3, data);
    system->bootServices->Exit(self, efi::status::kAborted, 6, data);
    ADD_FAILURE() << "Exit returned";
    return efi::status::kSuccess;
  }));

  efi::Handle image = nullptr;
  ASSERT_EQ(Load(machine, FileOn(volume, u"\\EFI\\tool.efi"), &image), efi::status::kSuccess);
  auto* loaded = static_cast<efi::LoadedImageProtocol*>(machine.Find(image, efi::kLoadedImageProtocolGuid));
  uint8_t options[] = {1, 2, 3};
  loaded->loadOptions = options;
  loaded->loadOptionsSize = sizeof options;
  uintptr_t exitSize = 0;
  efi::Char16* exitData = nullptr;
  EXPECT_EQ(fw::Boot().StartImage(image, &exitSize, &exitData), efi::status::kAborted);
  EXPECT_EQ(std::u16string(exitData), u"ok");
  fw::PoolFree(exitData);
  EXPECT_EQ(seenDevice, machine.Volumes().HandleOf(fs));
  EXPECT_EQ(machine.Images().Starts()[0].loadOptions, (std::vector<uint8_t>{1, 2, 3}));
  // An application is gone once it returned.
  EXPECT_EQ(machine.Find(image, efi::kLoadedImageProtocolGuid), nullptr);

  EXPECT_EQ(Load(machine, FileOn(volume, u"\\missing.efi"), &image), efi::status::kNotFound);
  fs.WriteFile(u"\\junk.efi", std::string("not an image"));
  EXPECT_EQ(Load(machine, FileOn(volume, u"\\junk.efi"), &image), efi::status::kLoadError);
}

TEST(Images, ARefusedImageIsHandedOutUnstartableAndALeftImageIsALeak) {
  auto refused = [] {
    Machine machine;
    auto bytes =
        machine.Images().Register("unsigned", [](efi::Handle, efi::SystemTable*) { return efi::status::kSuccess; },
                                  {.verdict = ImageSet::Verdict::SecurityViolation});
    efi::Handle image = nullptr;
    EXPECT_EQ(fw::Boot().LoadImage(false, machine.Image(), nullptr, bytes.data(), bytes.size(), &image),
              efi::status::kSecurityViolation);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(fw::Boot().StartImage(image, nullptr, nullptr), efi::status::kSecurityViolation);
  };
  EXPECT_NONFATAL_FAILURE(refused(), "loaded and never started nor unloaded");

  Machine machine;
  auto bytes = machine.Images().Register("denied", [](efi::Handle, efi::SystemTable*) { return efi::status::kSuccess; },
                                         {.verdict = ImageSet::Verdict::AccessDenied});
  efi::Handle image = nullptr;
  EXPECT_EQ(fw::Boot().LoadImage(false, machine.Image(), nullptr, bytes.data(), bytes.size(), &image),
            efi::status::kAccessDenied);
  EXPECT_EQ(image, nullptr);
  auto good = machine.Images().Register("good", [](efi::Handle, efi::SystemTable*) { return efi::status::kSuccess; });
  ASSERT_EQ(fw::Boot().LoadImage(false, machine.Image(), nullptr, good.data(), good.size(), &image),
            efi::status::kSuccess);
  EXPECT_EQ(fw::Boot().UnloadImage(image), efi::status::kSuccess);
  EXPECT_EQ(fw::Boot().UnloadImage(image), efi::status::kInvalidParameter);
}

TEST(Images, LoadsAFileOfAFirmwareVolume) {
  Machine machine;
  constexpr efi::Guid kFile = {0x12345678, 1, 2, {3}};
  auto& volume = machine.Volumes().AddFirmwareVolume({0x9, 9, 9, {9}});
  volume.AddFile(kFile, efi::fv_file_type::kApplication)
      .AddSection(efi::section_type::kPe32, machine.Images().Register("fv", [](efi::Handle, efi::SystemTable*) {
        return efi::status::kSuccess;
      }));
  DevicePathBytes path(volume.DevicePath().begin(), volume.DevicePath().end() - EndNode().size());
  const auto node = FirmwareFileNode(kFile);
  path.insert(path.end(), node.begin(), node.end());
  const auto end = EndNode();
  path.insert(path.end(), end.begin(), end.end());

  efi::Handle image = nullptr;
  ASSERT_EQ(Load(machine, path, &image), efi::status::kSuccess);
  EXPECT_EQ(fw::Boot().StartImage(image, nullptr, nullptr), efi::status::kSuccess);
  EXPECT_EQ(machine.Images().StartedNames(), (std::vector<std::string>{"fv"}));
}

}  // namespace
}  // namespace vorn::testfw
