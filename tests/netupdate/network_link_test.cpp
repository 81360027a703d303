// The link bring-up of the update screens over fake devices: which device carries the link, which
// DNS server each resolution asks, and how each failure is to be shown.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "netupdate/client/client_settings.h"
#include "netupdate/client/udp_exchange.h"
#include "netupdate/ppp/pppoe_protocol.h"
#include "netupdate/screens/download_progress.h"
#include "netupdate/screens/network_link.h"
#include "netupdate/screens/update_flow.h"
#include "netupdate/screens/update_session.h"
#include "platform/uefi/protocols/post_services.h"
#include "resources/string_tokens.h"
#include "tests/netupdate/fake_mnp.h"
#include "tests/netupdate/fake_network.h"

namespace vorn::net {
namespace {

using testing::FakeNetwork;
using testing::Packet;

constexpr efi::Ipv4Address kTypedDns = {{192, 0, 2, 9}};
constexpr efi::Ipv4Address kServer = {{192, 0, 2, 80}};
constexpr FixedAddresses kFixed = {.station = {{192, 0, 2, 111}},
                                   .subnetMask = {{255, 255, 255, 0}},
                                   .gateway = {{192, 0, 2, 1}},
                                   .dnsServer = kTypedDns};

std::optional<Packet> Answer(Bytes query, bool found) {
  Packet answer(query.begin(), query.end());
  answer[2] = 0x81;
  answer[3] = found ? 0x80 : 0x83;
  if (!found) return answer;
  answer[7] = 1;
  answer.insert(answer.end(), {0xC0, 0x0C, 0, 1, 0, 1, 0, 0, 0x0E, 0x10, 0, 4});
  answer.insert(answer.end(), std::begin(kServer.addr), std::end(kServer.addr));
  return answer;
}

using DnsPeer = std::function<std::optional<Packet>(Bytes)>;
const DnsPeer kAnswers = [](Bytes q) { return Answer(q, true); };
const DnsPeer kNxdomain = [](Bytes q) { return Answer(q, false); };
const DnsPeer kSilent = [](Bytes) { return std::optional<Packet>(); };

struct Rig {
  testfw::Machine machine;
  std::vector<std::unique_ptr<FakeNetwork>> devices;
  NetworkLink link{machine.Image()};

