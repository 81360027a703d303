#include "tests/firmware/images.h"

#include <cstring>
#include <string_view>

#include "platform/uefi/protocols/file_system.h"
#include "platform/uefi/protocols/firmware_volume.h"
#include "tests/firmware/fault.h"
#include "tests/firmware/pool_allocator.h"
#include "tests/firmware/protocol_database.h"

namespace vorn::testfw {
namespace {

constexpr efi::Status kSuccess = efi::status::kSuccess;
constexpr uint32_t kLoadedImageRevision = 0x1000;
// A fake image starts as a PE image does, then names itself: the marker and the registered index.
constexpr std::string_view kMarker = "MZ vorn fake image ";
constexpr size_t kFakeImageSize = kMarker.size() + sizeof(uint32_t);

// Thrown by Exit inside the running image and caught by the StartImage that started it: the
// image's own frames are left as the firmware's longjmp would leave them.
struct ImageExit {
  efi::Handle image;
  efi::Status status;
  uintptr_t dataSize;
  efi::Char16* data;
};

bool IsFilePathNode(const efi::DevicePathProtocol* node) {
  return node->type == efi::device_path::kMedia && node->subType == efi::device_path::kMediaFilePath;
}

// The file name that the file-path nodes after a volume's path spell, joined with '\'.
bool FileNameOf(const efi::DevicePathProtocol* rest, std::u16string& name) {
  for (const auto* node = rest; !IsEndNode(node); node = NextNode(node)) {
    if (!IsFilePathNode(node) || NodeLength(node) < 6) return false;
    std::u16string part((NodeLength(node) - 4) / 2, u'\0');
    std::memcpy(part.data(), reinterpret_cast<const uint8_t*>(node) + 4, part.size() * 2);
    part.resize(std::char_traits<char16_t>::length(part.c_str()));
    if (!name.empty() && name.back() != u'\\' && (part.empty() || part.front() != u'\\')) name += u'\\';
    name += part;
  }
  return !name.empty();
}

DevicePathBytes Copy(const efi::DevicePathProtocol* path) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(path);
  return DevicePathBytes(bytes, bytes + PathSize(path));
}

efi::Status ReadWholeFile(efi::SimpleFileSystemProtocol* fs, const std::u16string& name, std::vector<uint8_t>& out) {
  efi::FileProtocol* root = nullptr;
  efi::Status status = fs->OpenVolume(fs, &root);
  if (efi::IsError(status)) return status;
  efi::FileProtocol* file = nullptr;
  status = root->Open(root, &file, name.c_str(), efi::file_mode::kRead, 0);
  root->Close(root);
  if (efi::IsError(status)) return status;
  out.clear();
  for (;;) {
    uint8_t chunk[4096];
    uintptr_t size = sizeof chunk;
    status = file->Read(file, &size, chunk);
    if (efi::IsError(status) || size == 0) break;
    out.insert(out.end(), chunk, chunk + size);
  }
  file->Close(file);
  return status;
}

}  // namespace

struct ImageSet::Registered {
  std::string name;
  Entry entry;
  ImageOptions options;
};

struct ImageSet::Loaded {
  const Registered* image;
  efi::Handle handle = nullptr;
  efi::LoadedImageProtocol loadedImage{};
  DevicePathBytes filePath;
  DevicePathBytes fullPath;
  std::vector<uint8_t> bytes;
  bool started = false;
};

ImageSet::ImageSet(ProtocolDatabase& protocols, PoolAllocator& pool, efi::SystemTable& system)
    : protocols_(protocols), pool_(pool), system_(system) {}

ImageSet::~ImageSet() = default;

std::vector<uint8_t> ImageSet::Register(const std::string& name, Entry entry, ImageOptions options) {
  const auto index = uint32_t(registered_.size());
  registered_.push_back(std::make_unique<Registered>(Registered{name, std::move(entry), options}));
  std::vector<uint8_t> bytes(kMarker.begin(), kMarker.end());
  bytes.resize(kFakeImageSize);
  std::memcpy(bytes.data() + kMarker.size(), &index, sizeof index);
  return bytes;
}

std::vector<std::string> ImageSet::StartedNames() const {
  std::vector<std::string> names;
  for (const auto& start : starts_) names.push_back(start.name);
  return names;
}

void ImageSet::ReportLeaks() {
  for (const auto& image : loaded_)
    if (!image->started) Fault("image \"" + image->image->name + "\" was loaded and never started nor unloaded");
}

