// The file layer: memory streams and their bounds, the embedded font, "file://" names over the
// machine's file systems, short and failed reads, and the volume file objects of every kind.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/runtime/embedded_file.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/volume_set.h"
#include "toolkit/files/file_object.h"
#include "toolkit/files/file_stream.h"

namespace vorn::toolkit {
namespace {

std::vector<uint8_t> Counting(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * 7 + 1);
  return bytes;
}

std::vector<uint8_t> ReadAll(FileStream& stream) {
  std::vector<uint8_t> bytes(stream.Size());
  EXPECT_EQ(stream.Read(bytes.data(), uint32_t(bytes.size())), bytes.size());
  return bytes;
}

class FilesTest : public ::testing::Test {
 protected:
  testfw::Machine machine_{testfw::Machine::Options{.withHii = false, .withGraphics = false}};
};

TEST_F(FilesTest, MemoryStreamsReadAllOrNothingAndSeekWithinTheirSize) {
  const std::vector<uint8_t> data = Counting(100);
  FileStreamPtr stream = FileStream::OverMemory(data, file_flags::kRead);
  ASSERT_TRUE(stream);
  uint8_t buffer[100];
  ASSERT_EQ(stream->Seek(50, 0), efi::status::kSuccess);
  EXPECT_EQ(stream->Read(buffer, 60), 0u) << "a read past the end reads nothing";
  // A count so large that position + count wraps around must not pass as in range.
  EXPECT_EQ(stream->Read(buffer, UINT32_MAX - 10), 0u);
  ASSERT_EQ(stream->Read(buffer, 50), 50u) << "and the position stayed at 50";
  EXPECT_EQ(memcmp(buffer, data.data() + 50, 50), 0);

  struct SeekCase {
    uint32_t start, offset, origin;
    efi::Status status;
  } const cases[] = {
      {0, 100, 0, efi::status::kSuccess},
      {0, 101, 0, efi::status::kInvalidParameter},
      {50, 50, 1, efi::status::kSuccess},
      {50, 51, 1, efi::status::kInvalidParameter},
      {10, 0, 2, efi::status::kSuccess},
      {0, 0, 3, efi::status::kInvalidParameter},
      {60, UINT32_MAX, 1, efi::status::kInvalidParameter},
  };
  for (const SeekCase& c : cases) {
    ASSERT_EQ(stream->Seek(c.start, 0), efi::status::kSuccess);
    EXPECT_EQ(stream->Seek(c.offset, c.origin), c.status) << c.start << " + " << c.offset << " from " << c.origin;
  }
  ASSERT_EQ(stream->Seek(0, 2), efi::status::kSuccess);
  EXPECT_EQ(stream->Read(buffer, 1), 0u);
}

TEST_F(FilesTest, TheEmbeddedFontIsServedFromMemoryByItsExactName) {
  FileStreamPtr font = FileOpenRead("DroidSans.ttf");
  ASSERT_TRUE(font);
  EXPECT_EQ(font->Kind(), StreamKind::kMemory);
  EXPECT_EQ(font->Size(), runtime::EmbeddedFile().size());
  EXPECT_GT(font->Size(), 1000u);
  EXPECT_FALSE(FileOpenRead("droidsans.ttf"));
  EXPECT_FALSE(FileOpenRead("file://DroidSans.ttf")) << "a file:// name never reaches the memory files";
}

TEST_F(FilesTest, FileNamesSearchTheVolumesAndMayNameTheirOwn) {
  auto& first = machine_.Volumes().AddFileSystem(u"FIRST");
  auto& second = machine_.Volumes().AddFileSystem(u"SECOND");
  first.WriteFile(u"\\both.txt", std::string("on the first"));
  second.WriteFile(u"\\both.txt", std::string("on the second"));
  second.MakeDirectory(u"\\pictures");
  second.WriteFile(u"\\pictures\\only.bin", Counting(300));

  struct NameCase {
    const char* name;
    std::string contents;  // empty: not found
  } const cases[] = {
      {"file://both.txt", "on the first"},
      {"FILE://both.txt", "on the first"},
      {"File://fs1:\\both.txt", "on the second"},
      {"file://fs0:\\both.txt", "on the first"},
      {"file:/both.txt", ""},
      {"file://missing.txt", ""},
      {"both.txt", ""},
  };
  for (const NameCase& c : cases) {
    FileStreamPtr stream = FileOpenRead(c.name);
    if (c.contents.empty()) {
      EXPECT_FALSE(stream) << c.name;
      continue;
    }
    ASSERT_TRUE(stream) << c.name;
    EXPECT_EQ(stream->Kind(), StreamKind::kFileObject);
    const std::vector<uint8_t> bytes = ReadAll(*stream);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.contents) << c.name;
  }

