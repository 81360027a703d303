// The board's picture provider: serves the pictures of the setup's graphical pages by picture
// file GUID and id, from the picture packs in the firmware volumes. A pack is read when its file is
// opened or first asked for, and kept until it is closed or the provider goes; the bytes handed
// out stay valid until then. The protocol's operations take no interface pointer, so one provider
// is installed at a time.
#pragma once

#include <memory>
#include <vector>

#include "board/picture_pack.h"
#include "platform/services/firmware_volume.h"
#include "platform/uefi/protocols/picture_provider.h"

namespace vorn::board {

class PictureProvider {
 public:
  PictureProvider();
  ~PictureProvider() { Uninstall(); }
  PictureProvider(const PictureProvider&) = delete;
  PictureProvider& operator=(const PictureProvider&) = delete;

  // EFI_ALREADY_STARTED while another provider is installed.
  Result<void> Install();
  void Uninstall();

  efi::PictureProviderProtocol* Protocol() { return &protocol_; }

 private:
  struct LoadedFile {
    efi::Guid name;
    fw::RawSection section;
    PicturePack pack;
  };

  static efi::Status EFIAPI Open(const efi::Guid* file);
  static efi::Status EFIAPI Close(const efi::Guid* file);
  static efi::Status EFIAPI Get(const efi::Guid* file, uint16_t id, const void** data, uint64_t* size);
  // Each frame of a strip is stored under its own id: the frame count and index add nothing.
  static efi::Status EFIAPI GetIndexed(const efi::Guid* file, uint16_t id, uint32_t frames, int64_t index,
                                       const void** data, uint64_t* size);
  static efi::Status EFIAPI Unsupported();

  Result<const LoadedFile*> Load(const efi::Guid& file);

  efi::PictureProviderProtocol protocol_{};
  efi::Handle handle_ = nullptr;
  std::vector<std::unique_ptr<LoadedFile>> files_;
};

}  // namespace vorn::board
