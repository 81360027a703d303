// The board's picture provider under the image cache: the built picture pack in a firmware volume,
// served by id, checked whole before use, reloaded after a close.
#include "board/picture_provider.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/graphics/raster_fixtures.h"
#include "tests/toolkit/toolkit_fixture.h"
#include "toolkit/widgets/image_view.h"

namespace vorn::toolkit {
namespace {

constexpr efi::Guid kPackFile = {0x7E57F11E, 0x0001, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 1}};

// A pack of the given pictures, as tools/pictures.py writes it.
std::vector<uint8_t> MakePack(const std::vector<std::pair<uint16_t, std::vector<uint8_t>>>& pictures) {
  // Eight header bytes, then a 12-byte entry for each picture, then the picture bytes back to
  // back. With picture 1 of three bytes and picture 9 of two, the table ends at 32, the data
  // starts at 32 and 35, and the pack is 37 bytes long.
  std::vector<uint8_t> pack(8 + 12 * pictures.size());
  const uint32_t header[2] = {board::kPicturePackMagic, uint32_t(pictures.size())};
  memcpy(pack.data(), header, sizeof header);
  for (size_t i = 0; i < pictures.size(); ++i) {
    // The offset is the pack's size so far, so the entry has to be built before its picture is
    // appended.
    const board::PicturePackEntry entry{pictures[i].first, 0, uint32_t(pack.size()),
                                        uint32_t(pictures[i].second.size())};
    memcpy(pack.data() + 8 + 12 * i, &entry, sizeof entry);
    pack.insert(pack.end(), pictures[i].second.begin(), pictures[i].second.end());
  }
  return pack;
}

class PictureProviderTest : public test::ScreenTest {
 protected:
  void SetUp() override { ASSERT_TRUE(provider_.Install()); }
  // Asks through the located protocol, as a client would, and not through provider_. If the lookup
  // itself fails, out keeps its old value.
  static efi::Status Get(const efi::Guid& file, uint16_t id, Bytes& out) {
    auto located = fw::LocateProtocol<efi::PictureProviderProtocol>(efi::kPictureProviderProtocolGuid);
    if (!located.ok()) return located.status();
    efi::PictureProviderProtocol* protocol = located.value();
    const void* data = nullptr;
    uint64_t size = 0;
    const efi::Status status = protocol->get(&file, id, &data, &size);
    out = Bytes(static_cast<const uint8_t*>(data), size_t(size));
    return status;
  }

  board::PictureProvider provider_;
};

TEST_F(PictureProviderTest, TheCursorComesFromTheBuiltPack) {
  const std::vector<uint8_t> pack = gfx::testing::ReadFile(VORN_GUI_PICTURES);
  ASSERT_FALSE(pack.empty());
  // The file is added after SetUp has installed the provider, so the pack has to be read on
  // request and not at installation.
  machine_.DriverVolume().AddFile(efi::kGuiPictureFileGuid).AddSection(efi::section_type::kRaw, pack);
  auto* cursor = new CImageView(root_.get());
  cursor->Release();
  CView* view = cursor->View();
  ASSERT_EQ(view->ImageWidth(), 32);
  ASSERT_EQ(view->ImageHeight(), 32);
  // The arrow's tip is drawn, its far corner is clear.
  EXPECT_EQ(gfx::AlphaOf(view->Image()->At(5, 8)), 255u);
  EXPECT_EQ(gfx::AlphaOf(view->Image()->At(30, 2)), 0u);
  Pump();
}

TEST_F(PictureProviderTest, PacksAreCheckedWholeAndReloadedAfterAClose) {
  auto& file = machine_.DriverVolume().AddFile(kPackFile);
  file.AddSection(efi::section_type::kRaw, MakePack({{1, {1, 2, 3}}, {9, {4, 5}}}));
  Bytes data;
  // Id 9 sits in the second entry, so this passes only if the lookup goes by id and not by
  // position.
  ASSERT_EQ(Get(kPackFile, 9, data), efi::status::kSuccess);
  EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.end()), (std::vector<uint8_t>{4, 5}));
  EXPECT_EQ(Get(kPackFile, 2, data), efi::status::kNotFound);
  EXPECT_EQ(Get(efi::kGuiPictureFileGuid, 1, data), efi::status::kNotFound) << "no such file";

  auto* protocol = provider_.Protocol();
  // The Get calls above loaded the pack without an explicit open. The first close drops it, so the
  // second finds nothing to close.
  EXPECT_EQ(protocol->close(&kPackFile), efi::status::kSuccess);
  EXPECT_EQ(protocol->close(&kPackFile), efi::status::kNotFound);
  // A pack whose entry runs past its end is refused whole.
  std::vector<uint8_t> damaged = MakePack({{1, {1, 2, 3}}});
  // The entry still gives offset 20 and size 3, an end at 23, while the pack is now 22 bytes long.
  damaged.pop_back();
  auto& broken = machine_.DriverVolume().AddFile({0x7E57F11E, 0x0002, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 2}});
  broken.AddSection(efi::section_type::kRaw, damaged);
  EXPECT_EQ(Get(broken.Name(), 1, data), efi::status::kVolumeCorrupted);
  EXPECT_EQ(protocol->open(&kPackFile), efi::status::kSuccess) << "read again";
  EXPECT_EQ(Get(kPackFile, 1, data), efi::status::kSuccess);
  EXPECT_EQ(protocol->reserved[3](), efi::status::kUnsupported);

  // provider_ is still installed at this point, so a second provider is turned away.
  board::PictureProvider second;
  EXPECT_EQ(second.Install().status(), efi::status::kAlreadyStarted);
}

}  // namespace
}  // namespace vorn::toolkit
