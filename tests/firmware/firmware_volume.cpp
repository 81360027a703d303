/*
 * Serves files held in memory through the FirmwareVolume2 function table. Each callback that needs
 * the volume recovers it from the protocol pointer; the two read calls then find a file by GUID
 * and pass either its serialised sections or one section's data to Deliver, which handles the
 * caller's buffer rules. Files enter only through AddFile, since the protocol's own write calls
 * are refused. Bodies are built anew for each request, so sections added later show up in the next
 * read.
 */
#include "tests/firmware/firmware_volume.h"

#include <algorithm>
#include <cstring>

#include "tests/firmware/pool_allocator.h"

namespace vorn::testfw {
namespace {

// Must match the four bytes AppendSection writes in the short form: three of size, one of type.
constexpr size_t kSectionHeaderSize = sizeof(efi::CommonSectionHeader);
// A section of this size or more says so in a 32-bit field after the type.
constexpr uint32_t kExtendedSizeMarker = 0xFFFFFF;
constexpr size_t kSectionAlignment = 4;
// What GetVolumeAttributes reports: readable, read enabled, locked against writes.
constexpr efi::FvAttributes kReadOnlyVolume = 0x00000002 | 0x00000004 | 0x00004000;
constexpr efi::FvFileAttributes kFileAttributes = 0;
// GetNextFile's key: the index of the next file, in the key's first bytes.
constexpr uint32_t kKeySize = sizeof(uint64_t);

// The size field is little-endian and counts the header too: 10 bytes of data give a total of 14,
// written as 0E 00 00 and then the type.
void AppendSection(std::vector<uint8_t>& out, const FirmwareSection& section) {
  const size_t total = kSectionHeaderSize + section.data.size();
  // A total of exactly 0xFFFFFF must take the long form, because that value in the short field is
  // the marker.
  if (total < kExtendedSizeMarker) {
    out.insert(out.end(), {uint8_t(total), uint8_t(total >> 8), uint8_t(total >> 16), section.type});
  } else {
    // The long size also counts its own four bytes: data of 0xFFFFFB bytes makes a total of
    // 0xFFFFFF and an extended size of 0x1000003.
    const size_t extended = total + sizeof(uint32_t);
    out.insert(out.end(), {0xFF, 0xFF, 0xFF, section.type, uint8_t(extended), uint8_t(extended >> 8),
                           uint8_t(extended >> 16), uint8_t(extended >> 24)});
  }
  out.insert(out.end(), section.data.begin(), section.data.end());
}

}  // namespace

// ---- Files ----------------------------------------------------------------------------------------

FirmwareFile& FirmwareFile::AddSection(efi::SectionType type, std::vector<uint8_t> data) {
  sections_.push_back(FirmwareSection{type, std::move(data)});
  return *this;
}

FirmwareFile& FirmwareFile::AddUserInterface(const std::u16string& name) {
  // The extra character is the terminator, which c_str() guarantees can be read: a two-letter name
  // takes 6 bytes.
  std::vector<uint8_t> data((name.size() + 1) * sizeof(char16_t));
  std::memcpy(data.data(), name.c_str(), data.size());
  return AddSection(efi::section_type::kUserInterface, std::move(data));
}

std::vector<uint8_t> FirmwareFile::Body() const {
  std::vector<uint8_t> body;
  for (size_t i = 0; i < sections_.size(); ++i) {
    // Padding goes in before a section, never after the last, and no section's size counts it.
    // After a 14-byte section the next starts at 16, so a reader must round up to find it.
    if (i != 0) body.resize((body.size() + kSectionAlignment - 1) / kSectionAlignment * kSectionAlignment, 0);
    AppendSection(body, sections_[i]);
  }
  return body;
}

// The instance counts from 0 among sections of the wanted type only. The pointer returned goes
// stale once AddSection grows the list.
const FirmwareSection* FirmwareFile::FindSection(efi::SectionType type, size_t instance) const {
  for (const auto& section : sections_) {
    if (section.type != type) continue;
    // The test comes before the decrement: for instance 1 the first match sees 1 and leaves 0, and
    // the second match is returned.
    if (instance-- == 0) return &section;
  }
  return nullptr;
}

// ---- The volume -----------------------------------------------------------------------------------

FirmwareVolume::FirmwareVolume(PoolAllocator& pool, const efi::Guid& name)
    : pool_(pool), name_(name), path_(Path({FirmwareVolumeNode(name)})) {
  // The owner pointer ties the table to this object's address, which is why the class cannot be
  // copied.
  face_.owner = this;
  face_.protocol.GetVolumeAttributes = GetVolumeAttributes;
  face_.protocol.SetVolumeAttributes = SetVolumeAttributes;
  face_.protocol.ReadFile = ReadFile;
  face_.protocol.ReadSection = ReadSection;
  face_.protocol.WriteFile = WriteFile;
  face_.protocol.GetNextFile = GetNextFile;
  face_.protocol.keySize = kKeySize;
  face_.protocol.GetInfo = GetInfo;
  face_.protocol.SetInfo = SetInfo;
}

// Files are held by pointer, so the reference returned stays valid while more files are added.
FirmwareFile& FirmwareVolume::AddFile(const efi::Guid& name, efi::FvFileType type) {
  files_.push_back(std::make_unique<FirmwareFile>(name, type));
  return *files_.back();
}

// With duplicate names the first file added wins here, while GetNextFile lists them all.
FirmwareFile* FirmwareVolume::FindFile(const efi::Guid& name) {
  for (auto& file : files_)
    if (file->Name() == name) return file.get();
  return nullptr;
}

// The cast works because protocol is the first member of Face and so shares its address; it must
// stay first.
FirmwareVolume& FirmwareVolume::Of(const efi::FirmwareVolume2Protocol* self) {
  return *reinterpret_cast<const Face*>(self)->owner;
}

efi::Status FirmwareVolume::Deliver(const std::vector<uint8_t>& bytes, void** buffer, uintptr_t* bufferSize) {
  // The caller must set *buffer before the call, since any value but null is taken as memory of
  // *bufferSize bytes.
  if (*buffer == nullptr) {
    if (efi::IsError(pool_.Allocate(efi::MemoryType::BootServicesData, bytes.size(), buffer)))
      return efi::status::kOutOfResources;
    std::memcpy(*buffer, bytes.data(), bytes.size());
    *bufferSize = bytes.size();
    return efi::status::kSuccess;
  }
  // A caller's buffer that is too small gets what fits, and a warning.
  const size_t copied = std::min<size_t>(*bufferSize, bytes.size());
  // A 100-byte section read into 64 bytes copies 64 and reports 64, not the full length. The
  // warning is not an error in UEFI terms, so a caller that tests only for errors will miss the
  // cut.
  std::memcpy(*buffer, bytes.data(), copied);
  const bool truncated = copied < bytes.size();
  *bufferSize = copied;
  return truncated ? efi::status::kWarnBufferTooSmall : efi::status::kSuccess;
}

efi::Status EFIAPI FirmwareVolume::GetVolumeAttributes(const efi::FirmwareVolume2Protocol*,
                                                       efi::FvAttributes* attributes) {
  if (attributes == nullptr) return efi::status::kInvalidParameter;
  *attributes = kReadOnlyVolume;
  return efi::status::kSuccess;
}

efi::Status EFIAPI FirmwareVolume::SetVolumeAttributes(const efi::FirmwareVolume2Protocol*, efi::FvAttributes*) {
  return efi::status::kAccessDenied;
}

efi::Status EFIAPI FirmwareVolume::ReadFile(const efi::FirmwareVolume2Protocol* self, const efi::Guid* name,
                                            void** buffer, uintptr_t* bufferSize, efi::FvFileType* foundType,
                                            efi::FvFileAttributes* fileAttributes, uint32_t* authenticationStatus) {
  // buffer is left out of this check because a null there is a valid request for the size alone.
  // That differs from a null *buffer, which asks Deliver to allocate.
  if (name == nullptr || bufferSize == nullptr || foundType == nullptr || fileAttributes == nullptr ||
      authenticationStatus == nullptr)
    return efi::status::kInvalidParameter;
  FirmwareVolume& volume = Of(self);
  const FirmwareFile* file = volume.FindFile(*name);
  if (file == nullptr) return efi::status::kNotFound;
  const auto body = file->Body();
  *foundType = file->Type();
  *fileAttributes = kFileAttributes;
  *authenticationStatus = 0;
  if (buffer == nullptr) {  // only the size and type were asked for
    *bufferSize = body.size();
    return efi::status::kSuccess;
  }
  return volume.Deliver(body, buffer, bufferSize);
}

efi::Status EFIAPI FirmwareVolume::ReadSection(const efi::FirmwareVolume2Protocol* self, const efi::Guid* name,
                                               efi::SectionType sectionType, uintptr_t sectionInstance, void** buffer,
                                               uintptr_t* bufferSize, uint32_t* authenticationStatus) {
  // Unlike in ReadFile, buffer itself is required here.
  if (name == nullptr || buffer == nullptr || bufferSize == nullptr || authenticationStatus == nullptr)
    return efi::status::kInvalidParameter;
  FirmwareVolume& volume = Of(self);
  const FirmwareFile* file = volume.FindFile(*name);
  // Raw files have no section structure, so they answer as if the file were not found.
  if (file == nullptr || file->Type() == efi::fv_file_type::kRaw) return efi::status::kNotFound;
  *authenticationStatus = 0;
  // Section type 0 asks for the whole section stream.
  if (sectionType == 0) return volume.Deliver(file->Body(), buffer, bufferSize);
  const FirmwareSection* section = file->FindSection(sectionType, sectionInstance);
  if (section == nullptr) return efi::status::kNotFound;
  // One section comes without its header, whereas the whole stream above includes the headers and
  // ignores the instance.
  return volume.Deliver(section->data, buffer, bufferSize);
}

efi::Status EFIAPI FirmwareVolume::WriteFile(const efi::FirmwareVolume2Protocol*, uint32_t, uint32_t, void*) {
  return efi::status::kWriteProtected;
}

// fileType is both filter and result. A caller walking files of all types must set it back to kAll
// before each call, or the type just found narrows the next search.
efi::Status EFIAPI FirmwareVolume::GetNextFile(const efi::FirmwareVolume2Protocol* self, void* key,
                                               efi::FvFileType* fileType, efi::Guid* name,
                                               efi::FvFileAttributes* attributes, uintptr_t* size) {
  if (key == nullptr || fileType == nullptr || name == nullptr || attributes == nullptr || size == nullptr)
    return efi::status::kInvalidParameter;
  FirmwareVolume& volume = Of(self);
  uint64_t next = 0;
  // The key is the caller's raw bytes and may be unaligned, hence the copy. It must be zeroed
  // before the first call, which starts the walk at index 0.
  std::memcpy(&next, key, sizeof next);
  for (; next < volume.files_.size(); ++next) {
    const FirmwareFile& file = *volume.files_[next];
    if (*fileType != efi::fv_file_type::kAll && file.Type() != *fileType) continue;
    *fileType = file.Type();
    *name = file.Name();
    *attributes = kFileAttributes;
    *size = file.Body().size();
    // The key stores the index after the file returned. With types raw, freeform, raw and a raw
    // filter, the calls return index 0 and store 1, then return 2 and store 3, then find nothing.
    ++next;
    std::memcpy(key, &next, sizeof next);
    return efi::status::kSuccess;
  }
  // The key and the outputs are left untouched, so asking again gives the same answer.
  return efi::status::kNotFound;
}

efi::Status EFIAPI FirmwareVolume::GetInfo(const efi::FirmwareVolume2Protocol*, const efi::Guid*, uintptr_t*, void*) {
  return efi::status::kUnsupported;
}

efi::Status EFIAPI FirmwareVolume::SetInfo(const efi::FirmwareVolume2Protocol*, const efi::Guid*, uintptr_t,
                                           const void*) {
  return efi::status::kUnsupported;
}

}  // namespace vorn::testfw
