#include "core/hii/config_access.h"

#include <gtest/gtest.h>

#include "core/hii/hii_protocols.h"
#include "core/util/text.h"
#include "tests/firmware/device_paths.h"
#include "tests/firmware/hii/config_text.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/variable_store.h"

namespace vorn::engine {
namespace {

constexpr efi::Guid kStoreGuid = {0x5D6E7F80, 0x91A2, 0x43B4, {0xC5, 0xD6, 0xE7, 0xF8, 0x09, 0x1A, 0x2B, 0x3C}};
constexpr uint32_t kStoreAttributes = efi::variable_attribute::kNonVolatile |
                                      efi::variable_attribute::kBootServiceAccess |
                                      efi::variable_attribute::kRuntimeAccess;

class VarStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetHiiState();
    EXPECT_EQ(machine.Install(&device, efi::kDevicePathProtocolGuid, path.data()), status::kSuccess);
    machine.Variables().Seed(u"Store", kStoreGuid, kStoreAttributes, {1, 2, 3, 4});
  }
  void TearDown() override { ResetHiiState(); }

  std::u16string Header(std::u16string_view name = u"Store") const {
    return testfw::config::Header(kStoreGuid, name, path);
  }
  std::vector<uint8_t> Stored(std::u16string_view name = u"Store") {
    return machine.Variables().Read(std::u16string(name), kStoreGuid).value_or(std::vector<uint8_t>{});
  }

  // Runs ExtractConfig; the results text, or the status with where progress stopped.
  struct Extracted {
    efi::Status status;
    std::u16string results;
    size_t progress;
  };
  Extracted Extract(const std::u16string& request) {
    efi::Char16* progress = nullptr;
    efi::Char16* results = nullptr;
    const efi::Status s = access->ExtractConfig(access, request.c_str(), &progress, &results);
    Extracted out{s, std::u16string(WideView(results)), size_t(progress - request.c_str())};
    fw::PoolFree(results);
    return out;
  }
  efi::Status Route(const std::u16string& configuration) {
    efi::Char16* progress = nullptr;
    return access->RouteConfig(access, configuration.c_str(), &progress);
  }

  testfw::Machine machine;
  testfw::DevicePathBytes path = testfw::Path({testfw::PciNode(4, 0)});
  efi::Handle device = nullptr;
  efi::HiiConfigAccessProtocol* access = VarStoreConfigAccess();
};

TEST_F(VarStoreTest, ExtractReadsTheVariable) {
  // A request that ends after PATH asks for the whole variable as one block.
  const auto whole = Extract(Header());
  ASSERT_EQ(whole.status, status::kSuccess);
  EXPECT_EQ(whole.results, Header() + u"&OFFSET=0&WIDTH=4&VALUE=04030201");
  EXPECT_EQ(whole.progress, Header().size());

  const auto part = Extract(Header() + u"&OFFSET=1&WIDTH=2");
  ASSERT_EQ(part.status, status::kSuccess);
  EXPECT_EQ(part.results, Header() + u"&OFFSET=1&WIDTH=2&VALUE=0302");

  struct Case {
    std::u16string request;
    efi::Status status;
    size_t progress;
  };
  const Case refused[] = {
      {Header() + u"&WIDTH=2", status::kInvalidParameter, Header().size()},
      {u"NAME=0053", status::kInvalidParameter, 0},
      {u"GUID=1234&NAME=0053&", status::kInvalidParameter, 37},
      {Header(u"Missing"), status::kNotFound, 0},
  };
  for (const Case& c : refused) {
    const auto out = Extract(c.request);
    EXPECT_EQ(out.status, c.status) << std::string(c.request.begin(), c.request.end());
    EXPECT_EQ(out.progress, c.progress);
  }
  efi::Char16* progress = reinterpret_cast<efi::Char16*>(1);
  efi::Char16* results = nullptr;
  EXPECT_EQ(access->ExtractConfig(access, nullptr, &progress, &results), status::kInvalidParameter);
  EXPECT_EQ(progress, nullptr);
}

