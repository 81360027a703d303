// The image cache: pictures by path, by picture id through the picture provider and by key; the
// placeholder; and a picture that stays alive on the screen when its key gets a new one.
#include "toolkit/image/image_cache.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "platform/uefi/protocols/picture_provider.h"
#include "tests/firmware/volume_set.h"
#include "tests/graphics/codec_fixtures.h"
#include "tests/toolkit/toolkit_fixture.h"

namespace vorn::toolkit {
namespace {

constexpr efi::Guid kOtherPictureFile = {0x11112222, 0x3333, 0x4444, {0x55, 0x55, 0x66, 0x66, 0x77, 0x77, 0x88, 0x88}};
constexpr efi::Guid kFvPicture = {0x0A0B0C0D, 0x1234, 0x4321, {0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0x9F, 0xA0, 0xA1}};

// A picture file of one colour.
std::vector<uint8_t> SolidBmp(int width, int height, uint32_t rgb) {
  return gfx::testing::EncodeBmp(width, height, 24, gfx::testing::Pixels(size_t(width) * size_t(height), rgb));
}

// A picture provider that serves a BMP of id x 2 by 3 pixels for every id and records the calls.
struct FakeProvider {
  struct Call {
    bool indexed;
    uint16_t id;
    uint32_t frames;
    int64_t index;
  };
  static inline std::vector<Call> calls;
  static inline std::map<uint16_t, std::vector<uint8_t>> files;

  static const std::vector<uint8_t>& FileFor(uint16_t id) {
    auto& file = files[id];
    if (file.empty()) file = SolidBmp(2, 3, id);
    return file;
  }
  static efi::Status EFIAPI Get(const efi::Guid*, uint16_t id, const void** data, uint64_t* size) {
    calls.push_back({false, id, 0, 0});
    if (id == kMissing) return efi::status::kNotFound;
    *data = FileFor(id).data();
    *size = FileFor(id).size();
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI GetIndexed(const efi::Guid* file, uint16_t id, uint32_t frames, int64_t index,
                                       const void** data, uint64_t* size) {
    Get(file, id, data, size);
    calls.back() = {true, id, frames, index};
    return efi::status::kSuccess;
  }
  static constexpr uint16_t kMissing = 999;

  efi::PictureProviderProtocol protocol{};
  FakeProvider() {
    calls.clear();
    files.clear();
    protocol.get = Get;
    protocol.getIndexed = GetIndexed;
  }
};

class ImageCacheTest : public test::ScreenTest {
 protected:
  CImageCache& cache_ = CImageCache::Instance();
};

TEST_F(ImageCacheTest, PathsDecodeOnceAndMissingOnesGetTheEmptyPlaceholder) {
  auto& volume = machine_.Volumes().AddFileSystem(u"PICTURES");
  volume.WriteFile(u"\\red.bmp", SolidBmp(4, 2, 0xFF0000));
  volume.WriteFile(u"\\junk.bin", std::string("not a picture at all"));

  RefPtr<CPicture> red = cache_.GetByPath("file://red.bmp");
  ASSERT_TRUE(red);
  EXPECT_EQ(red->Width(), 4);
  EXPECT_EQ(red->Bitmap().At(0, 0) & 0xFFFFFF, 0xFF0000u);
  volume.WriteFile(u"\\red.bmp", SolidBmp(8, 8, 0x00FF00));
  EXPECT_EQ(cache_.GetByPath("file://red.bmp").get(), red.get()) << "decoded once, then kept";

  // Without "invalid.png" anywhere the placeholder is a picture of no size.
  RefPtr<CPicture> missing = cache_.GetByPath("file://nothing.bmp");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->Width(), 0);
  EXPECT_EQ(missing->Height(), 0);
  EXPECT_EQ(cache_.GetByPath("file://junk.bin").get(), missing.get());
  // Nothing was cached for them: the file that arrives later is found.
  volume.WriteFile(u"\\nothing.bmp", SolidBmp(1, 1, 0x0000FF));
  EXPECT_EQ(cache_.GetByPath("file://nothing.bmp")->Width(), 1);