const ImageSet::Registered* ImageSet::Recognise(const std::vector<uint8_t>& bytes) const {
  if (bytes.size() < kFakeImageSize || std::memcmp(bytes.data(), kMarker.data(), kMarker.size()) != 0) return nullptr;
  uint32_t index = 0;
  std::memcpy(&index, bytes.data() + kMarker.size(), sizeof index);
  return index < registered_.size() ? registered_[index].get() : nullptr;
}

ImageSet::Loaded* ImageSet::Find(efi::Handle image) {
  for (auto& loaded : loaded_)
    if (loaded->handle == image && image != nullptr) return loaded.get();
  return nullptr;
}

bool ImageSet::ReadFromFileSystem(const efi::DevicePathProtocol* path, efi::Handle& device, DevicePathBytes& filePath,
                                  std::vector<uint8_t>& bytes, efi::Status& status) {
  DevicePathBytes copy = Copy(path);
  auto* rest = reinterpret_cast<efi::DevicePathProtocol*>(copy.data());
  if (efi::IsError(protocols_.LocateDevicePath(&efi::kSimpleFileSystemProtocolGuid, &rest, &device))) return false;
  filePath = Copy(rest);
  std::u16string name;
  if (!FileNameOf(rest, name)) {
    status = efi::status::kNotFound;
    return true;
  }
  auto* fs = static_cast<efi::SimpleFileSystemProtocol*>(protocols_.Find(device, efi::kSimpleFileSystemProtocolGuid));
  status = ReadWholeFile(fs, name, bytes);
  return true;
}

bool ImageSet::ReadFromFirmwareVolume(const efi::DevicePathProtocol* path, efi::Handle& device,
                                      DevicePathBytes& filePath, std::vector<uint8_t>& bytes, efi::Status& status) {
  DevicePathBytes copy = Copy(path);
  auto* rest = reinterpret_cast<efi::DevicePathProtocol*>(copy.data());
  if (efi::IsError(protocols_.LocateDevicePath(&efi::kFirmwareVolume2ProtocolGuid, &rest, &device))) return false;
  filePath = Copy(rest);
  if (rest->type != efi::device_path::kMedia || rest->subType != efi::device_path::kMediaFirmwareFile ||
      NodeLength(rest) != 4 + sizeof(efi::Guid)) {
    status = efi::status::kNotFound;
    return true;
  }
  efi::Guid file;
  std::memcpy(&file, reinterpret_cast<const uint8_t*>(rest) + 4, sizeof file);
  auto* fv = static_cast<efi::FirmwareVolume2Protocol*>(protocols_.Find(device, efi::kFirmwareVolume2ProtocolGuid));
  void* buffer = nullptr;
  uintptr_t size = 0;
  uint32_t authentication = 0;
  status = fv->ReadSection(fv, &file, efi::section_type::kPe32, 0, &buffer, &size, &authentication);
  if (!efi::IsError(status)) {
    bytes.assign(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + size);
    pool_.Free(buffer);
  }
  return true;
}

efi::Status ImageSet::Load(bool bootPolicy, efi::Handle parent, const efi::DevicePathProtocol* path, const void* buffer,
                           size_t size, efi::Handle* image) {
  LoadRecord record{{}, path == nullptr ? DevicePathBytes{} : Copy(path), bootPolicy, kSuccess};
  auto finish = [&](efi::Status status) {
    record.status = status;
    loads_.push_back(record);
    return status;
  };
  if (image == nullptr || (path == nullptr && buffer == nullptr)) return finish(efi::status::kInvalidParameter);
  if (!protocols_.IsHandle(parent) || protocols_.Find(parent, efi::kLoadedImageProtocolGuid) == nullptr)
    return finish(efi::status::kInvalidParameter);
  *image = nullptr;

  efi::Handle device = nullptr;
  DevicePathBytes filePath;
  std::vector<uint8_t> bytes;
  efi::Status status = kSuccess;
  if (buffer != nullptr) {
    bytes.assign(static_cast<const uint8_t*>(buffer), static_cast<const uint8_t*>(buffer) + size);
    if (path != nullptr) filePath = Copy(path);
  } else if (PathSize(path) == 0) {
    return finish(efi::status::kInvalidParameter);
  } else if (!ReadFromFileSystem(path, device, filePath, bytes, status) &&
             !ReadFromFirmwareVolume(path, device, filePath, bytes, status)) {
    return finish(efi::status::kNotFound);
  }
  if (efi::IsError(status)) return finish(status == efi::status::kNotFound ? status : efi::status::kLoadError);

  const Registered* found = Recognise(bytes);
  if (found == nullptr) return finish(efi::status::kLoadError);
  record.name = found->name;
  if (found->options.verdict == Verdict::AccessDenied) return finish(efi::status::kAccessDenied);

  auto loaded = std::make_unique<Loaded>();
  loaded->image = found;
  loaded->bytes = std::move(bytes);
  loaded->filePath = filePath.empty() ? Path({}) : std::move(filePath);
  loaded->fullPath = path == nullptr ? Path({}) : Copy(path);
  auto& face = loaded->loadedImage;
  face.revision = kLoadedImageRevision;
  face.parentHandle = parent;
  face.systemTable = &system_;
  face.deviceHandle = device;
  face.filePath = reinterpret_cast<efi::DevicePathProtocol*>(loaded->filePath.data());
  face.imageBase = loaded->bytes.data();
  face.imageSize = loaded->bytes.size();
  face.imageCodeType = efi::MemoryType::LoaderCode;
  face.imageDataType = efi::MemoryType::LoaderData;
  protocols_.InstallMultiple(&loaded->handle, {{&efi::kLoadedImageProtocolGuid, &face},
                                               {&efi::kLoadedImageDevicePathProtocolGuid, loaded->fullPath.data()}});
  *image = loaded->handle;
  loaded_.push_back(std::move(loaded));
  // A security violation still hands out the image, so that the caller can unload it.
  return finish(found->options.verdict == Verdict::SecurityViolation ? efi::status::kSecurityViolation : kSuccess);
}

