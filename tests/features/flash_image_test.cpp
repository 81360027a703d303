#include "features/usb/flash_image.h"

#include <gtest/gtest.h>
#include <lzma.h>

#include <cstring>
#include <functional>
#include <vector>

#include "tests/firmware/machine.h"

namespace vorn::features::test {
namespace {

using Blob = std::vector<uint8_t>;

constexpr efi::Guid kOtherFile = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};
constexpr uint8_t kDriverFileType = 0x07;
constexpr uint8_t kValidState = 0xF8;

void Put(Blob& out, uint64_t value, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}
void PutAt(Blob& out, size_t at, uint64_t value, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) out[at + i] = uint8_t(value >> (8 * i));
}
void Append(Blob& out, const Blob& more) { out.insert(out.end(), more.begin(), more.end()); }
void PutGuid(Blob& out, const efi::Guid& guid) {
  const auto* raw = reinterpret_cast<const uint8_t*>(&guid);
  out.insert(out.end(), raw, raw + sizeof guid);
}
void Align(Blob& out, size_t alignment, uint8_t fill = 0) {
  while (out.size() % alignment) out.push_back(fill);
}

Blob Section(uint8_t type, const Blob& body, bool extended = false) {
  Blob out;
  if (extended) {
    Put(out, 0xFFFFFF, 3);
    out.push_back(type);
    Put(out, 8 + body.size(), 4);
  } else {
    Put(out, 4 + body.size(), 3);
    out.push_back(type);
  }
  Append(out, body);
  return out;
}
Blob Stream(std::initializer_list<Blob> sections) {
  Blob out;
  for (const Blob& s : sections) {
    Align(out, 4);
    Append(out, s);
  }
  return out;
}
Blob Compression(uint8_t kind, const Blob& data, uint32_t length) {
  Blob body;
  Put(body, length, 4);
  body.push_back(kind);
  Append(body, data);
  return Section(section_type::kCompression, body);
}
Blob File(const efi::Guid& name, uint8_t type, const Blob& sections) {
  Blob out;
  PutGuid(out, name);
  Put(out, 0, 2);
  out.push_back(type);
  out.push_back(0);
  Put(out, 24 + sections.size(), 3);
  out.push_back(kValidState);
  Append(out, sections);
  return out;
}
Blob Volume(std::initializer_list<Blob> files) {
  Blob out(16, 0);
  PutGuid(out, kOtherFile);
  Put(out, 0, 8);           // length, set below
  Put(out, 0x4856465F, 4);  // "_FVH"
  Put(out, 0, 4);           // attributes
  Put(out, 72, 2);          // header length
  Put(out, 0, 2);           // checksum
  Put(out, 0, 2);           // no extended header
  Put(out, 0, 1);
  Put(out, 2, 1);  // revision
  Put(out, 1, 4);  // block map: one block of the volume's size, then the terminator
  Put(out, 0, 4);
  Put(out, 0, 8);
  for (const Blob& f : files) {
    Align(out, 8, 0xFF);
    Append(out, f);
  }
  Align(out, 4096, 0xFF);
  PutAt(out, 32, out.size(), 8);
  PutAt(out, 60, out.size(), 4);
  return out;
}
Blob Lzma(const Blob& data) {
  lzma_options_lzma options;
  lzma_lzma_preset(&options, 1);
  lzma_stream encoder = LZMA_STREAM_INIT;
  EXPECT_EQ(lzma_alone_encoder(&encoder, &options), LZMA_OK);
  Blob out(data.size() + 1024);
  encoder.next_in = data.data();
  encoder.avail_in = data.size();
  encoder.next_out = out.data();
  encoder.avail_out = out.size();
  EXPECT_EQ(lzma_code(&encoder, LZMA_FINISH), LZMA_STREAM_END);
  out.resize(out.size() - encoder.avail_out);
  lzma_end(&encoder);
  // The encoder leaves the size unknown; an image's tool writes it into the header.
  PutAt(out, 5, data.size(), 8);
  return out;
}

const Blob kDriverCode = [] {
  Blob code(3000);
  for (size_t i = 0; i < code.size(); ++i) code[i] = uint8_t(i * 7);
  return code;
}();