  FileStreamPtr deep = FileOpenRead("file://pictures\\only.bin");
  ASSERT_TRUE(deep) << "found on the second volume when the first lacks it";
  EXPECT_EQ(ReadAll(*deep), Counting(300));
  EXPECT_EQ(machine_.Volumes().HandleOf(second) != nullptr, true);
}

TEST_F(FilesTest, AShortOrFailedFileReadReportsWhatWasRead) {
  auto& volume = machine_.Volumes().AddFileSystem(u"DATA");
  volume.WriteFile(u"\\log.bin", Counting(100));
  FileStreamPtr stream = FileOpenRead("file://log.bin");
  ASSERT_TRUE(stream);
  ASSERT_EQ(stream->Size(), 100u);
  // The file shrinks under the open stream: the read gets 40 bytes, and says so.
  volume.WriteFile(u"\\log.bin", Counting(40));
  std::vector<uint8_t> buffer(100);
  EXPECT_EQ(stream->Read(buffer.data(), 100), 40u);
  EXPECT_EQ(memcmp(buffer.data(), Counting(40).data(), 40), 0);

  ASSERT_EQ(stream->Seek(0, 0), efi::status::kSuccess);
  volume.Vanish();
  EXPECT_EQ(stream->Read(buffer.data(), 10), 0u);
}

// ---- Volume file objects ---------------------------------------------------------------------

TEST_F(FilesTest, NamesThatNameNoVolumeAreRefused) {
  machine_.Volumes().AddFileSystem(u"ONLY").WriteFile(u"\\x", std::string("x"));
  for (const char* name : {"", "x", "c:\\x", "fs9:\\x", "fz0:\\x", "fv9:", "l0:", "b0:0", "fs0:\\missing"})
    EXPECT_FALSE(FileObjectOpen(name, efi::file_mode::kRead, 0)) << '"' << name << '"';
  EXPECT_TRUE(FileObjectOpen("fs0:\\x", efi::file_mode::kRead, 0));
}

TEST_F(FilesTest, VolumesAreFoundByTheBeginningOfTheirLabel) {
  machine_.Volumes().AddFileSystem(u"OTHER");
  machine_.Volumes().AddFileSystem(u"USB DISK").WriteFile(u"\\x.txt", std::string("usb"));
  for (const char* name : {"USB_DISK:\\x.txt", "usb:\\x.txt", "Usb_d:\\x.txt"}) {
    FileObjectPtr file = FileObjectOpen(name, efi::file_mode::kRead, 0);
    ASSERT_TRUE(file) << name;
    EXPECT_EQ(file->Kind(), FileKind::kFileSystem);
    EXPECT_EQ(FileObjectSize(file.get()), 3u);
  }
  EXPECT_FALSE(FileObjectOpen("USB_DISKS:\\x.txt", efi::file_mode::kRead, 0)) << "longer than the label";
}

TEST_F(FilesTest, SeeksAndReadsStayWithinTheSize) {
  machine_.Volumes().AddFileSystem(u"DATA").WriteFile(u"\\ten", Counting(10));
  FileObjectPtr file = FileObjectOpen("fs0:\\ten", efi::file_mode::kRead, 0);
  ASSERT_TRUE(file);
  struct SeekCase {
    uint64_t position;
    uint32_t origin;
    efi::Status status;
  } const cases[] = {
      {5, 2, efi::status::kUnsupported}, {0, 7, efi::status::kNotFound},          {11, 0, efi::status::kNotFound},
      {10, 0, efi::status::kSuccess},    {1, 1, efi::status::kNotFound},          {0, 2, efi::status::kSuccess},
      {4, 0, efi::status::kSuccess},     {UINT64_MAX, 1, efi::status::kNotFound},
  };
  for (const SeekCase& c : cases)
    EXPECT_EQ(FileObjectSeek(file.get(), c.position, c.origin), c.status) << c.position << " from " << c.origin;

  uint8_t buffer[16];
  memset(buffer, 0xEE, sizeof buffer);
  uint64_t count = 7;  // from 4: one byte too many
  EXPECT_EQ(FileObjectRead(file.get(), buffer, count), efi::status::kEndOfFile);
  EXPECT_EQ(buffer[0], 0xEE) << "nothing is read";
  count = 6;
  ASSERT_EQ(FileObjectRead(file.get(), buffer, count), efi::status::kSuccess);
  EXPECT_EQ(count, 6u);
  EXPECT_EQ(memcmp(buffer, Counting(10).data() + 4, 6), 0);
}

