#include "board/picture_provider.h"

#include <new>

namespace vorn::board {
namespace {

// The installed provider, for the operations that are called without one.
PictureProvider* installed = nullptr;

}  // namespace

PictureProvider::PictureProvider() {
  protocol_.open = Open;
  protocol_.close = Close;
  for (auto& slot : protocol_.reserved) slot = Unsupported;
  protocol_.get = Get;
  protocol_.reserved2 = Unsupported;
  protocol_.getIndexed = GetIndexed;
}

Result<void> PictureProvider::Install() {
  if (installed != nullptr) return Fail(status::kAlreadyStarted);
  TRY(Check(fw::Boot().InstallProtocolInterface(&handle_, &efi::kPictureProviderProtocolGuid,
                                                efi::InterfaceType::Native, &protocol_)));
  installed = this;
  return Ok();
}

void PictureProvider::Uninstall() {
  if (installed != this) return;
  fw::Boot().UninstallProtocolInterface(handle_, &efi::kPictureProviderProtocolGuid, &protocol_);
  handle_ = nullptr;
  installed = nullptr;
  files_.clear();
}

Result<const PictureProvider::LoadedFile*> PictureProvider::Load(const efi::Guid& file) {
  for (const auto& loaded : files_)
    if (loaded->name == file) return loaded.get();
  auto section = TRY(fw::FvReadRawSection(file, TRY(fw::LocateHandles(efi::kFirmwareVolume2ProtocolGuid))));
  auto pack = TRY(PicturePack::Parse(section.bytes()));
  std::unique_ptr<LoadedFile> loaded(new (std::nothrow_t{}) LoadedFile{file, std::move(section), std::move(pack)});
  if (!loaded) return Fail(status::kOutOfResources);
  files_.push_back(std::move(loaded));
  return files_.back().get();
}

efi::Status EFIAPI PictureProvider::Open(const efi::Guid* file) {
  if (installed == nullptr) return efi::status::kNotStarted;
  if (file == nullptr) return efi::status::kInvalidParameter;
  return installed->Load(*file).status();
}

efi::Status EFIAPI PictureProvider::Close(const efi::Guid* file) {
  if (installed == nullptr) return efi::status::kNotStarted;
  if (file == nullptr) return efi::status::kInvalidParameter;
  auto& files = installed->files_;
  for (auto it = files.begin(); it != files.end(); ++it) {
    if ((*it)->name == *file) {
      files.erase(it);
      return efi::status::kSuccess;
    }
  }
  return efi::status::kNotFound;
}

efi::Status EFIAPI PictureProvider::Get(const efi::Guid* file, uint16_t id, const void** data, uint64_t* size) {
  if (installed == nullptr) return efi::status::kNotStarted;
  if (file == nullptr || data == nullptr || size == nullptr) return efi::status::kInvalidParameter;
  auto loaded = installed->Load(*file);
  if (!loaded) return loaded.status();
  const auto picture = (*loaded)->pack.Find(id);
  if (!picture) return efi::status::kNotFound;
  *data = picture->data();
  *size = picture->size();
  return efi::status::kSuccess;
}

efi::Status EFIAPI PictureProvider::GetIndexed(const efi::Guid* file, uint16_t id, uint32_t frames, int64_t index,
                                               const void** data, uint64_t* size) {
  (void)frames;
  (void)index;
  return Get(file, id, data, size);
}

efi::Status EFIAPI PictureProvider::Unsupported() { return efi::status::kUnsupported; }

}  // namespace vorn::board