Blob DriverFile() {
  return File(kFlashDriverFileGuid, kDriverFileType,
              Stream({Section(0x15, {'F', 0, 0, 0}), Section(section_type::kPe32, kDriverCode)}));
}

// A volume image file whose volume holds the driver, inside an LZMA compression section.
Blob CompressedVolumeImage() {
  const Blob inner = Volume({File(kOtherFile, kDriverFileType, Stream({Section(0x19, {1, 2, 3})})), DriverFile()});
  const Blob volumeSection = Section(section_type::kFirmwareVolumeImage, inner);
  return File(kOtherFile, ffs_type::kFirmwareVolumeImage,
              Compression(2, Lzma(volumeSection), uint32_t(volumeSection.size())));
}

Blob CapsuleAround(const Blob& image, int64_t sizeDelta = 0) {
  Blob out;
  PutGuid(out, kCapsuleGuid);
  Put(out, 4096, 4);
  Put(out, 0, 4);
  Put(out, 4096 + image.size() + sizeDelta, 4);
  Put(out, 4096, 2);
  out.resize(4096, 0);
  Append(out, image);
  return out;
}

class FlashImageTest : public ::testing::Test {
 protected:
  Result<FoundSection> Find(const Blob& file) {
    return search.FindSection(CapsuleImage(file), kFlashDriverFileGuid, section_type::kPe32);
  }

  testfw::Machine machine;
  ImageSearch search;
};

TEST_F(FlashImageTest, TheDriverIsFoundWhereverAnImageMayHoldIt) {
  const struct {
    const char* what;
    Blob file;
  } cases[] = {
      {"a bare volume", Volume({File(kOtherFile, ffs_type::kRaw, {9, 9}), DriverFile()})},
      {"a second volume",
       [] {
         Blob two = Volume({File(kOtherFile, ffs_type::kRaw, {1})});
         Append(two, Volume({DriverFile()}));
         return two;
       }()},
      {"behind a capsule header", CapsuleAround(Volume({DriverFile()}))},
      {"inside an LZMA-compressed volume image", Volume({CompressedVolumeImage()})},
      {"behind an extended section header",
       Volume({File(kFlashDriverFileGuid, kDriverFileType, Section(section_type::kPe32, kDriverCode, true))})},
      {"in an uncompressed compression section",
       Volume({File(kFlashDriverFileGuid, kDriverFileType,
                    Compression(0, Section(section_type::kPe32, kDriverCode), 3004))})},
  };
  for (const auto& c : cases) {
    auto found = Find(c.file);
    ASSERT_TRUE(found.ok()) << c.what << ": " << uint64_t(found.status());
    // The driver image is the section's data exactly: nothing of the header, nothing after it.
    EXPECT_EQ(Blob(found->data.begin(), found->data.end()), kDriverCode) << c.what;
  }
}

TEST_F(FlashImageTest, ACapsuleHeaderCountsOnlyWhenItsSizeIsTheFileSize) {
  const Blob image = Volume({DriverFile()});
  const Blob good = CapsuleAround(image);
  EXPECT_EQ(CapsuleImage(good).data(), good.data() + 4096);
  const Blob lying = CapsuleAround(image, 1);
  EXPECT_EQ(CapsuleImage(lying).data(), lying.data());
  EXPECT_TRUE(Find(lying).ok());  // the bare search still finds the volume at 4096
  const Blob tiny(28, 0);
  EXPECT_EQ(CapsuleImage(tiny).size(), 28u);
}

