// A USB drive's file system as the screens read it: the volume's information record (its size for
// the drive labels), the entries of a folder listing, and a file's information record and contents
// as the profile and flash pages read a chosen file. A hostile or broken file-system driver hands
// out each record; the input's records (tests/fuzz/fuzz_records.h) are them, the tag's low two bits
// picking which: 0 a directory entry, 1 the file's information, 2 the volume's information, 3 the
// file's bytes. The driver reports a record larger than the caller's buffer as the firmware does.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "features/usb/usb_files.h"
#include "tests/fuzz/fuzz_firmware.h"
#include "tests/fuzz/fuzz_records.h"

namespace {

using namespace vorn;

enum class Kind : uint8_t { Entry, FileInfo, VolumeInfo, Contents };

struct Records {
  std::vector<Bytes> entries;
  Bytes fileInfo;
  Bytes volumeInfo;
  Bytes contents;
  size_t nextEntry = 0;
};
Records* gRecords = nullptr;

// Copies a record into the caller's buffer, or asks for a larger one.
efi::Status Give(Bytes record, uintptr_t* size, void* buffer) {
  if (*size < record.size()) {
    *size = record.size();
    return efi::status::kBufferTooSmall;
  }
  if (!record.empty()) std::memcpy(buffer, record.data(), record.size());
  *size = record.size();
  return efi::status::kSuccess;
}

efi::Status EFIAPI Open(efi::FileProtocol* self, efi::FileProtocol** opened, const efi::Char16*, uint64_t, uint64_t) {
  *opened = self;
  return efi::status::kSuccess;
}
efi::Status EFIAPI Close(efi::FileProtocol*) { return efi::status::kSuccess; }
efi::Status EFIAPI Delete(efi::FileProtocol*) { return efi::status::kWriteProtected; }
// A listing hands out the entries one a call, then an empty read; a file read hands out its bytes.
efi::Status EFIAPI Read(efi::FileProtocol*, uintptr_t* size, void* buffer) {
  Records& records = *gRecords;
  if (records.nextEntry < records.entries.size()) {
    const efi::Status status = Give(records.entries[records.nextEntry], size, buffer);
    if (status == efi::status::kSuccess) ++records.nextEntry;
    return status;
  }
  const size_t taken = *size < records.contents.size() ? *size : records.contents.size();
  if (taken != 0) std::memcpy(buffer, records.contents.data(), taken);
  *size = taken;
  return efi::status::kSuccess;
}
efi::Status EFIAPI Write(efi::FileProtocol*, uintptr_t*, const void*) { return efi::status::kWriteProtected; }
efi::Status EFIAPI GetPosition(efi::FileProtocol*, uint64_t* position) {
  *position = 0;
  return efi::status::kSuccess;
}
efi::Status EFIAPI SetPosition(efi::FileProtocol*, uint64_t) { return efi::status::kSuccess; }
efi::Status EFIAPI GetInfo(efi::FileProtocol*, const efi::Guid* type, uintptr_t* size, void* buffer) {
  if (*type == efi::kFileInfoGuid) return Give(gRecords->fileInfo, size, buffer);
  if (*type == efi::kFileSystemInfoGuid) return Give(gRecords->volumeInfo, size, buffer);
  return efi::status::kUnsupported;
}
efi::Status EFIAPI SetInfo(efi::FileProtocol*, const efi::Guid*, uintptr_t, const void*) {
  return efi::status::kWriteProtected;
}
efi::Status EFIAPI Flush(efi::FileProtocol*) { return efi::status::kSuccess; }

efi::FileProtocol gFile{0x00010000,  Open,        Close,   Delete,  Read, Write,
                        GetPosition, SetPosition, GetInfo, SetInfo, Flush};

efi::Status EFIAPI OpenVolume(efi::SimpleFileSystemProtocol*, efi::FileProtocol** root) {
  *root = &gFile;
  return efi::status::kSuccess;
}
efi::SimpleFileSystemProtocol gFileSystem{0x00010000, OpenVolume};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Records records;
  for (const fuzz::FuzzRecord& record : fuzz::SplitRecords(Bytes(data, size))) {
    switch (Kind(record.tag & 3)) {
      case Kind::Entry: records.entries.push_back(record.bytes); break;
      case Kind::FileInfo: records.fileInfo = record.bytes; break;
      case Kind::VolumeInfo: records.volumeInfo = record.bytes; break;
      case Kind::Contents: records.contents = record.bytes; break;
    }
  }
  gRecords = &records;
  fuzz::InFirmware([&](testfw::Machine& machine) {
    efi::Handle handle = nullptr;
    if (efi::IsError(machine.Install(&handle, efi::kSimpleFileSystemProtocolGuid, &gFileSystem))) return;
    {
      features::UsbVolumeList list;
      if (features::UsbVolumesBuild(list)) {
        (void)features::UsbListDirectory(list, u"fs0:\\", u".CMO", u".CAP");
        if (features::FilePtr file = features::UsbFileOpen(list, u"fs0:\\A.CMO", features::kUsbOpenRead))
          (void)features::UsbFileReadAll(file.get());
      }
    }
    machine.Uninstall(handle, efi::kSimpleFileSystemProtocolGuid, &gFileSystem);
  });
  gRecords = nullptr;
  return 0;
}
