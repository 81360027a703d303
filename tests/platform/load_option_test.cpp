#include <gtest/gtest.h>

#include "platform/services/device_path.h"
#include "platform/services/load_option.h"
#include "tests/firmware/device_paths.h"

namespace vorn::fw {
namespace {

TEST(LoadOption, RoundTripsEveryField) {
  const auto path = testfw::Path({testfw::PciNode(0x1F, 2), testfw::FilePathNode(u"\\a.efi")});
  const std::vector<uint8_t> data = {9, 8, 7};
  const auto value =
      SerializeLoadOption(0x109, u"Disk", Bytes(path.data(), path.size()), Bytes(data.data(), data.size()));
  auto option = ParseLoadOption(Bytes(value.data(), value.size()));
  ASSERT_TRUE(option);
  EXPECT_EQ(option->attributes, 0x109u);
  EXPECT_EQ(option->description, u"Disk");
  EXPECT_EQ(std::vector<uint8_t>(option->filePathList.begin(), option->filePathList.end()), path);
  EXPECT_EQ(option->path.Size(), path.size() - 4);
  EXPECT_EQ(std::vector<uint8_t>(option->optionalData.begin(), option->optionalData.end()), data);
  EXPECT_EQ(LoadOptionName(u"Boot", 0x00AF), u"Boot00AF");
}

TEST(DevicePathView, WalksCheckedNodesAndRefusesBrokenOnes) {
  const auto path = testfw::Path({testfw::PciNode(0x1F, 2), testfw::UsbNode(3, 0)});
  auto view = DevicePathView::Parse(Bytes(path.data(), path.size()));
  ASSERT_TRUE(view);
  std::vector<uint8_t> types;
  for (const DevicePathNode& node : *view) types.push_back(node.type);
  EXPECT_EQ(types, (std::vector<uint8_t>{efi::device_path::kHardware, efi::device_path::kMessaging}));
  EXPECT_EQ(view->Last()->payload.size(), 2u);
  EXPECT_EQ(DevicePathView::Of(testfw::AsPath(path))->Size(), path.size() - 4);

  // An end node with bit 7 of its type set still ends the path.
  const std::vector<uint8_t> flagged = {0x01, 0x01, 0x06, 0x00, 0, 0, 0xFF, 0xFF, 0x04, 0x00};
  EXPECT_EQ(DevicePathView::Parse(Bytes(flagged.data(), flagged.size()))->Size(), 6u);

  const std::vector<uint8_t> broken[] = {
      {0x01, 0x01, 0x03, 0x00, 0x7F, 0xFF, 0x04, 0x00},  // a node shorter than its header
      {0x01, 0x01, 0x20, 0x00, 0x7F, 0xFF, 0x04, 0x00},  // a node past the bytes
      {0x01, 0x01, 0x04, 0x00},                          // no end node
      {0x7F},                                            // half a header
  };
  for (const auto& bytes : broken) EXPECT_FALSE(DevicePathView::Parse(Bytes(bytes.data(), bytes.size())));
}

}  // namespace
}  // namespace vorn::fw