TEST_F(VarStoreTest, RouteWritesTheVariable) {
  ASSERT_EQ(Route(Header() + u"&OFFSET=0&WIDTH=2&VALUE=beef"), status::kSuccess);
  EXPECT_EQ(Stored(), (std::vector<uint8_t>{0xEF, 0xBE, 3, 4}));
  EXPECT_EQ(machine.Variables().AttributesOf(u"Store", kStoreGuid), kStoreAttributes);

  // A store that does not exist yet is made at the size the configuration needs.
  ASSERT_EQ(Route(Header(u"Fresh") + u"&OFFSET=2&WIDTH=1&VALUE=7f"), status::kSuccess);
  EXPECT_EQ(Stored(u"Fresh"), (std::vector<uint8_t>{0, 0, 0x7F}));
  EXPECT_EQ(machine.Variables().AttributesOf(u"Fresh", kStoreGuid),
            efi::variable_attribute::kNonVolatile | efi::variable_attribute::kBootServiceAccess);

  // A configuration that grows the store keeps what it held.
  ASSERT_EQ(Route(Header() + u"&OFFSET=5&WIDTH=1&VALUE=aa"), status::kSuccess);
  EXPECT_EQ(Stored(), (std::vector<uint8_t>{0xEF, 0xBE, 3, 4, 0, 0xAA}));

  const testfw::DevicePathBytes elsewhere = testfw::Path({testfw::PciNode(9, 0)});
  EXPECT_EQ(Route(testfw::config::Header(kStoreGuid, u"Store", elsewhere) + u"&OFFSET=0&WIDTH=1&VALUE=00"),
            status::kNotFound);
  EXPECT_EQ(Route(u"NAME=0053"), status::kInvalidParameter);
}

TEST_F(VarStoreTest, RouteReportsAFailedWrite) {
  machine.FailVariableWrite(1, status::kWriteProtected);
  EXPECT_EQ(Route(Header() + u"&OFFSET=0&WIDTH=1&VALUE=ff"), status::kWriteProtected);
  EXPECT_EQ(Stored(), (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST_F(VarStoreTest, CallbackIsUnsupported) {
  efi::BrowserActionRequest request = 0;
  EXPECT_EQ(access->Callback(access, efi::browser_action::kChanged, 1, 0, nullptr, &request), status::kUnsupported);
}

// The form browser's copy of one store, as BrowserCallback hands it out and takes it back.
struct FakeBrowser {
  static efi::Status EFIAPI SendForm(const efi::FormBrowser2Protocol*, efi::HiiHandle*, uintptr_t, const efi::Guid*,
                                     efi::FormId, const efi::ScreenDescriptor*, efi::BrowserActionRequest*) {
    return status::kUnsupported;
  }
  static efi::Status EFIAPI Callback(const efi::FormBrowser2Protocol* self, uintptr_t* size, efi::Char16* data,
                                     efi::Boolean retrieve, const efi::Guid* guid, const efi::Char16* name) {
    auto& browser = *reinterpret_cast<const FakeBrowser*>(self);
    if (*guid != kStoreGuid || WideView(name) != u"Store") return status::kNotFound;
    if (!retrieve) {
      browser.stored.push_back(std::u16string(WideView(data)));
      return status::kSuccess;
    }
    const uintptr_t needed = (browser.current.size() + 1) * sizeof(char16_t);
    if (*size < needed || data == nullptr) {
      *size = needed;
      return status::kBufferTooSmall;
    }
    std::copy(browser.current.begin(), browser.current.end(), data);
    data[browser.current.size()] = 0;
    return status::kSuccess;
  }
  efi::FormBrowser2Protocol protocol{SendForm, Callback};
  std::u16string current;
  mutable std::vector<std::u16string> stored;
};

TEST_F(VarStoreTest, WriteBackReplacesTheBrowsersValues) {
  FakeBrowser browser;
  browser.current = u"OFFSET=0&WIDTH=2&VALUE=0000&OFFSET=2&WIDTH=1&VALUE=00";
  efi::Handle handle = nullptr;
  ASSERT_EQ(machine.Install(&handle, efi::kFormBrowser2ProtocolGuid, &browser.protocol), status::kSuccess);

  const uint8_t block[] = {0x34, 0x12, 0x56};
  ASSERT_EQ(BrowserDataWriteBack(block, kStoreGuid, u"Store"), status::kSuccess);
  ASSERT_EQ(browser.stored.size(), 1u);
  EXPECT_TRUE(browser.stored[0].ends_with(u"&OFFSET=0&WIDTH=2&VALUE=1234&OFFSET=2&WIDTH=1&VALUE=56"))
      << std::string(browser.stored[0].begin(), browser.stored[0].end());

  EXPECT_EQ(BrowserDataWriteBack(block, kStoreGuid, u"Other"), status::kNotFound);
}

TEST(BrowserWriteBack, NeedsAFormBrowser) {
  testfw::Machine machine;
  ResetHiiState();
  const uint8_t block[] = {1};
  EXPECT_EQ(BrowserDataWriteBack(block, kStoreGuid, u"Store"), status::kNotFound);
  ResetHiiState();
}

}  // namespace
}  // namespace vorn::engine
