/*
 * Runs the USB file layer against simulated drives: scanning volumes, opening, reading and writing
 * by "fsN:\" path, listing folders, saving a screen capture and moving through folders. Most tests
 * add file systems to the machine, call UsbVolumesScan() and then pass the shared UsbVolumes()
 * list to the calls under test. That order matters, since paths are resolved through the scanned
 * list. Results are compared with what the simulated drive itself holds. The folder browser is
 * tested alone, without a machine.
 */
#include "features/usb/usb_files.h"

#include "features/usb/capture_bmp.h"
#include "features/usb/usb_browser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "tests/firmware/machine.h"
#include "tests/firmware/volume_set.h"

namespace vorn::features::test {
namespace {

constexpr uint64_t kMebibyte = uint64_t{1} << 20;

testfw::DevicePathBytes SataDiskPath() { return testfw::Path({testfw::PciNode(0x1F, 2), testfw::SataNode(0)}); }

// A CD-ROM behind a USB node: the scan must not take it for a USB drive, though its path has one.
// The payload is 4 + 8 + 8 = 20 bytes.
testfw::DevicePathBytes UsbCdPath() {
  const uint8_t cdPayload[20] = {};  // boot entry, start and size: all zero
  return testfw::Path(
      {testfw::PciNode(0x14, 0), testfw::UsbNode(3, 0),
       testfw::Node(efi::device_path::kMedia, efi::device_path::kMediaCdRom, cdPayload, sizeof cdPayload)});
}

class UsbFilesTest : public ::testing::Test {
 protected:
  // The volume list outlives a test, so it is emptied here; a destructor's body runs before its
  // members go, so the machine still exists.
  ~UsbFilesTest() override { UsbVolumesFree(); }

  // Gives an empty vector for a file that cannot be opened or read as well as for an empty file;
  // tests that must tell these apart check the open itself.
  std::vector<uint8_t> Read(std::u16string_view path) {
    FilePtr file = UsbFileOpen(UsbVolumes(), path, kUsbOpenRead);
    if (!file) return {};
    auto data = UsbFileReadAll(file.get());
    if (!data) return {};
    return std::vector<uint8_t>(data->bytes().begin(), data->bytes().end());
  }