TEST_F(FilesTest, MemoryRangesReachTheEndOfTheAddressSpaceWithoutASize) {
  const std::vector<uint8_t> data = Counting(32);
  char name[64];
  snprintf(name, sizeof name, "a:0x%" PRIxPTR ":20", reinterpret_cast<uintptr_t>(data.data()));
  FileObjectPtr range = FileObjectOpen(name, 0, 0);
  ASSERT_TRUE(range);
  EXPECT_EQ(FileObjectSize(range.get()), 0x20u);
  uint8_t buffer[32];
  uint64_t count = 32;
  ASSERT_EQ(FileObjectRead(range.get(), buffer, count), efi::status::kSuccess);
  EXPECT_EQ(memcmp(buffer, data.data(), 32), 0);
  count = 1;
  EXPECT_EQ(FileObjectRead(range.get(), buffer, count), efi::status::kEndOfFile);

  FileObjectPtr open = FileObjectOpen("a:1000", 0, 0);
  ASSERT_TRUE(open);
  EXPECT_EQ(FileObjectSize(open.get()), 0ull - 0x1000);
}

TEST_F(FilesTest, FirmwareVolumeFilesByGuidTextByNameAndBySection) {
  constexpr efi::Guid kPicture = {0x5C2A1D00, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x66}};
  const std::vector<uint8_t> raw = Counting(48);
  machine_.DriverVolume().AddFile(kPicture).AddSection(efi::section_type::kRaw, raw).AddUserInterface(u"Picture");

  for (const char* name : {"fv0:5c2a", "fv0:\\5C2A-1D00-1111", "fv0:picture"}) {
    FileObjectPtr file = FileObjectOpen(name, 0, 0);
    ASSERT_TRUE(file) << name;
    EXPECT_EQ(file->Kind(), FileKind::kFirmwareVolume);
    // The whole file: both sections with their headers.
    EXPECT_GT(FileObjectSize(file.get()), raw.size()) << name;
  }
  FileObjectPtr section = FileObjectOpen("fv0:5C2A:19", 0, 0);
  ASSERT_TRUE(section);
  ASSERT_EQ(FileObjectSize(section.get()), raw.size());
  std::vector<uint8_t> buffer(raw.size());
  uint64_t count = buffer.size();
  ASSERT_EQ(FileObjectRead(section.get(), buffer.data(), count), efi::status::kSuccess);
  EXPECT_EQ(buffer, raw);
  count = 1;
  EXPECT_EQ(FileObjectRead(section.get(), buffer.data(), count), efi::status::kEndOfFile);
  EXPECT_FALSE(FileObjectOpen("fv0:ABCD", 0, 0));
  EXPECT_FALSE(FileObjectOpen("fv0:Picture:10", 0, 0)) << "the file has no such section";
}

TEST_F(FilesTest, ADamagedObjectIsRefusedAndLeftAlone) {
  machine_.Volumes().AddFileSystem(u"DATA").WriteFile(u"\\x", Counting(4));
  FileObject* object = FileObjectOpen("fs0:\\x", efi::file_mode::kRead, 0).release();
  ASSERT_NE(object, nullptr);
  auto* leading = reinterpret_cast<uint32_t*>(object);
  ASSERT_EQ(*leading, FileObject::kLeadingSignature);
  *leading = 0;
  uint64_t count = 1;
  uint8_t byte = 0;
  EXPECT_EQ(FileObjectSize(object), 0u);
  EXPECT_EQ(FileObjectRead(object, &byte, count), efi::status::kInvalidParameter);
  EXPECT_EQ(FileObjectSeek(object, 0, 0), efi::status::kInvalidParameter);
  EXPECT_EQ(FileObjectClose(object), efi::status::kInvalidParameter);
  *leading = FileObject::kLeadingSignature;
  EXPECT_EQ(FileObjectClose(object), efi::status::kSuccess);
}