  // A view shows the empty placeholder as nothing.
  CView* view = Box(root_.get(), 0, 0, 20, 20, 0);
  view->SetStretchImage(true);
  view->SetImage(missing);
  Pump();
  EXPECT_EQ(ScreenAt(5, 5), 0u);
}

TEST_F(ImageCacheTest, ThePlaceholderIsInvalidPngWhenAVolumeHasIt) {
  gfx::testing::PngSpec spec{.width = 3, .height = 3};
  spec.rows.assign(3, std::vector<uint8_t>{255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255});
  machine_.Volumes().AddFileSystem(u"USB").WriteFile(u"\\invalid.png", gfx::testing::EncodePng(spec));
  RefPtr<CPicture> placeholder = cache_.Placeholder();
  ASSERT_TRUE(placeholder);
  EXPECT_EQ(placeholder->Width(), 3);
  EXPECT_EQ(cache_.GetById(kFvPicture, 0).get(), placeholder.get());
}

TEST_F(ImageCacheTest, PictureIdsGoToTheProviderOnceWithTheStripFrameIndex) {
  FakeProvider provider;
  efi::Handle handle = nullptr;
  ASSERT_EQ(machine_.Install(&handle, efi::kPictureProviderProtocolGuid, &provider.protocol), efi::status::kSuccess);
  struct IdCase {
    uint16_t id;
    bool indexed;
    int64_t index;
  } const cases[] = {{2384, false, 0}, {2385, true, 0},  {2414, true, 29}, {2415, true, 0},
                     {2444, true, 29}, {2445, false, 0}, {7, false, 0}};
  for (const IdCase& c : cases) {
    FakeProvider::calls.clear();
    RefPtr<CPicture> picture = cache_.GetById(efi::kGuiPictureFileGuid, c.id);
    ASSERT_EQ(FakeProvider::calls.size(), 1u) << c.id;
    EXPECT_EQ(FakeProvider::calls[0].indexed, c.indexed) << c.id;
    EXPECT_EQ(FakeProvider::calls[0].index, c.index) << c.id;
    if (c.indexed) {
      EXPECT_EQ(FakeProvider::calls[0].frames, kStripFrames);
    }
    EXPECT_EQ(picture->Bitmap().At(0, 0) & 0xFFFFFF, c.id) << c.id;
  }
  // The id alone is the key: another picture file asking for it gets the first one's picture.
  FakeProvider::calls.clear();
  RefPtr<CPicture> again = cache_.GetById(kOtherPictureFile, 7);
  EXPECT_TRUE(FakeProvider::calls.empty());
  EXPECT_EQ(again->Bitmap().At(0, 0) & 0xFFFFFF, 7u);
  // A picture the provider lacks is asked for again next time.
  cache_.GetById(efi::kGuiPictureFileGuid, FakeProvider::kMissing);
  cache_.GetById(efi::kGuiPictureFileGuid, FakeProvider::kMissing);
  EXPECT_EQ(FakeProvider::calls.size(), 2u);
  ASSERT_EQ(machine_.Uninstall(handle, efi::kPictureProviderProtocolGuid, &provider.protocol), efi::status::kSuccess);
}

TEST_F(ImageCacheTest, PixelsReplaceAFileByKeyWhileTheViewKeepsTheOldPicture) {
  machine_.DriverVolume().AddFile(kFvPicture).AddSection(efi::section_type::kRaw, SolidBmp(10, 10, 0x2040FF));
  CView* view = Box(root_.get(), 0, 0, 10, 10, 0);
  view->SetStretchImage(true);
  view->SetImageById(kFvPicture, 0);
  RefPtr<CPicture> original(view->Picture());
  ASSERT_EQ(original->Width(), 10);
  EXPECT_EQ(cache_.GetById(kFvPicture, 0).get(), original.get()) << "cached under the file's GUID";

  // Too few bytes for the size: refused, nothing replaced.
  const std::vector<uint32_t> pixels(10 * 10, 0xFF00FF00);
  const Bytes bytes(reinterpret_cast<const uint8_t*>(pixels.data()), pixels.size() * 4);
  EXPECT_EQ(cache_.SetFromPixels(bytes.first(399), 10, 10, CImageCache::KeyOf(kFvPicture))->Width(), 0);
  EXPECT_EQ(cache_.GetById(kFvPicture, 0).get(), original.get());

  RefPtr<CPicture> green = cache_.SetFromPixels(bytes, 10, 10, CImageCache::KeyOf(kFvPicture));
  ASSERT_EQ(green->Width(), 10);
  EXPECT_EQ(cache_.GetById(kFvPicture, 0).get(), green.get());
  original.reset();
  // The view still shows the replaced picture, which must still be there to draw.
  Pump();
  EXPECT_EQ(ScreenAt(5, 5), 0x2040FFu);

  // A view's own pixels, at its own size, under a key of its choosing.
  const CImageCache::Key key{1, 2, 3};
  view->SetImageFromPixels(bytes, key);
  Pump();
  EXPECT_EQ(ScreenAt(5, 5), 0x00FF00u);
}

}  // namespace
}  // namespace vorn::toolkit