  testfw::Machine machine;
};

TEST_F(UsbFilesTest, TheScanNamesEveryVolumeAndLabelsOnlyUsbOnesByTheirOrdinal) {
  machine.Volumes().AddFileSystem(u"DISK", SataDiskPath(), 512 * kMebibyte);
  machine.Volumes().AddFileSystem(u"STICK", {}, 7633 * kMebibyte);
  machine.Volumes().AddFileSystem(u"CD", UsbCdPath(), 600 * kMebibyte);
  machine.Volumes().AddFileSystem(u"STICK2", {}, 15 * kMebibyte);
  // A stick whose root cannot be opened: its name stands in for its label, and it is no USB drive
  // to choose.
  machine.Volumes().AddFileSystem(u"PULLED", {}, 15 * kMebibyte).Vanish();

  ASSERT_TRUE(UsbVolumesScan().ok());
  const UsbVolumeList& list = UsbVolumes();
  EXPECT_EQ(list.Count(), 5u);
  EXPECT_EQ(list.names, (std::vector<std::u16string>{u"fs0:\\", u"fs1:\\", u"fs2:\\", u"fs3:\\", u"fs4:\\"}));
  EXPECT_EQ(list.labels[0], u"fs0:\\ [512 MB]");
  EXPECT_EQ(list.labels[4], u"fs4:\\");
  // The last volume counts as USB here by its path, yet is left out of the three USB lists below
  // because its root did not open.
  EXPECT_EQ(list.isUsb, (std::vector<bool>{false, true, false, true, true}));
  // Maps a USB ordinal to its place among all volumes: ordinal 1 is volume 3, so its name is fs3
  // while its label says fs1.
  EXPECT_EQ(list.usbIndex, (std::vector<size_t>{1, 3}));
  EXPECT_EQ(list.usbNames, (std::vector<std::u16string>{u"fs1:\\", u"fs3:\\"}));
  EXPECT_EQ(list.usbLabels, (std::vector<std::u16string>{u"fs0:\\ [USB 7633 MB]", u"fs1:\\ [USB 15 MB]"}));

  UsbVolumesFree();
  EXPECT_EQ(UsbVolumes().Count(), 0u);
}

TEST_F(UsbFilesTest, NoFileSystemFailsTheScan) { EXPECT_EQ(UsbVolumesScan().status(), efi::status::kUnsupported); }

// Characters before the number are skipped, a path without digits gives 0 just like volume 0, and
// a number too big for 64 bits stops at the maximum instead of wrapping to a valid index.
TEST_F(UsbFilesTest, VolumeIndexesOfPaths) {
  constexpr uint64_t kAllOnes = std::numeric_limits<uint64_t>::max();
  const struct {
    std::u16string_view path;
    uint64_t index;
  } cases[] = {
      {u"fs12:\\x.bmp", 12},
      {u"fs3:", 3},
      {u"fs 4:\\", 4},
      {u"ffss7:\\", 7},
      {u"fs:\\", 0},
      {u"fsx:\\", 0},
      {u"fs99999999999999999999:\\", kAllOnes},
  };
  for (const auto& c : cases)
    EXPECT_EQ(UsbParseVolumeIndex(c.path), c.index) << std::string(c.path.begin(), c.path.end());
}

TEST_F(UsbFilesTest, PathsThatNameNoFileOpenNothing) {
  machine.Volumes().AddFileSystem(u"STICK").WriteFile(u"\\x.bmp", std::string("x"));
  ASSERT_TRUE(UsbVolumesScan().ok());
  // Shows that the volume and file do open, so the failures below come from the paths: no
  // backslash, no colon, a volume beyond the only one, and a missing file.
  EXPECT_EQ(Read(u"fs0:\\x.bmp"), std::vector<uint8_t>{'x'});
  for (const std::u16string_view path : {u"fs0:", u"fs0x.bmp", u"fs1:\\x.bmp", u"fs0:\\missing"})
    EXPECT_EQ(UsbFileOpen(UsbVolumes(), path, kUsbOpenRead), nullptr) << std::string(path.begin(), path.end());
}

TEST_F(UsbFilesTest, AWriteReplacesTheWholeFile) {
  auto& stick = machine.Volumes().AddFileSystem(u"STICK");
  // 25 bytes long, so a write of 3 that did not cut the file would leave 22 old ones behind.
  stick.WriteFile(u"\\p.cmo", std::string("a much longer old profile"));
  ASSERT_TRUE(UsbVolumesScan().ok());
  {
    FilePtr file = UsbFileOpen(UsbVolumes(), u"fs0:\\p.cmo", kUsbOpenCreate);
    ASSERT_NE(file, nullptr);
    const uint8_t data[] = {'n', 'e', 'w'};
    ASSERT_TRUE(UsbFileWrite(file.get(), data).ok());
  }
  EXPECT_EQ(stick.ReadFile(u"\\p.cmo"), (std::vector<uint8_t>{'n', 'e', 'w'}));
  EXPECT_EQ(Read(u"fs0:\\p.cmo"), (std::vector<uint8_t>{'n', 'e', 'w'}));
}

TEST_F(UsbFilesTest, AFullOrVanishingDriveIsAFailedWrite) {
  auto& stick = machine.Volumes().AddFileSystem(u"STICK");
  ASSERT_TRUE(UsbVolumesScan().ok());
  const std::vector<uint8_t> picture(3 * testfw::FileSystemVolume::kClusterSize, 0x5A);
  {
    FilePtr file = UsbFileOpen(UsbVolumes(), u"fs0:\\full.bmp", kUsbOpenCreate);
    ASSERT_NE(file, nullptr);
    // Filled only after the file was made, so it is the write that fails and not the open.
    stick.FillUp();
    EXPECT_FALSE(UsbFileWrite(file.get(), picture).ok());
  }
  // Space is given back, so the second failure can come only from the drive going away.
  stick.SetCapacity(testfw::FileSystemVolume::kDefaultCapacity);
  FilePtr file = UsbFileOpen(UsbVolumes(), u"fs0:\\gone.bmp", kUsbOpenCreate);
  ASSERT_NE(file, nullptr);
  stick.Vanish();
  EXPECT_FALSE(UsbFileWrite(file.get(), picture).ok());
}

TEST_F(UsbFilesTest, AListingHoldsDirectoriesAndNamesContainingEitherFilter) {
  auto& stick = machine.Volumes().AddFileSystem(u"STICK");
  stick.MakeDirectory(u"\\IMAGES");
  stick.MakeDirectory(u"\\IMAGES\\OLD");
  stick.WriteFile(u"\\IMAGES\\BIOS.CAP", std::string(1000, 'b'));
  stick.WriteFile(u"\\IMAGES\\A.CAP.TXT", std::string("a"));
  stick.WriteFile(u"\\IMAGES\\small.cap", std::string("s"));
  stick.WriteFile(u"\\IMAGES\\Mixed.Cap", std::string("m"));
  stick.WriteFile(u"\\IMAGES\\notes.txt", std::string("n"));
  ASSERT_TRUE(UsbVolumesScan().ok());

  // The filters match by case and anywhere in the name: A.CAP.TXT is listed, Mixed.Cap holds
  // neither spelling and is not, and OLD is listed as a directory whatever its name.
  auto listing = UsbListDirectory(UsbVolumes(), u"fs0:\\IMAGES\\", u".cap", u".CAP");
  ASSERT_TRUE(listing.ok());
  std::vector<std::u16string> names;
  for (const UsbDirEntry& entry : *listing) {
    names.push_back(entry.name);
    if (entry.name == u"OLD") {
      EXPECT_TRUE(entry.isDirectory);
    }
    if (entry.name == u"BIOS.CAP") {
      EXPECT_EQ(entry.size, 1000u);
    }
  }
  // Sorted because the test does not depend on the order of the listing.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::u16string>{u"A.CAP.TXT", u"BIOS.CAP", u"OLD", u"small.cap"}));
  EXPECT_FALSE(UsbListDirectory(UsbVolumes(), u"fs0:\\NONE\\", u".cap", u".CAP").ok());
}

TEST_F(UsbFilesTest, ACaptureIsABottomUpBmpOfTheFrame) {
  auto& stick = machine.Volumes().AddFileSystem(u"STICK");
  ASSERT_TRUE(UsbVolumesScan().ok());
  const uint32_t width = 1024, height = 768;
  std::vector<uint8_t> pixels(size_t(width) * height * kBmpBytesPerPixel);
  // A row is 4096 bytes, a multiple of 256, so the byte index alone would make all rows alike.
  // Adding the row number shifts them: row 0 starts with 0 and row 767 with 255, so swapped rows
  // show.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i / (width * kBmpBytesPerPixel) + i);
  {
    FilePtr file = UsbFileOpen(UsbVolumes(), u"fs0:\\261229051122.BMP", kUsbOpenCreate);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(CaptureWriteBmp(file.get(), {.pixels = pixels, .width = width, .height = height}).ok());
  }
  const auto saved = stick.ReadFile(u"\\261229051122.BMP");
  ASSERT_TRUE(saved.has_value());
  // 54 bytes of headers, then 1024 * 768 * 4 bytes of pixels.
  ASSERT_EQ(saved->size(), 54u + 3'145'728u);
  BmpFileHeader header;
  std::memcpy(&header, saved->data(), sizeof header);
  EXPECT_EQ(std::string(header.signature, 2), "BM");
  EXPECT_EQ(header.fileSize, saved->size());
  EXPECT_EQ(header.pixelOffset, 54u);
  EXPECT_EQ(header.width, 1024);
  // Positive, which in a BMP means that the rows are stored from the bottom up.
  EXPECT_EQ(header.height, 768);
  EXPECT_EQ(header.bitsPerPixel, 32);
  EXPECT_EQ(header.imageSize, 3'145'728u);
  const size_t row = size_t(width) * kBmpBytesPerPixel;
  // The file's first row is the screen's last.
  EXPECT_TRUE(std::equal(saved->begin() + 54, saved->begin() + 54 + row, pixels.end() - row));
  EXPECT_TRUE(std::equal(saved->end() - row, saved->end(), pixels.begin()));

  stick.FillUp();
  FilePtr again = UsbFileOpen(UsbVolumes(), u"fs0:\\second.BMP", kUsbOpenCreate);
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(CaptureWriteBmp(again.get(), {.pixels = pixels, .width = width, .height = height}).ok());
}

// The folder the two USB screens browse: ".." goes up to the previous '\\' but never above the
// volume, a folder goes in only while its path stays within the limit, a file is no folder.
TEST(FolderBrowserTest, FoldersAreEnteredAndLeftAndAPathTooLongIsNotEntered) {
  // The limit is 12 characters: "fs1:\A\B\" has 9 and fits.
  usb_page::FolderBrowser folder(u".cap", u".CAP", 12);
  folder.SetPath(u"fs1:\\A\\");
  const UsbDirEntry up{.name = u"..", .isDirectory = true};
  const struct {
    UsbDirEntry entry;
    bool isFolder;
    std::u16string_view path;
  } steps[] = {
      {{.name = u"B", .isDirectory = true}, true, u"fs1:\\A\\B\\"},
      {{.name = u"LONG", .isDirectory = true}, true, u"fs1:\\A\\B\\"},  // 14 characters: not entered
      {{.name = u"X.CAP"}, false, u"fs1:\\A\\B\\"},
      {up, true, u"fs1:\\A\\"},
      {up, true, u"fs1:\\"},
      {up, true, u"fs1:\\"},
  };
  // The steps share one browser, so each path starts from the one before. Enter() tells whether
  // the entry is a folder, not whether the path changed: it is true for the folder that is too
  // long and for ".." at the root.
  for (const auto& step : steps) {
    EXPECT_EQ(folder.Enter(step.entry), step.isFolder) << std::string(step.entry.name.begin(), step.entry.name.end());
    EXPECT_EQ(folder.Path(), step.path);
  }
}

}  // namespace
}  // namespace vorn::features::test
