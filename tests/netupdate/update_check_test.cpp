// The internet update's decisions apart from its page: the network stack's switch, the server and
// index of this board, the offered file and the result messages.
#include <gtest/gtest.h>

#include "core/variables/platform_setup_variable.h"
#include "netupdate/client/client_settings.h"
#include "netupdate/screens/update_check.h"
#include "platform/uefi/setup_variables.h"
#include "resources/string_tokens.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/variable_store.h"

namespace vorn::net {
namespace {

constexpr uint32_t kNvBs = efi::variable_attribute::kNonVolatile | efi::variable_attribute::kBootServiceAccess;
constexpr const efi::Guid& kNetworkStackGuid = efi::kNetworkStackVariableGuid;
constexpr const efi::Guid& kFtmActiveGuid = efi::kSetupRecordsVariableGuid;
constexpr const efi::Guid& kEnterUpdateGuid = efi::kUpdateRequestVariableGuid;
constexpr size_t kCsmPolicyByte = 422;
constexpr size_t kNetworkPolicyByte = 428;

IndexEntry Entry(uint64_t version, std::u16string folder, std::u16string name) {
  return {.version = version, .romPath = std::move(folder), .name = std::move(name)};
}

TEST(UpdateCheck, OnlyANewerCompleteEntryOfPrintableTextBecomesAServerPath) {
  struct Case {
    const char* what;
    IndexEntry entry;
    std::optional<std::string> path;
  };
  const Case cases[] = {
      {"newer", Entry(4100, u"\\pub\\VORN\\mb\\rom", u"TARNE4100.zip"), "/pub/VORN/mb/rom/TARNE4100.zip"},
      {"the running version", Entry(kRunningFirmwareVersion, u"/rom", u"A.zip"), std::nullopt},
      {"an index without entries", Entry(315, u"", u""), std::nullopt},
      {"no name", Entry(4100, u"/rom", u""), std::nullopt},
      {"no folder", Entry(4100, u"", u"A.zip"), std::nullopt},
      {"a line break for the request line", Entry(4100, u"/rom", u"A.zip\r\nHost: elsewhere"), std::nullopt},
      {"beyond ASCII", Entry(4100, u"/rom", u"A\u0130.zip"), std::nullopt},
      {"99 characters", Entry(4100, u"/" + std::u16string(92, u'r'), u"A.zip"), "/" + std::string(92, 'r') + "/A.zip"},
      {"100 characters", Entry(4100, u"/" + std::u16string(93, u'r'), u"A.zip"), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(OfferedServerPath(c.entry), c.path) << c.what;
}

TEST(UpdateCheck, TheFlagChoosesServerAndFolder) {
  testfw::Machine machine;
  EXPECT_EQ(SelectedUpdateServer(), UpdateServer::A) << "no flag";
  EXPECT_EQ(UpdateIndexPath(UpdateServer::A), "/pub/VORN/mb/idx/AM4/private/TARNE-B100Q-L.idx");
  machine.Variables().Seed(u"FTMActiveFlag", kFtmActiveGuid, kNvBs, {0});
  EXPECT_EQ(SelectedUpdateServer(), UpdateServer::B);
  EXPECT_EQ(UpdateServerHost(UpdateServer::B), kUpdateServerB);
  EXPECT_EQ(UpdateIndexPath(UpdateServer::B), "/pub/VORN/mb/idx/Z2/TARNE-B100Q-L.idx");
  machine.Variables().Seed(u"FTMActiveFlag", kFtmActiveGuid, kNvBs, {1});
  EXPECT_EQ(SelectedUpdateServer(), UpdateServer::A);
}

TEST(UpdateCheck, EachEndShowsItsMessageAndOnlyTheUpToDateIndexKeepsTheLink) {
  EXPECT_EQ(StopMessageOf(UpdateStop::NoLink).title, strings::kConnectionFailed);
  EXPECT_EQ(StopMessageOf(UpdateStop::LinkFailed).text, strings::kCheckNetworkConnection);
  EXPECT_EQ(StopMessageOf(UpdateStop::IndexMissing).title, strings::kFileNotFound);
  EXPECT_EQ(StopMessageOf(UpdateStop::DownloadFailed).text, strings::kServerConnectionFailed);
  EXPECT_EQ(StopMessageOf(UpdateStop::UpToDate).title, strings::kUpToDateTitle);
  EXPECT_FALSE(StopMessageOf(UpdateStop::UpToDate).takesLinkDown);
  EXPECT_TRUE(StopMessageOf(UpdateStop::DownloadFailed).takesLinkDown);
}

TEST(UpdateCheck, SwitchingTheStackOnWritesOnlyWholeVariablesAndRestarts) {
  struct Case {
    const char* what;
    uint8_t stackByte;
    size_t setupSize;
    uint8_t csm, policy;
    bool yes;
    bool enabled, written;
  };
  const Case cases[] = {
      {"on, without the compatibility module", 1, 439, 2, 0, false, true, false},
      {"on, with the network policy", 1, 439, 1, 6, false, true, false},
      {"off, declined", 0, 439, 1, 0, false, false, false},
      {"off, accepted", 0, 439, 1, 0, true, false, true},
      {"a short Setup is never written back", 0, 400, 1, 0, true, false, false},
  };
  for (const Case& c : cases) {
    testfw::Machine machine;
    std::vector<uint8_t> stack(8, 0), setup(c.setupSize, 0x11);
    stack[0] = c.stackByte;
    if (c.setupSize > kNetworkPolicyByte) {
      setup[kCsmPolicyByte] = c.csm;
      setup[kNetworkPolicyByte] = c.policy;
    }
    machine.Variables().Seed(u"NetworkStackVar", kNetworkStackGuid, kNvBs, stack);
    machine.Variables().Seed(u"Setup", engine::kPlatformSetupVariableGuid, kNvBs, setup);
    static bool answer;
    static int asked;
    answer = c.yes;
    asked = 0;
    EXPECT_EQ(EnableNetworkStack([] { return ++asked, answer; }), c.enabled) << c.what;
    EXPECT_EQ(asked, c.enabled ? 0 : 1) << c.what;
    EXPECT_EQ(machine.Resets().size(), c.written ? 1u : 0u) << c.what;
    const auto request = machine.Variables().Read(u"EnterJxUpdate", kEnterUpdateGuid);
    EXPECT_EQ(request.has_value(), c.written) << c.what;
    if (!c.written) {
      EXPECT_EQ(machine.Variables().Read(u"Setup", engine::kPlatformSetupVariableGuid), setup) << c.what;
      continue;
    }
    EXPECT_EQ(*request, std::vector<uint8_t>{1});
    EXPECT_EQ(machine.Variables().Read(u"NetworkStackVar", kNetworkStackGuid)->at(0), 1);
    const auto written = *machine.Variables().Read(u"Setup", engine::kPlatformSetupVariableGuid);
    EXPECT_EQ(written[kNetworkPolicyByte], 6);
    setup[kNetworkPolicyByte] = 6;
    EXPECT_EQ(written, setup) << "nothing else changes";
  }
}

}  // namespace
}  // namespace vorn::net