// A Load File device that hands over a fixed file, and a disk of eight 512-byte blocks.
struct FakeLoadFile {
  efi::LoadFileProtocol protocol{&Load};
  std::vector<uint8_t> file = Counting(300);

  static efi::Status EFIAPI Load(efi::LoadFileProtocol* self, const efi::DevicePathProtocol*, efi::Boolean,
                                 uintptr_t* size, void* buffer) {
    auto* fake = reinterpret_cast<FakeLoadFile*>(self);
    if (buffer == nullptr || *size < fake->file.size()) {
      *size = fake->file.size();
      return efi::status::kBufferTooSmall;
    }
    memcpy(buffer, fake->file.data(), fake->file.size());
    *size = fake->file.size();
    return efi::status::kSuccess;
  }
};

struct FakeDisk {
  static constexpr uint32_t kMediaId = 7;
  efi::BlockIoMedia media{kMediaId, 0, 1, 0, 1, 0, 512, 0, 7};
  efi::BlockIoProtocol blockIo{0, &media, nullptr, nullptr, nullptr, nullptr};
  efi::DiskIoProtocol diskIo{0, &ReadDisk, nullptr};
  std::vector<uint8_t> bytes = Counting(4096);

  static efi::Status EFIAPI ReadDisk(efi::DiskIoProtocol* self, uint32_t mediaId, uint64_t offset, uintptr_t size,
                                     void* buffer) {
    auto* fake = reinterpret_cast<FakeDisk*>(reinterpret_cast<uint8_t*>(self) - offsetof(FakeDisk, diskIo));
    if (mediaId != kMediaId) return efi::status::kMediaChanged;
    if (offset + size > fake->bytes.size()) return efi::status::kInvalidParameter;
    memcpy(buffer, fake->bytes.data() + offset, size);
    return efi::status::kSuccess;
  }
};

TEST_F(FilesTest, LoadFileDevicesAndDiskRanges) {
  FakeLoadFile device;
  efi::Handle loader = nullptr;
  ASSERT_EQ(machine_.Install(&loader, efi::kLoadFileProtocolGuid, &device.protocol), efi::status::kSuccess);
  FileObjectPtr loaded = FileObjectOpen("l0:", 0, 0);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(FileObjectSize(loaded.get()), 300u);
  EXPECT_EQ(FileObjectSeek(loaded.get(), 0, 0), efi::status::kUnsupported);
  std::vector<uint8_t> buffer(300);
  uint64_t count = 300;
  ASSERT_EQ(FileObjectRead(loaded.get(), buffer.data(), count), efi::status::kSuccess);
  EXPECT_EQ(buffer, device.file);

  FakeDisk disk;
  efi::Handle drive = nullptr;
  ASSERT_EQ(machine_.Install(&drive, efi::kBlockIoProtocolGuid, &disk.blockIo), efi::status::kSuccess);
  ASSERT_EQ(machine_.Install(&drive, efi::kDiskIoProtocolGuid, &disk.diskIo), efi::status::kSuccess);
  FileObjectPtr range = FileObjectOpen("b0:100:20", 0, 0);  // hexadecimal: 32 bytes at 256
  ASSERT_TRUE(range);
  EXPECT_EQ(FileObjectSize(range.get()), 0x20u);
  ASSERT_EQ(FileObjectSeek(range.get(), 0x10, 0), efi::status::kSuccess);
  count = 0x10;
  ASSERT_EQ(FileObjectRead(range.get(), buffer.data(), count), efi::status::kSuccess);
  EXPECT_EQ(memcmp(buffer.data(), disk.bytes.data() + 0x110, 0x10), 0);
  count = 1;
  EXPECT_EQ(FileObjectRead(range.get(), buffer.data(), count), efi::status::kEndOfFile);
  FileObjectPtr rest = FileObjectOpen("B0:0x200", 0, 0);
  ASSERT_TRUE(rest);
  EXPECT_EQ(FileObjectSize(rest.get()), 4096u - 0x200);

  ASSERT_EQ(machine_.Uninstall(drive, efi::kDiskIoProtocolGuid, &disk.diskIo), efi::status::kSuccess);
  ASSERT_EQ(machine_.Uninstall(drive, efi::kBlockIoProtocolGuid, &disk.blockIo), efi::status::kSuccess);
  ASSERT_EQ(machine_.Uninstall(loader, efi::kLoadFileProtocolGuid, &device.protocol), efi::status::kSuccess);
}

}  // namespace
}  // namespace vorn::toolkit
