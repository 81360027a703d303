#include <gtest/gtest.h>

#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/firmware.h"
#include "tests/firmware/device_paths.h"
#include "tests/firmware/hii/config_access_driver.h"
#include "tests/firmware/hii/config_text.h"
#include "tests/firmware/hii/hii_services.h"
#include "tests/firmware/hii/packages.h"
#include "tests/firmware/machine.h"

namespace vorn::testfw {
namespace {

const efi::Guid kStoreGuid = {0x3E1B7C22, 0x8D4F, 0x4063, {0x92, 0xAB, 0x1C, 0x4D, 0x6E, 0x7F, 0x80, 0x11}};
const efi::Guid kOtherStore = {0x3E1B7C23, 0x8D4F, 0x4063, {0x92, 0xAB, 0x1C, 0x4D, 0x6E, 0x7F, 0x80, 0x12}};
const efi::Guid kListGuid = {0x3E1B7C24, 0x8D4F, 0x4063, {0x92, 0xAB, 0x1C, 0x4D, 0x6E, 0x7F, 0x80, 0x13}};

std::u16string Take(efi::Char16* pooled) {
  std::u16string text(pooled);
  fw::PoolFree(pooled);
  return text;
}

class HiiConfig : public ::testing::Test {
 protected:
  Machine machine_;  // first, so the protocol is there for the members after it
  const efi::HiiConfigRoutingProtocol* routing_ =
      fw::LocateProtocol<efi::HiiConfigRoutingProtocol>(efi::kHiiConfigRoutingProtocolGuid).value();
  const std::u16string header_ = config::Header(kStoreGuid, u"Setup", Path({PciNode(1, 0)}));
  std::vector<uint8_t> block_ = [] {
    std::vector<uint8_t> b(16);
    std::iota(b.begin(), b.end(), uint8_t{0});
    return b;
  }();
};

TEST_F(HiiConfig, BlockToConfigAndConfigToBlockRoundTrip) {
  const std::u16string request = header_ + u"&OFFSET=2&WIDTH=4&OFFSET=0A&WIDTH=2";
  efi::Char16* config = nullptr;
  efi::Char16* progress = nullptr;
  ASSERT_EQ(routing_->BlockToConfig(routing_, request.c_str(), block_.data(), block_.size(), &config, &progress),
            efi::status::kSuccess);
  EXPECT_EQ(progress, request.c_str() + request.size());
  const std::u16string text = Take(config);
  // Values are numbers: the field's last byte first; results come back in lower case.
  EXPECT_EQ(text, header_ + u"&OFFSET=2&WIDTH=4&VALUE=05040302&OFFSET=0a&WIDTH=2&VALUE=0b0a");

  std::vector<uint8_t> back(16, 0xEE);
  uintptr_t size = back.size();
  ASSERT_EQ(routing_->ConfigToBlock(routing_, text.c_str(), back.data(), &size, &progress), efi::status::kSuccess);
  EXPECT_EQ(size, 11u) << "the largest index written, not a size";
  EXPECT_EQ(progress, text.c_str() + text.size());
  const std::vector<uint8_t> expected = {0xEE, 0xEE, 2,  3,  4,    5,    0xEE, 0xEE,
                                         0xEE, 0xEE, 10, 11, 0xEE, 0xEE, 0xEE, 0xEE};
  EXPECT_EQ(back, expected);

  // Digits in upper case, as a caller may write them, and a short value widened with zeros.
  const std::u16string written = header_ + u"&OFFSET=0&WIDTH=2&VALUE=ABCD&OFFSET=4&WIDTH=2&VALUE=7";
  size = back.size();
  ASSERT_EQ(routing_->ConfigToBlock(routing_, written.c_str(), back.data(), &size, &progress), efi::status::kSuccess);
  EXPECT_EQ(std::vector<uint8_t>(back.begin(), back.begin() + 6), (std::vector<uint8_t>{0xCD, 0xAB, 2, 3, 0x07, 0x00}));
}

TEST_F(HiiConfig, BlockToConfigRefusesWhatItCannotAnswerAndSaysWhere) {
  struct Case {
    std::u16string request;
    efi::Status expected;
    size_t progress;
  };
  const size_t body = header_.size();
  const Case cases[] = {
      {u"NAME=0053&PATH=00", efi::status::kInvalidParameter, 0},
      {u"GUID=00&NAME=00", efi::status::kInvalidParameter, 15},  // no PATH: the end
      {header_ + u"&OFFSET=2", efi::status::kInvalidParameter, body},
      {header_ + u"&OFFSET=0&WIDTH=1&OFFSET=2&WIDTH=0", efi::status::kInvalidParameter, body + 17},
      {header_ + u"&OFFSET=2&WIDTH=4&VALUE=00", efi::status::kInvalidParameter, body + 17},
      {header_ + u"&OFFSET=g&WIDTH=1", efi::status::kInvalidParameter, body},
      {header_ + u"&OFFSET=0&WIDTH=1&OFFSET=e&WIDTH=4", efi::status::kDeviceError, body + 17},  // past the block
      {header_ + u"&OFFSET=0&WIDTH=1&GUID=00", efi::status::kInvalidParameter, body + 17},
  };
  for (const Case& c : cases) {
    efi::Char16* config = reinterpret_cast<efi::Char16*>(uintptr_t{1});
    efi::Char16* progress = nullptr;
    EXPECT_EQ(routing_->BlockToConfig(routing_, c.request.c_str(), block_.data(), block_.size(), &config, &progress),
              c.expected);
    EXPECT_EQ(progress - c.request.c_str(), ptrdiff_t(c.progress)) << std::string(c.request.begin(), c.request.end());
    EXPECT_EQ(config, nullptr);
  }
  // A header alone is answered with itself; no block at all is a parameter fault.
  efi::Char16* config = nullptr;
  efi::Char16* progress = nullptr;
  ASSERT_EQ(routing_->BlockToConfig(routing_, header_.c_str(), block_.data(), block_.size(), &config, &progress),
            efi::status::kSuccess);
  EXPECT_EQ(Take(config), header_);
  EXPECT_EQ(routing_->BlockToConfig(routing_, header_.c_str(), nullptr, 0, &config, &progress),
            efi::status::kInvalidParameter);
}

TEST_F(HiiConfig, ConfigToBlockAsksForTheSizeItNeeds) {
  const std::u16string config = header_ + u"&OFFSET=0&WIDTH=2&VALUE=0102&OFFSET=10&WIDTH=4&VALUE=0a0b0c0d";
  efi::Char16* progress = nullptr;

  // The way callers grow their block: no block, then one too small, then the size asked for.
  uintptr_t size = 0;
  EXPECT_EQ(routing_->ConfigToBlock(routing_, config.c_str(), nullptr, &size, &progress),
            efi::status::kInvalidParameter);
  EXPECT_EQ(size, 20u);
  EXPECT_EQ(progress, config.c_str());
  std::vector<uint8_t> small(8, 0);
  size = small.size();
  EXPECT_EQ(routing_->ConfigToBlock(routing_, config.c_str(), small.data(), &size, &progress),
            efi::status::kDeviceError);
  EXPECT_EQ(size, 20u);
  std::vector<uint8_t> enough(20, 0);
  size = enough.size();
  ASSERT_EQ(routing_->ConfigToBlock(routing_, config.c_str(), enough.data(), &size, &progress), efi::status::kSuccess);
  EXPECT_EQ(size, 19u);
  EXPECT_EQ(enough[1], 0x01);
  EXPECT_EQ(enough[16], 0x0D);
  EXPECT_EQ(enough[19], 0x0A);

  struct Case {
    std::u16string config;
    size_t progress;
  };
  const size_t body = header_.size();
  const Case bad[] = {
      {header_, body},                                    // nothing to write
      {header_ + u"&OFFSET=0&WIDTH=1&VALUE=0102", body},  // a value wider than its field
      {header_ + u"&OFFSET=0&WIDTH=1", body},             // no value
      {header_ + u"&OFFSET=0&WIDTH=1&VALUE=01&NAME=00", body + 26},
  };
  for (const Case& c : bad) {
    size = enough.size();
    EXPECT_EQ(routing_->ConfigToBlock(routing_, c.config.c_str(), enough.data(), &size, &progress),
              efi::status::kInvalidParameter);
    EXPECT_EQ(progress - c.config.c_str(), ptrdiff_t(c.progress)) << std::string(c.config.begin(), c.config.end());
  }
}

TEST_F(HiiConfig, AlternativeConfigurationsArePickedByIdAndFilters) {
  const std::u16string other = config::Header(kOtherStore, u"Setup", Path({PciNode(1, 0)}));
  const std::u16string response = header_ + u"&OFFSET=0&WIDTH=1&VALUE=05" +                     //
                                  u"&" + header_ + u"&ALTCFG=0000&OFFSET=0&WIDTH=1&VALUE=01" +  //
                                  u"&" + header_ + u"&ALTCFG=0001&OFFSET=0&WIDTH=1&VALUE=02" +  //
                                  u"&" + other + u"&ALTCFG=0000&OFFSET=0&WIDTH=1&VALUE=09";
  const DevicePathBytes path = Path({PciNode(1, 0)});
  const DevicePathBytes elsewhere = Path({PciNode(9, 0)});
  struct Case {
    const efi::Guid* guid;
    const char16_t* name;
    const DevicePathBytes* path;
    std::optional<uint16_t> alt;
    std::u16string expected;  // empty: not found
  };
  const Case cases[] = {
      {&kStoreGuid, u"Setup", &path, std::nullopt, header_ + u"&OFFSET=0&WIDTH=1&VALUE=05"},
      {&kStoreGuid, u"Setup", &path, 0, header_ + u"&OFFSET=0&WIDTH=1&VALUE=01"},
      {&kStoreGuid, nullptr, nullptr, 1, header_ + u"&OFFSET=0&WIDTH=1&VALUE=02"},
      {&kOtherStore, u"Setup", nullptr, 0, other + u"&OFFSET=0&WIDTH=1&VALUE=09"},
      {&kStoreGuid, u"Setup", &path, 2, u""},
      {&kStoreGuid, u"Other", nullptr, 0, u""},
      {&kStoreGuid, nullptr, &elsewhere, 0, u""},
      {&kOtherStore, nullptr, nullptr, std::nullopt, u""},
  };
  for (const Case& c : cases) {
    efi::Char16* out = nullptr;
    const uint16_t alt = c.alt.value_or(0);
    const efi::Status s = routing_->GetAltConfig(routing_, response.c_str(), c.guid, c.name,
                                                 c.path ? AsPath(*c.path) : nullptr, c.alt ? &alt : nullptr, &out);
    if (c.expected.empty()) {
      EXPECT_EQ(s, efi::status::kNotFound);
      continue;
    }
    ASSERT_EQ(s, efi::status::kSuccess);
    EXPECT_EQ(Take(out), c.expected);
  }
}

// ---- Routing to drivers -------------------------------------------------------------------------

TEST(HiiRouting, RequestsReachTheDriverWhoseDevicePathTheyName) {
  Machine machine;
  const efi::HiiConfigRoutingProtocol* routing = machine.Hii().RoutingProtocol();
  // One driver known by its package list's device path package, one by its handle alone.
  ConfigAccessDriver published(machine, Path({PciNode(1, 0)}));
  ConfigAccessDriver unpublished(machine, Path({PciNode(2, 0)}));
  published.AddStore(kStoreGuid, u"Setup", {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17});
  unpublished.AddStore(kOtherStore, u"Data", {0xA0, 0xA1});
  ASSERT_TRUE(published.Publish(PackageListBuilder(kListGuid).Forms(std::vector<uint8_t>{0x0E, 0xA7}).Build()).ok());

  const std::u16string first = published.Header(kStoreGuid, u"Setup") + u"&OFFSET=2&WIDTH=2";
  const std::u16string second = unpublished.Header(kOtherStore, u"Data") + u"&OFFSET=1&WIDTH=1";
  const std::u16string request = first + u"&" + second;
  efi::Char16* progress = nullptr;
  efi::Char16* results = nullptr;
  ASSERT_EQ(routing->ExtractConfig(routing, request.c_str(), &progress, &results), efi::status::kSuccess);
  EXPECT_EQ(Take(results), first + u"&VALUE=1312&" + second + u"&VALUE=a1");
  EXPECT_EQ(published.extractRequests, std::vector<std::u16string>{first}) << "each driver sees its own part only";
  EXPECT_EQ(unpublished.extractRequests, std::vector<std::u16string>{second});

  const std::u16string write = published.Header(kStoreGuid, u"Setup") + u"&OFFSET=4&WIDTH=2&VALUE=BEEF";
  ASSERT_EQ(routing->RouteConfig(routing, write.c_str(), &progress), efi::status::kSuccess);
  EXPECT_EQ(published.Store(kStoreGuid, u"Setup")[4], 0xEF);
  EXPECT_EQ(published.Store(kStoreGuid, u"Setup")[5], 0xBE);

  // Nobody has the second part's path: progress stops at its header.
  const std::u16string lost =
      first + u"&" + config::Header(kOtherStore, u"Data", Path({PciNode(7, 0)})) + u"&OFFSET=0&WIDTH=1";
  results = nullptr;
  EXPECT_EQ(routing->ExtractConfig(routing, lost.c_str(), &progress, &results), efi::status::kNotFound);
  EXPECT_EQ(progress, lost.c_str() + first.size() + 1);
  EXPECT_EQ(results, nullptr);

  // A driver's failure and its progress come back within the whole request.
  unpublished.route = [](const efi::Char16* configuration, efi::Char16** p) {
    *p = const_cast<efi::Char16*>(configuration + 6);
    return efi::status::kDeviceError;
  };
  const std::u16string both = write + u"&" + unpublished.Header(kOtherStore, u"Data") + u"&OFFSET=0&WIDTH=1&VALUE=00";
  EXPECT_EQ(routing->RouteConfig(routing, both.c_str(), &progress), efi::status::kDeviceError);
  EXPECT_EQ(progress, both.c_str() + write.size() + 1 + 6);

  // Export asks every driver that published a package list for all it has.
  ASSERT_EQ(routing->ExportConfig(routing, &results), efi::status::kSuccess);
  EXPECT_EQ(Take(results), published.Header(kStoreGuid, u"Setup") + u"&OFFSET=0&WIDTH=8&VALUE=1716beef13121110");
  EXPECT_EQ(published.extractRequests.back(), u"") << "asked with no request";
}

}  // namespace
}  // namespace vorn::testfw