TEST_F(FlashImageTest, DamagedShortAndLyingImagesAreRefusedWithoutRunningAway) {
  const Blob good = Volume({DriverFile()});
  const size_t file = 72;
  const size_t section = file + 24;
  const struct {
    const char* what;
    std::function<Blob()> make;
  } cases[] = {
      {"a volume of length 0",
       [&] {
         Blob b = good;
         PutAt(b, 32, 0, 8);
         return b;
       }},
      {"a volume longer than the file",
       [&] {
         Blob b = good;
         PutAt(b, 32, 1u << 30, 8);
         return b;
       }},
      {"a file of size 0",
       [&] {
         Blob b = good;
         PutAt(b, file + 20, 0, 3);
         return b;
       }},
      {"a file running past its volume",
       [&] {
         Blob b = good;
         PutAt(b, file + 20, 0xFFFFF0, 3);
         return b;
       }},
      {"a large file with a huge extended size",
       [&] {
         Blob b = good;
         b[file + 19] = 1;
         return b;
       }},
      {"a section of size 0",
       [&] {
         Blob b = good;
         PutAt(b, section, 0, 3);
         return b;
       }},
      {"a section running past its file",
       [&] {
         Blob b = good;
         PutAt(b, section, 4000, 3);
         return b;
       }},
      {"an extended header past its section",
       [&] {
         Blob b = good;
         PutAt(b, section, 0xFFFFFF, 3);
         PutAt(b, section + 4, 7, 4);
         return b;
       }},
      {"an extended volume header past the volume",
       [&] {
         Blob b = good;
         PutAt(b, 52, 4090, 2);
         return b;
       }},
      {"the image cut short", [&] { return Blob(good.begin(), good.begin() + 200); }},
      {"a damaged LZMA stream",
       [&] {
         Blob b = Volume({CompressedVolumeImage()});
         for (size_t i = 200; i < 260; ++i) b[i] ^= 0x5A;
         return b;
       }},
      {"an LZMA stream that lies about its size",
       [&] {
         const Blob inner = Section(section_type::kPe32, kDriverCode);
         Blob packed = Lzma(inner);
         PutAt(packed, 5, inner.size() + 100, 8);
         return Volume({File(kFlashDriverFileGuid, kDriverFileType, Compression(2, packed, 0))});
       }},
      {"an LZMA stream asking for a gigabyte",
       [&] {
         Blob packed = Lzma(Section(section_type::kPe32, kDriverCode));
         PutAt(packed, 5, uint64_t{1} << 30, 8);
         return Volume({File(kFlashDriverFileGuid, kDriverFileType, Compression(2, packed, 0))});
       }},
      {"LZMA data shorter than its header",
       [&] { return Volume({File(kFlashDriverFileGuid, kDriverFileType, Compression(2, Blob(10, 0x5D), 0))}); }},
      {"compression sections nested without end",
       [&] {
         Blob inner = Section(section_type::kPe32, kDriverCode);
         for (int i = 0; i < 20; ++i) inner = Compression(0, inner, uint32_t(inner.size()));
         return Volume({File(kFlashDriverFileGuid, kDriverFileType, inner)});
       }},
      {"compressed sections that together expand past the limit",
       [&] {
         const size_t each = kMaxExpandedSize / 2 + 4096;
         const Blob padding = Section(0x19, Blob(each - 8, 0), true);
         const Blob big = Compression(2, Lzma(padding), uint32_t(padding.size()));
         return Volume({File(kFlashDriverFileGuid, kDriverFileType,
                             Stream({big, big, Section(section_type::kPe32, kDriverCode)}))});
       }},
      {"a GUID-defined section nobody can extract",
       [&] {
         Blob body;
         PutGuid(body, kOtherFile);
         Put(body, 24, 2);
         Put(body, 1, 2);
         Append(body, Section(section_type::kPe32, kDriverCode));
         return Volume({File(kFlashDriverFileGuid, kDriverFileType, Section(section_type::kGuidDefined, body))});
       }},
      {"a driver file without a PE32 section",
       [&] { return Volume({File(kFlashDriverFileGuid, kDriverFileType, Section(0x19, {1}))}); }},
      {"the driver as a raw file", [&] { return Volume({File(kFlashDriverFileGuid, ffs_type::kRaw, kDriverCode)}); }},
      {"no volume at all", [&] { return Blob(3 * 4096, 0xFF); }},
  };
  for (const auto& c : cases) {
    const Blob bad = c.make();
    auto found = Find(bad);
    EXPECT_FALSE(found.ok()) << c.what;
    if (found.ok()) {
      EXPECT_NE(Blob(found->data.begin(), found->data.end()), kDriverCode) << c.what;
    }
  }
}

}  // namespace
}  // namespace vorn::features::test
