/*
 * Drives the in-memory file system as a boot application would, through the protocol's function
 * pointers, and checks the results against the volume's own test-side view. Usb builds a machine
 * with one stick and opens its root, and the tests reach files from there. Handles must be closed,
 * or given up through Delete, before the machine goes, because one left open is itself a test
 * failure.
 */
#include "platform/uefi/protocols/file_system.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/services/firmware.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/volume_set.h"

namespace vorn::testfw {
namespace {

namespace mode = efi::file_mode;
// UEFI accepts the create bit only together with read and write, so all three travel as one
// constant.
constexpr uint64_t kCreateWrite = mode::kRead | mode::kWrite | mode::kCreate;

// Member order matters: volume is taken from machine, so machine must be built first. The
// destructor body closes root while both are still alive, even after a test has removed the
// volume.
struct Usb {
  Machine machine;
  FileSystemVolume& volume = machine.Volumes().AddFileSystem(u"STICK");
  efi::FileProtocol* root = nullptr;

  Usb() {
    auto handles = fw::LocateHandles(efi::kSimpleFileSystemProtocolGuid).value();
    // The protocol is fetched from handles[0], so a second file system on the machine would make
    // that choice ambiguous.
    EXPECT_EQ(handles.size(), 1u);
    auto* fs =
        fw::HandleProtocol<efi::SimpleFileSystemProtocol>(handles[0], efi::kSimpleFileSystemProtocolGuid).value();
    EXPECT_EQ(fs->OpenVolume(fs, &root), efi::status::kSuccess);
  }
  ~Usb() { root->Close(root); }

  // Any error becomes nullptr and the status is lost, so a test that checks the status calls the
  // protocol's Open directly.
  efi::FileProtocol* Open(const char16_t* path, uint64_t openMode, uint64_t attributes = 0) {
    efi::FileProtocol* file = nullptr;
    const efi::Status status = root->Open(root, &file, path, openMode, attributes);
    return efi::IsError(status) ? nullptr : file;
  }
};

// Asks twice: the call with size 0 must fail and report the space needed, and the second fills a
// buffer of exactly that size.
std::vector<uint8_t> Info(efi::FileProtocol* file, const efi::Guid& type) {
  uintptr_t size = 0;
  EXPECT_EQ(file->GetInfo(file, &type, &size, nullptr), efi::status::kBufferTooSmall);
  std::vector<uint8_t> info(size);
  EXPECT_EQ(file->GetInfo(file, &type, &size, info.data()), efi::status::kSuccess);
  return info;
}

TEST(FileSystems, FilesAreCreatedWrittenReadAndListed) {
  Usb usb;
  efi::FileProtocol* directory = usb.Open(u"\\EFI\\", kCreateWrite, efi::file_attribute::kDirectory);
  ASSERT_NE(directory, nullptr);
  efi::FileProtocol* file = nullptr;
  // The name is relative to the directory handle, so the file lands at \EFI\vorn.bin.
  ASSERT_EQ(directory->Open(directory, &file, u"vorn.bin", kCreateWrite, 0), efi::status::kSuccess);
  const std::string text = "firmware";
  uintptr_t size = text.size();
  ASSERT_EQ(file->Write(file, &size, text.data()), efi::status::kSuccess);
  ASSERT_EQ(file->SetPosition(file, 4), efi::status::kSuccess);
  char back[16] = {};
  // size carries the room in and the count out: from position 4 of the 8 bytes, 16 are asked for
  // and 4 come back.
  size = sizeof back;
  ASSERT_EQ(file->Read(file, &size, back), efi::status::kSuccess);
  EXPECT_EQ(std::string(back, size), "ware");
  const auto info = Info(file, efi::kFileInfoGuid);
  EXPECT_EQ(reinterpret_cast<const efi::FileInfo*>(info.data())->fileSize, text.size());
  file->Close(file);
  // Both parts of the path differ in case from the names created, which proves the lookup ignores
  // case.
  EXPECT_EQ(usb.volume.ReadFile(u"\\efi\\VORN.BIN"), std::vector<uint8_t>(text.begin(), text.end()));

  // Reading a directory yields one FileInfo an entry, then an empty read.
  usb.volume.WriteFile(u"\\EFI\\second.txt", std::string("2"));
  std::vector<std::u16string> names;
  for (;;) {
    std::vector<uint8_t> entry(256);
    // Read replaced size with the last entry's length, so the full room must be set again on each
    // turn.
    size = entry.size();
    ASSERT_EQ(directory->Read(directory, &size, entry.data()), efi::status::kSuccess);
    if (size == 0) break;
    names.emplace_back(reinterpret_cast<const efi::FileInfo*>(entry.data())->fileName);
  }
  EXPECT_EQ(names, (std::vector<std::u16string>{u"vorn.bin", u"second.txt"}));
  directory->Close(directory);

  EXPECT_EQ(usb.Open(u"\\missing.txt", mode::kRead), nullptr);
  efi::FileProtocol* readOnly = usb.Open(u"\\EFI\\second.txt", mode::kRead);
  // Delete closes the handle even when it only warns, so neither handle here is closed afterwards.
  EXPECT_EQ(readOnly->Delete(readOnly), efi::status::kWarnDeleteFailure);
  efi::FileProtocol* doomed = usb.Open(u"\\EFI\\second.txt", mode::kRead | mode::kWrite);
  EXPECT_EQ(doomed->Delete(doomed), efi::status::kSuccess);
  EXPECT_FALSE(usb.volume.Exists(u"\\EFI\\second.txt"));

  const auto label = Info(usb.root, efi::kFileSystemVolumeLabelGuid);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(label.data())), u"STICK");
}

TEST(FileSystems, AFullDiskRefusesGrowthAndAVanishedOneAnswersNoMedia) {
  Usb usb;
  efi::FileProtocol* file = usb.Open(u"\\image.bin", kCreateWrite);
  ASSERT_NE(file, nullptr);
  usb.volume.FillUp();
  // One byte over a cluster: 4097 bytes need two clusters, and FillUp has left none.
  std::vector<uint8_t> block(FileSystemVolume::kClusterSize + 1, 0x5A);
  uintptr_t size = block.size();
  EXPECT_EQ(file->Write(file, &size, block.data()), efi::status::kVolumeFull);
  EXPECT_EQ(size, 0u);
  const auto info = Info(usb.root, efi::kFileSystemInfoGuid);
  EXPECT_EQ(reinterpret_cast<const efi::FileSystemInfo*>(info.data())->freeSpace, 0u);

  // The test keeps using file after this, so the removed volume must go on answering for its open
  // handles.
  usb.machine.Volumes().Remove(usb.volume);
  size = 1;
  EXPECT_EQ(file->Write(file, &size, block.data()), efi::status::kNoMedia);
  EXPECT_EQ(file->Flush(file), efi::status::kNoMedia);
  EXPECT_EQ(file->Close(file), efi::status::kSuccess);
  EXPECT_EQ(fw::LocateHandles(efi::kSimpleFileSystemProtocolGuid).status(), efi::status::kNotFound);
}

TEST(FileSystems, AFileLeftOpenIsReported) {
  // The machine lives inside the block so that its destruction, where the open root is noticed,
  // happens while the failure is being caught. Usb would not do here, as it closes its root.
  EXPECT_NONFATAL_FAILURE(
      {
        Machine machine;
        auto& volume = machine.Volumes().AddFileSystem(u"DATA");
        efi::FileProtocol* root = nullptr;
        volume.Protocol()->OpenVolume(volume.Protocol(), &root);
      },
      "left open");
}

}  // namespace
}  // namespace vorn::testfw