  explicit Rig(std::initializer_list<DnsPeer> peers) {
    for (const DnsPeer& peer : peers) {
      devices.push_back(std::make_unique<FakeNetwork>(machine));
      devices.back()->dns = peer;
    }
    link.SetFixedAddresses(kFixed);
  }
  ~Rig() {
    link.Stop();
    ReleaseClient();
  }
};

TEST(NetworkLink, AFixedLinkTriesTheSecondOfTwoDevicesAndRetriesTimeoutsOnTheFallbackServer) {
  struct Case {
    const char* what;
    std::vector<DnsPeer> peers;
    bool up;
    uint8_t device;
    std::vector<std::vector<efi::Ipv4Address>> asked;  // per device
    int timeouts;
  };
  const auto F = kFallbackDnsServer, T = kTypedDns;
  const Case cases[] = {
      {"one device that answers", {kAnswers}, true, 0, {{T}}, 0},
      {"a silent server: three attempts, then Connection Failed", {kSilent}, false, 0, {{T, F, F}}, 3},
      {"a rejected name is not retried", {kNxdomain}, false, 0, {{T}}, 0},
      {"the second of two devices", {kSilent, kAnswers}, true, 1, {{T, F, F}, {T}}, 3},
      {"three devices: only the first", {kSilent, kAnswers, kAnswers}, false, 0, {{T, F, F}, {}, {}}, 3},
  };
  for (const Case& c : cases) {
    Rig rig{};
    for (const DnsPeer& peer : c.peers) {
      rig.devices.push_back(std::make_unique<FakeNetwork>(rig.machine));
      rig.devices.back()->dns = peer;
    }
    const uint64_t start = rig.machine.Now100ns();
    const LinkOutcome outcome = rig.link.Connect(ConnectionKind::FixedIp, kUpdateServerA);
    EXPECT_EQ(rig.link.Up(), c.up) << c.what;
    EXPECT_EQ(outcome.status == status::kSuccess, c.up) << c.what;
    if (c.up) {
      EXPECT_FALSE(outcome.failure) << c.what;
      EXPECT_EQ(rig.link.DeviceIndex(), c.device) << c.what;
      EXPECT_EQ(rig.devices[c.device]->connects, 1) << c.what;
      EXPECT_EQ(rig.link.Client().http->clientState, rig.link.Http()) << c.what;
    } else {
      EXPECT_EQ(outcome.failure, LinkFailure::BeforeLink) << "Connection Failed, with nothing to stop: " << c.what;
      for (const auto& device : rig.devices) EXPECT_EQ(device->connects, 0) << c.what;
    }
    for (size_t i = 0; i < c.asked.size(); ++i) EXPECT_EQ(rig.devices[i]->dnsServers, c.asked[i]) << c.what << " " << i;
    const uint64_t waited = rig.machine.Now100ns() - start;
    EXPECT_GE(waited, c.timeouts * kUdpWait100ns) << c.what;
    EXPECT_LE(waited, c.timeouts * kUdpWait100ns + fw::Milliseconds(500)) << c.what;
  }
}

TEST(NetworkLink, StoppingForgetsTheLinkAndTheNextAttemptUsesTheInstalledClient) {
  Rig rig{kAnswers};
  ASSERT_EQ(rig.link.Connect(ConnectionKind::FixedIp, kUpdateServerA).status, status::kSuccess);
  const efi::Handle client = rig.link.Client().handle;
  rig.link.Stop();
  EXPECT_FALSE(rig.link.Up());
  EXPECT_EQ(rig.devices[0]->liveChildren, 0) << "a stopped link holds no child of the stack";
  EXPECT_EQ(rig.link.Connect(ConnectionKind::FixedIp, kUpdateServerA).status, status::kSuccess);
  EXPECT_EQ(rig.link.Client().handle, client);
  EXPECT_EQ(rig.devices[0]->connects, 2);
}

std::string Ok(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string IndexText(int version, const std::string& path) {
  return "<version>\t" + std::to_string(version) + "\r\n<release-date>\t21/06/2026\r\n<path>\t" + path + "\r\n";
}

TEST(UpdateFlow, TheIndexEndsInAnOfferOrInItsResult) {
  struct Case {
    const char* what;
    std::string reply;
    std::optional<UpdateStop> stop;
  };
  const Case cases[] = {
      {"newer", Ok(IndexText(4000, "\\rom\\OLD.zip") + IndexText(4100, "\\rom\\NEW.zip")), std::nullopt},
      {"the running version", Ok(IndexText(4023, "/rom/SAME.zip")), UpdateStop::UpToDate},
      {"no entries", Ok("nothing here\r\n"), UpdateStop::UpToDate},
      {"missing", "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found", UpdateStop::IndexMissing},
  };
  for (const Case& c : cases) {
    Rig rig{kAnswers};
    rig.devices[0]->http = [&](const std::string&) { return testing::HttpReply{.segments = {c.reply}}; };
    ASSERT_EQ(rig.link.Connect(ConnectionKind::FixedIp, kUpdateServerA).status, status::kSuccess) << c.what;
    const auto outcome = CheckIndex(rig.link, UpdateServer::A);
    if (c.stop) {
      ASSERT_TRUE(std::holds_alternative<UpdateStop>(outcome)) << c.what;
      EXPECT_EQ(std::get<UpdateStop>(outcome), *c.stop) << c.what;
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<UpdateOffer>(outcome)) << c.what;
    EXPECT_EQ(std::get<UpdateOffer>(outcome).serverPath, "/rom/NEW.zip");
    EXPECT_EQ(std::get<UpdateOffer>(outcome).fileName, u"NEW.zip");
    EXPECT_NE(rig.devices[0]->requests.at(0).find("GET /pub/VORN/mb/idx/AM4/private/TARNE-B100Q-L.idx "),
              std::string::npos);
  }
}

TEST(NetworkLink, PppoeAsksTheSessionsDnsServerAndAWrongPasswordIsShownAfterTheLinkIsTakenDown) {
  for (const char* password : {"opensesame", "guess"}) {
    Rig rig{kAnswers};
    ppp::testing::FakeConcentrator peer({.auth = ppp::testing::PeerAuth::Pap});
    ppp::testing::FakeMnpDevice mnp(rig.machine, peer, rig.devices[0]->Device());
    ppp::EnablePppoeClient();
    rig.link.SetAccount("vorn", password);
    const LinkOutcome outcome = rig.link.Connect(ConnectionKind::Pppoe, kUpdateServerA);
    const bool right = std::string_view(password) == "opensesame";
    EXPECT_EQ(rig.link.Up(), right) << password;
    if (right) {
      const efi::Ipv4Address sessionDns = {{10, 1, 2, 1}};
      EXPECT_EQ(rig.devices[0]->dnsServers.at(0), sessionDns);
      EXPECT_EQ(rig.devices[0]->connects, 1);
    } else {
      EXPECT_EQ(outcome.failure, LinkFailure::AfterLink) << "Connection Failed, and the session is stopped";
      EXPECT_TRUE(rig.devices[0]->dnsServers.empty());
    }
    rig.link.Stop();
    // The client keeps its stopped service until the next init, which the test asks for.
    net::VornPppoeProtocol& pppoe = ClientProtocolRecords().pppoe;
    ppp::PppoeConfig none{};
    void* context = nullptr;
    EXPECT_EQ(pppoe.PPPOEInit(&pppoe, nullptr, &context, &none), status::kInvalidParameter);
    EXPECT_EQ(mnp.liveChildren, 0) << password;
    if (auto data = fw::LocateProtocol<VornPppoeData>(kVornPppoeDataGuid)) {
      EXPECT_EQ((*data)->sessionUp, 0);
      rig.machine.Uninstall(rig.machine.Image(), kVornPppoeDataGuid, *data);
      fw::PoolFree(*data);
    }
  }
}

// The POST services' progress box, as far as the box calls it.
struct ProgressBoxLog {
  struct Call {
    uintptr_t operation;
    uintptr_t percentage;
  };
  static inline std::vector<Call> calls;
  efi::PostServicesProtocol post{};
  efi::Handle handle = nullptr;

  explicit ProgressBoxLog(testfw::Machine& machine) {
    calls.clear();
    post.PostShowProgressBox = [](uintptr_t operation, const efi::Char16*, const efi::Char16*, const efi::Char16*,
                                  uintptr_t percentage, void**, efi::PostHotKey*) EFIAPI -> efi::Status {
      calls.push_back({operation, percentage});
      return status::kSuccess;
    };
    machine.Install(&handle, efi::kPostServicesProtocolGuid, &post);
  }
};

TEST(DownloadProgressBox, TheTimerOnlyMarksATickDueAndTheReceiveLoopDraws) {
  Rig rig{kAnswers};
  ProgressBoxLog log(rig.machine);
  const std::string body(64 * 1024, 'x');
  rig.devices[0]->http = [&](const std::string&) { return testing::HttpReply{.segments = {Ok(body)}}; };
  ASSERT_EQ(rig.link.Connect(ConnectionKind::FixedIp, kUpdateServerA).status, status::kSuccess);

  DownloadProgressBox box;
  ASSERT_EQ(box.Show(true, u"VORN Network", u"Downloading file from the internet..."), status::kSuccess);
  EXPECT_EQ(box.Show(true, u"again", u"again"), status::kInvalidParameter);
  ASSERT_EQ(log.calls.size(), 1u);
  EXPECT_EQ(log.calls[0].operation, efi::post_progress_operation::kOpen);
  rig.machine.Advance(fw::Milliseconds(350));
  EXPECT_EQ(log.calls.size(), 1u) << "nothing is drawn from the timer";

  void* rom = nullptr;
  uint64_t size = 0;
  const ClientInterfaces& client = rig.link.Client();
  ASSERT_EQ(
      client.download->Download_File(client.download, "update-a.vorn.test", "/rom/NEW.zip", false, false, &rom, &size),
      status::kSuccess);
  ASSERT_EQ(log.calls.size(), 2u) << "one due tick, drawn once in the receive loop";
  EXPECT_EQ(log.calls[1].operation, efi::post_progress_operation::kUpdate);
  EXPECT_GT(log.calls[1].percentage, 0u);
  EXPECT_LE(log.calls[1].percentage, 100u);

  EXPECT_EQ(box.Show(false, u"", u""), status::kSuccess);
  EXPECT_EQ(log.calls.back().operation, efi::post_progress_operation::kClose);
  EXPECT_EQ(box.Show(false, u"", u""), status::kInvalidParameter);
  rig.machine.Uninstall(log.handle, efi::kPostServicesProtocolGuid, &log.post);
}

TEST(NetUpdateSession, ATileIsChosenByASecondPressOrNextAndTypedValuesAreBounded) {
  testfw::Machine machine;
  NetUpdateSession session(machine.Image());
  EXPECT_EQ(session.Open().group, NetGroup::Choice);
  EXPECT_EQ(session.Highlighted(), ConnectionKind::Dhcp) << "the page opens focused on the DHCP tile";
  EXPECT_EQ(session.PressTile(ConnectionKind::Pppoe).group, NetGroup::Choice);
  EXPECT_EQ(session.PressTile(ConnectionKind::FixedIp).group, NetGroup::Choice) << "the highlight moves";
  EXPECT_EQ(session.PressTile(ConnectionKind::FixedIp).group, NetGroup::FixedIp);
  EXPECT_EQ(session.Back().group, NetGroup::Choice);
  EXPECT_EQ(session.Highlighted(), ConnectionKind::Dhcp);
  session.PressTile(ConnectionKind::Pppoe);
  EXPECT_EQ(session.Next().group, NetGroup::Pppoe);

  const std::pair<size_t, uint8_t> octets[] = {{0, 223}, {4, 255}, {5, 255}, {8, 223}, {12, 223}, {13, 255}};
  for (auto [index, limit] : octets) {
    session.CommitOctet(index, 300);
    EXPECT_EQ(session.Octet(index), limit) << index;
  }
  EXPECT_TRUE(session.CommitAccountName(std::u16string(40, u'a')));
  EXPECT_FALSE(session.CommitAccountName(std::u16string(41, u'a')));
  EXPECT_FALSE(session.CommitAccountPassword(u"pass\r\nword"));
  EXPECT_TRUE(session.CommitAccountName(u"vorn"));
  const NetView refused = session.ConnectTyped();
  EXPECT_EQ(refused.group, NetGroup::Result) << "a password the link cannot take is never sent";
  EXPECT_EQ(refused.result->title, strings::kConnectionFailed);
}

TEST(NetUpdateSession, AnUpToDateIndexKeepsTheLinkForTheNextOpeningAndAMissingOneTakesItDown) {
  Rig rig{kAnswers};
  std::string reply = Ok(IndexText(4023, "/rom/SAME.zip"));
  rig.devices[0]->http = [&](const std::string&) { return testing::HttpReply{.segments = {reply}}; };
  NetUpdateSession session(rig.machine.Image());
  session.Open();
  const uint8_t typed[] = {192, 0, 2, 111, 255, 255, 255, 0, 192, 0, 2, 1, 192, 0, 2, 9};
  for (size_t i = 0; i < std::size(typed); ++i) session.CommitOctet(i, typed[i]);
  session.PressTile(ConnectionKind::FixedIp);
  session.Next();
  NetView view = session.ConnectTyped();
  ASSERT_EQ(view.group, NetGroup::Result);
  EXPECT_EQ(view.result->title, strings::kUpToDateTitle);
  EXPECT_TRUE(session.Link().Up());
  EXPECT_EQ(rig.devices[0]->dnsServers.at(0), kTypedDns);

  reply = Ok(IndexText(4100, "/rom/NEW.zip"));
  session.Leave();
  view = session.Open();
  EXPECT_EQ(view.group, NetGroup::Offer) << "straight to the index check";
  EXPECT_EQ(session.Offer()->fileName, u"NEW.zip");

  reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
  view = session.Open();
  EXPECT_EQ(view.result->title, strings::kFileNotFound);
  EXPECT_FALSE(session.Link().Up());
  EXPECT_EQ(session.Open().group, NetGroup::Choice);
  EXPECT_EQ(rig.devices[0]->connects, 1);
}

}  // namespace
}  // namespace vorn::net

namespace vorn::net {
namespace {

// What the link can carry is each character's low byte: Latin-1 letters pass, control characters
// (also those a wide character's low byte would become) and over-long values do not.
TEST(NetUpdateSession, AccountTextsTakeLatin1AndRefuseControlsAndOverlongValues) {
  testfw::Machine machine;
  NetUpdateSession session(machine.Image());
  session.Open();
  const struct {
    std::u16string text;
    bool taken;
  } cases[] = {
      {u"opensesame", true},
      {u"S\u00e9same \u00fc\u00df\u00ff", true},
      {std::u16string(40, u'\u00e9'), true},
      {std::u16string(41, u'\u00e9'), false},
      {u"pass\r\nword", false},
      {u"tab\tbed", false},
      {u"del\u007f", false},
      {u"c1\u0085", false},
      {u"nul\u0100", false},
      {u"nl\u010a", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(session.CommitAccountPassword(c.text), c.taken);
    EXPECT_EQ(session.CommitAccountName(c.text), c.taken);
  }
}

TEST(NetUpdateSession, ALatin1PasswordTypedIntoThePageReachesThePeerAsItsLowBytes) {
  Rig rig{kAnswers};
  ppp::testing::FakeConcentrator peer({.auth = ppp::testing::PeerAuth::Pap, .password = "S\xE9same\xFC"});
  ppp::testing::FakeMnpDevice mnp(rig.machine, peer, rig.devices[0]->Device());
  ppp::EnablePppoeClient();
  {
    NetUpdateSession session(rig.machine.Image());
    session.Open();
    session.PressTile(ConnectionKind::Pppoe);
    ASSERT_EQ(session.PressTile(ConnectionKind::Pppoe).group, NetGroup::Pppoe);
    ASSERT_TRUE(session.CommitAccountName(u"vorn"));
    ASSERT_TRUE(session.CommitAccountPassword(u"S\u00e9same\u00fc"));
    const NetView view = session.ConnectTyped();
    EXPECT_TRUE(peer.passwordAccepted);
    ASSERT_TRUE(view.result.has_value());
    EXPECT_NE(view.result->title, strings::kConnectionFailed) << "the link came up; only the index is missing";
    session.Link().Stop();
  }
  // The client keeps its stopped service until the next init, which drops it here.
  net::VornPppoeProtocol& pppoe = ClientProtocolRecords().pppoe;
  ppp::PppoeConfig none{};
  void* context = nullptr;
  EXPECT_EQ(pppoe.PPPOEInit(&pppoe, nullptr, &context, &none), status::kInvalidParameter);
  if (auto data = fw::LocateProtocol<VornPppoeData>(kVornPppoeDataGuid)) {
    rig.machine.Uninstall(rig.machine.Image(), kVornPppoeDataGuid, *data);
    fw::PoolFree(*data);
  }
}

}  // namespace
}  // namespace vorn::net
