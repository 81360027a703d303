#include "netupdate/client/zip_entry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/firmware/machine.h"

namespace vorn::net {
namespace {

namespace fs = std::filesystem;
using Archive = std::vector<uint8_t>;

// Offsets in the local file header.
constexpr size_t kCrcAt = 14;
constexpr size_t kCompressedSizeAt = 18;
constexpr size_t kSizeAt = 22;
constexpr size_t kNameAt = 30;
constexpr size_t kImageSize = 20000;

std::vector<uint8_t> ImageBytes() {
  std::vector<uint8_t> image(kImageSize);
  for (size_t i = 0; i < image.size(); ++i) image[i] = uint8_t("VORN firmware image "[i % 20] ^ (i / 997));
  return image;
}

Archive ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Archive(std::istreambuf_iterator<char>(in), {});
}

void Put32(Archive& a, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) a[at + i] = uint8_t(v >> (8 * i));
}
uint32_t Get32(const Archive& a, size_t at) {
  return uint32_t(a[at]) | uint32_t(a[at + 1]) << 8 | uint32_t(a[at + 2]) << 16 | uint32_t(a[at + 3]) << 24;
}

// Archives made by Debian's zip from one tiny image, once for the whole suite.
class ZipEntryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = fs::temp_directory_path() / ("vorn-zip-" + std::to_string(::getpid()));
    fs::create_directories(folder_ / "sub");
    const auto image = ImageBytes();
    for (const fs::path& path : {folder_ / "IMAGE.ROM", folder_ / "sub" / "IMAGE.ROM"}) {
      std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), image.size());
    }
    const std::string cd = "cd '" + folder_.string() + "' && ";
    ASSERT_EQ(std::system((cd + "zip -q -9 good.zip IMAGE.ROM").c_str()), 0);
    ASSERT_EQ(std::system((cd + "zip -q -0 stored.zip IMAGE.ROM").c_str()), 0);
    ASSERT_EQ(std::system((cd + "cat IMAGE.ROM | zip -q piped.zip -").c_str()), 0);
    ASSERT_EQ(std::system((cd + "zip -q -r tree.zip sub").c_str()), 0);
    ASSERT_EQ(std::system((cd + "zip -q -D nested.zip sub/IMAGE.ROM").c_str()), 0);
  }
  static void TearDownTestSuite() { fs::remove_all(folder_); }

  static Archive Made(const char* name) { return ReadFile(folder_ / name); }

  testfw::Machine machine;
  static inline fs::path folder_;
};

TEST_F(ZipEntryTest, UnpacksTheFirstEntryOfAnArchiveFromZip) {
  const Archive archive = Made("good.zip");
  auto entry = ReadFirstEntry(archive);
  ASSERT_TRUE(entry) << uintptr_t(entry.status());
  EXPECT_EQ(entry->fileName, u"IMAGE.ROM");
  EXPECT_EQ(entry->size, kImageSize);
  auto image = InflateEntry(*entry);
  ASSERT_TRUE(image) << uintptr_t(image.status());
  const auto expected = ImageBytes();
  ASSERT_EQ(image->size, expected.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), image->bytes.get()));
}

TEST_F(ZipEntryTest, StoresOnlyTheLastComponentOfTheEntryName) {
  auto entry = ReadFirstEntry(Made("nested.zip"));
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->fileName, u"IMAGE.ROM");
  // The same name length, pointing elsewhere: only its last component is ever used.
  Archive climbing = Made("good.zip");
  std::copy_n("../../ROM", 9, climbing.begin() + kNameAt);
  EXPECT_EQ(ReadFirstEntry(climbing)->fileName, u"ROM");
  Archive dots = Made("good.zip");
  std::copy_n("EFI\\BOOT\\", 9, dots.begin() + kNameAt);
  EXPECT_EQ(ReadFirstEntry(dots).status(), status::kUnsupported);
}

