// Boot images of the in-memory firmware. A test registers a fake image (a name and an entry
// function) and gets the bytes that stand for it; written into a file on a volume, into a
// firmware-volume file or handed over as a buffer, those bytes are what LoadImage finds. LoadImage
// makes an image handle with Loaded Image on it, StartImage calls the entry with the machine's
// system table, and Exit and UnloadImage behave as the firmware's own:
//
//   auto bytes = machine.Images().Register("grub", [](efi::Handle, efi::SystemTable*) {
//     return efi::status::kSuccess; });
//   machine.Volumes().AddFileSystem(u"ESP").WriteFile(u"\\EFI\\BOOT\\BOOTX64.EFI", bytes);
//
// An image loaded and never started nor unloaded is reported as a leak when the machine goes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/uefi/protocols/loaded_image.h"
#include "tests/firmware/device_paths.h"

namespace vorn::testfw {

class ProtocolDatabase;
class PoolAllocator;

class ImageSet {
 public:
  using Entry = std::function<efi::Status(efi::Handle image, efi::SystemTable* system)>;

  // What the platform's security policy says of an image when it is loaded.
  enum class Verdict {
    Allowed,
    SecurityViolation,  // loaded, but may not be started: LoadImage returns a handle with the error
    AccessDenied,       // not loaded
  };
  struct ImageOptions {
    Verdict verdict = Verdict::Allowed;
    bool driver = false;  // a driver that returns success stays loaded; an application is unloaded
  };

  // One LoadImage call, whatever it gave.
  struct LoadRecord {
    std::string name;  // the image found, empty when none
    DevicePathBytes path;
    bool bootPolicy;
    efi::Status status;
  };
  // One image started: what it found in its Loaded Image protocol.
  struct StartRecord {
    std::string name;
    std::vector<uint8_t> loadOptions;
    efi::Status status;  // what StartImage returned
  };

  ImageSet(ProtocolDatabase& protocols, PoolAllocator& pool, efi::SystemTable& system);
  ~ImageSet();
  ImageSet(const ImageSet&) = delete;
  ImageSet& operator=(const ImageSet&) = delete;

  // ---- For tests -------------------------------------------------------------------------------
  std::vector<uint8_t> Register(const std::string& name, Entry entry, ImageOptions options);
  std::vector<uint8_t> Register(const std::string& name, Entry entry) {
    return Register(name, std::move(entry), ImageOptions{});
  }
  const std::vector<LoadRecord>& Loads() const { return loads_; }
  const std::vector<StartRecord>& Starts() const { return starts_; }
  // Names of the images started, in order.
  std::vector<std::string> StartedNames() const;
  size_t LoadedCount() const { return loaded_.size(); }
  // One test failure for each image still loaded that was never started.
  void ReportLeaks();

  // ---- The services ----------------------------------------------------------------------------
  efi::Status Load(bool bootPolicy, efi::Handle parent, const efi::DevicePathProtocol* path, const void* buffer,
                   size_t size, efi::Handle* image);
  efi::Status Start(efi::Handle image, uintptr_t* exitDataSize, efi::Char16** exitData);
  efi::Status Exit(efi::Handle image, efi::Status status, uintptr_t exitDataSize, efi::Char16* exitData);
  efi::Status Unload(efi::Handle image);

 private:
  struct Registered;
  struct Loaded;

  const Registered* Recognise(const std::vector<uint8_t>& bytes) const;
  Loaded* Find(efi::Handle image);
  bool ReadFromFileSystem(const efi::DevicePathProtocol* path, efi::Handle& device, DevicePathBytes& filePath,
                          std::vector<uint8_t>& bytes, efi::Status& status);
  bool ReadFromFirmwareVolume(const efi::DevicePathProtocol* path, efi::Handle& device, DevicePathBytes& filePath,
                              std::vector<uint8_t>& bytes, efi::Status& status);
  void Forget(Loaded& image);

  ProtocolDatabase& protocols_;
  PoolAllocator& pool_;
  efi::SystemTable& system_;
  std::vector<std::unique_ptr<Registered>> registered_;
  std::vector<std::unique_ptr<Loaded>> loaded_;
  std::vector<LoadRecord> loads_;
  std::vector<StartRecord> starts_;
  std::vector<efi::Handle> running_;  // images inside StartImage, innermost last
};

}  // namespace vorn::testfw