efi::Status ImageSet::Start(efi::Handle image, uintptr_t* exitDataSize, efi::Char16** exitData) {
  Loaded* loaded = Find(image);
  if (loaded == nullptr || loaded->started) return efi::status::kInvalidParameter;
  if (loaded->image->options.verdict == Verdict::SecurityViolation) return efi::status::kSecurityViolation;
  loaded->started = true;
  const auto& face = loaded->loadedImage;
  const auto* options = static_cast<const uint8_t*>(face.loadOptions);
  StartRecord record{
      loaded->image->name,
      options == nullptr ? std::vector<uint8_t>{} : std::vector<uint8_t>(options, options + face.loadOptionsSize),
      kSuccess};

  efi::Status status = kSuccess;
  uintptr_t dataSize = 0;
  efi::Char16* data = nullptr;
  running_.push_back(image);
  try {
    status = loaded->image->entry(image, &system_);
  } catch (const ImageExit& exit) {
    if (exit.image != image) {
      running_.pop_back();
      throw;
    }
    status = exit.status;
    dataSize = exit.dataSize;
    data = exit.data;
  }
  running_.pop_back();

  if (exitDataSize != nullptr && exitData != nullptr) {
    *exitDataSize = dataSize;
    *exitData = data;
  } else if (data != nullptr) {
    pool_.Free(data);
  }
  record.status = status;
  starts_.push_back(record);
  // Find again: the image may have loaded others, and the list may have moved.
  loaded = Find(image);
  if (loaded != nullptr && (!loaded->image->options.driver || efi::IsError(status))) Forget(*loaded);
  return status;
}

efi::Status ImageSet::Exit(efi::Handle image, efi::Status status, uintptr_t exitDataSize, efi::Char16* exitData) {
  Loaded* loaded = Find(image);
  if (loaded == nullptr) return efi::status::kInvalidParameter;
  if (!loaded->started) {
    Forget(*loaded);
    return kSuccess;
  }
  if (running_.empty() || running_.back() != image) return efi::status::kInvalidParameter;
  throw ImageExit{image, status, exitDataSize, exitData};
}

efi::Status ImageSet::Unload(efi::Handle image) {
  Loaded* loaded = Find(image);
  if (loaded == nullptr) return efi::status::kInvalidParameter;
  if (loaded->started && loaded->loadedImage.Unload == nullptr) return efi::status::kUnsupported;
  if (loaded->started) {
    const efi::Status status = loaded->loadedImage.Unload(image);
    if (efi::IsError(status)) return status;
  }
  Forget(*loaded);
  return kSuccess;
}

void ImageSet::Forget(Loaded& image) {
  protocols_.UninstallMultiple(image.handle, {{&efi::kLoadedImageProtocolGuid, &image.loadedImage},
                                              {&efi::kLoadedImageDevicePathProtocolGuid, image.fullPath.data()}});
  for (auto it = loaded_.begin(); it != loaded_.end(); ++it) {
    if (it->get() == &image) {
      loaded_.erase(it);
      return;
    }
  }
}

}  // namespace vorn::testfw