TEST_F(ZipEntryTest, EntryNamesThatAreNoFileNameAreRefused) {
  struct Case {
    std::string raw;
    std::optional<std::u16string> expected;
  };
  const Case cases[] = {
      {"a/b\\c.rom", u"c.rom"},
      {"..", std::nullopt},
      {"x/.", std::nullopt},
      {"dir/", std::nullopt},
      {"", std::nullopt},
      {"bad\rname", std::nullopt},
      {std::string(kEntryNameLimit, 'n'), std::u16string(kEntryNameLimit, u'n')},
      {std::string(kEntryNameLimit + 1, 'n'), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EntryFileName(AsBytes(c.raw.data(), c.raw.size())), c.expected) << c.raw;
  }
}

TEST_F(ZipEntryTest, RefusesWhatIsNotAWholeNonEmptyDeflatedEntry) {
  EXPECT_EQ(ReadFirstEntry(Made("stored.zip")).status(), status::kUnsupported);
  EXPECT_EQ(ReadFirstEntry(Made("piped.zip")).status(), status::kUnsupported);  // sizes behind the data
  EXPECT_EQ(ReadFirstEntry(Made("tree.zip")).status(), status::kUnsupported);   // a folder comes first
  Archive notZip = Made("good.zip");
  notZip[0] = 'M';
  EXPECT_EQ(ReadFirstEntry(notZip).status(), status::kVolumeCorrupted);
  Archive beyond = Made("good.zip");
  Put32(beyond, kCompressedSizeAt, uint32_t(beyond.size()));
  EXPECT_EQ(ReadFirstEntry(beyond).status(), status::kVolumeCorrupted);
  Archive huge = Made("good.zip");
  Put32(huge, kSizeAt, uint32_t(kImageSizeLimit + 1));
  EXPECT_EQ(ReadFirstEntry(huge).status(), status::kUnsupported);
}

TEST_F(ZipEntryTest, ATruncatedArchiveNeverUnpacks) {
  const Archive whole = Made("good.zip");
  for (size_t size = 0; size < whole.size(); size += 97) {
    const Archive cut(whole.begin(), whole.begin() + size);
    auto entry = ReadFirstEntry(cut);
    if (entry) {
      // The cut fell behind the entry's data, in the directory: the entry is whole.
      EXPECT_TRUE(InflateEntry(*entry)) << size;
    }
  }
  const Archive cutInData(whole.begin(), whole.begin() + kNameAt + 9 + 40);
  EXPECT_FALSE(ReadFirstEntry(cutInData));
}

TEST_F(ZipEntryTest, DamagedDataOrLyingSizesFailTheChecksum) {
  struct Case {
    const char* what;
    void (*damage)(Archive&);
  };
  const Case cases[] = {
      {"stated CRC", [](Archive& a) { Put32(a, kCrcAt, Get32(a, kCrcAt) ^ 1); }},
      {"data byte", [](Archive& a) { a[kNameAt + 9 + 200] ^= 0x55; }},
      {"size one larger", [](Archive& a) { Put32(a, kSizeAt, Get32(a, kSizeAt) + 1); }},
      {"size one smaller", [](Archive& a) { Put32(a, kSizeAt, Get32(a, kSizeAt) - 1); }},
      {"compressed size short", [](Archive& a) { Put32(a, kCompressedSizeAt, Get32(a, kCompressedSizeAt) / 2); }},
  };
  for (const Case& c : cases) {
    Archive archive = Made("good.zip");
    c.damage(archive);
    auto entry = ReadFirstEntry(archive);
    ASSERT_TRUE(entry) << c.what;
    uint32_t computed = 0;
    EXPECT_EQ(InflateEntry(*entry, &computed).status(), status::kCrcError) << c.what;
  }
}

TEST_F(ZipEntryTest, AnImageThatCannotBeAllocatedFailsCleanly) {
  auto entry = ReadFirstEntry(Made("good.zip"));
  ASSERT_TRUE(entry);
  machine.FailAllocation(1);
  EXPECT_EQ(InflateEntry(*entry).status(), status::kOutOfResources);
}

}  // namespace
}  // namespace vorn::net
