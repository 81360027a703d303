// The client's protocols as the update screens call them, against scripted peers: every way a
// fetch can end, each in bounded virtual time, running nothing and writing nothing outside a
// drive's root.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "netupdate/client/client_protocols.h"
#include "netupdate/client/client_settings.h"
#include "netupdate/client/usb_copy.h"
#include "netupdate/screens/update_flow.h"
#include "netupdate/screens/update_session.h"
#include "resources/string_tokens.h"
#include "tests/firmware/device_paths.h"
#include "tests/firmware/file_system.h"
#include "tests/firmware/images.h"
#include "tests/firmware/volume_set.h"
#include "tests/netupdate/fake_network.h"

namespace vorn::net {
namespace {

namespace fs = std::filesystem;
using testing::FakeNetwork;
using testing::HttpReply;
using testing::Packet;

constexpr efi::Ipv4Address kStation = {{192, 0, 2, 111}};
constexpr efi::Ipv4Address kMask = {{255, 255, 255, 0}};
constexpr efi::Ipv4Address kServer = {{192, 0, 2, 80}};
constexpr char kHost[] = "update-a.vorn.test";
constexpr char kIndexPath[] = "/pub/VORN/mb/idx/AM4/private/TARNE-B100Q-L.idx";
constexpr uint8_t kAcpiDevice = 0x01;

std::string ImageText() {
  std::string image;
  for (int i = 0; i < 3000; ++i) image += "VORN firmware image block " + std::to_string(i) + "\n";
  return image;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The update archives, made by Debian's zip from one image: whole, damaged, one whose entry
// climbs out of the drive ("../../EFI/BOOT/BOOTX64.EFI", patched in over a name of its length),
// one whose entry is a start-up script's name and one named "../x".
struct Archives {
  std::string image = ImageText();
  std::string good, damaged, hostile, script, parent;

  Archives() {
    const fs::path folder = fs::temp_directory_path() / ("vorn-flow-" + std::to_string(::getpid()));
    fs::create_directories(folder / "xx/xx/EFI/BOOT");
    std::ofstream(folder / "IMAGE.ROM", std::ios::binary) << image;
    std::ofstream(folder / "xx/xx/EFI/BOOT/BOOTX64.EFI", std::ios::binary) << image;
    const std::string cd = "cd '" + folder.string() + "' && ";
    EXPECT_EQ(std::system((cd + "zip -q -9 good.zip IMAGE.ROM").c_str()), 0);
    EXPECT_EQ(std::system((cd + "zip -q -9 hostile.zip xx/xx/EFI/BOOT/BOOTX64.EFI").c_str()), 0);
    std::ofstream(folder / "startup.nsh", std::ios::binary) << image;
    std::ofstream(folder / "xxxx", std::ios::binary) << image;
    EXPECT_EQ(std::system((cd + "zip -q -9 script.zip startup.nsh && zip -q -9 parent.zip xxxx").c_str()), 0);
    script = ReadAll(folder / "script.zip");
    parent = ReadAll(folder / "parent.zip");
    for (size_t at; (at = parent.find("xxxx")) != std::string::npos;) parent.replace(at, 4, "../x");
    good = ReadAll(folder / "good.zip");
    damaged = good;
    damaged[30 + 9 + 100] ^= 0x5A;
    hostile = ReadAll(folder / "hostile.zip");
    for (size_t at; (at = hostile.find("xx/xx/")) != std::string::npos;) hostile.replace(at, 6, "../../");
    fs::remove_all(folder);
  }
};
const Archives& TheArchives() {
  static const Archives archives;
  return archives;
}

std::string Ok(const std::string& body, bool close = false) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
         (close ? "Connection: close\r\n" : "") + "\r\n" + body;
}
const std::string kNotFound = "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found";

std::string Index(const std::string& archive) {
  return "<version>\t4000\r\n<release-date>\t1/2/2025\r\n<path>\t\\pub\\VORN\\mb\\rom\\old.zip\r\n"
         "<version>\t4100\r\n<release-date>\t21/6/2026\r\n<path>\t\\pub\\VORN\\mb\\rom\\" +
         archive + "\r\n";
}

// The DNS peer's answer: the question echoed, then one address or none (NXDOMAIN).
Packet Answer(Bytes query, bool found) {
  Packet answer(query.begin(), query.end());
  answer[2] = 0x81;
  answer[3] = found ? 0x80 : 0x83;
  if (!found) return answer;
  answer[7] = 1;
  answer.insert(answer.end(), {0xC0, 0x0C, 0, 1, 0, 1, 0, 0, 0x0E, 0x10, 0, 4});
  answer.insert(answer.end(), std::begin(kServer.addr), std::end(kServer.addr));
  return answer;
}

std::string PathOf(const std::string& request) {
  const size_t start = request.find(' ') + 1;
  return request.substr(start, request.find(' ', start) - start);
}

testfw::DevicePathBytes UsbDrivePath() {
  const uint32_t hidUid[2] = {0x0A0341D0, 0};
  return testfw::Path({testfw::Node(efi::device_path::kAcpi, kAcpiDevice, hidUid, sizeof hidUid),
                       testfw::PciNode(0x14, 0), testfw::UsbNode(1, 0)});
}

// One machine with the fake network, a USB drive and the installed client.
struct Rig {
  testfw::Machine machine;
  FakeNetwork network{machine};
  testfw::FileSystemVolume& usb = machine.Volumes().AddFileSystem(u"USB", UsbDrivePath());
  // A drive that is no USB drive keeps nothing.
  testfw::FileSystemVolume& disk = machine.Volumes().AddFileSystem(u"DISK");
  ClientInterfaces client;
  efi::Ip4RouteTable route{.gatewayAddress = {{192, 0, 2, 1}}};
  efi::Ip4IpConfigData config{
      .stationAddress = kStation, .subnetMask = kMask, .routeTableSize = 1, .routeTable = &route};
  DnsClient* dns = nullptr;
  HttpClient* http = nullptr;

  Rig() {
    client = InstallClient(machine.Image()).value();
    network.dns = [](Bytes query) { return Answer(query, true); };
  }
  ~Rig() { ReleaseClient(); }

  efi::Status Resolve(const char* name = kHost) {
    ClientDnsLinkSettings() = {.dnsServer = kFallbackDnsServer, .station = kStation};
    EXPECT_EQ(client.dns->DNSInit(client.dns, &dns, &kMask), status::kSuccess);
    EXPECT_EQ(client.dns->DNSConnect(client.dns, network.Device(), &config, dns), status::kSuccess);
    return client.dns->GetIPbyName(client.dns, dns, name);
  }
  efi::Status Connect() {
    EXPECT_EQ(Resolve(), status::kSuccess);
    EXPECT_EQ(client.http->HTTPInit(client.http, &http, &kStation, &kMask), status::kSuccess);
    const efi::Status connected = client.http->HTTPConnect(client.http, network.Device(), &config, http);
    client.http->clientState = client.download->clientState = http;
    return connected;
  }
  efi::Status Download(const IndexEntry& entry) {
    std::string path;
    for (char16_t c : entry.romPath + u"/" + entry.name) path.push_back(c == u'\\' ? '/' : char(c));
    void* rom = nullptr;
    uint64_t size = 0;
    return client.download->Download_File(client.download, kHost, path.c_str(), true, true, &rom, &size);
  }
  uint64_t Seconds() const { return machine.Now100ns() / 10'000'000; }
};

TEST(ClientFlow, OnlyARealAnswerToOurQueryResolvesAndASilentServerTimesOut) {
  struct Case {
    const char* what;
    std::function<std::optional<Packet>(Bytes)> peer;
    efi::Status expected;
  };
  const Case cases[] = {
      {"an address", [](Bytes q) { return Answer(q, true); }, status::kSuccess},
      {"NXDOMAIN", [](Bytes q) { return Answer(q, false); }, kDnsResponseRejected},
      {"another transaction",
       [](Bytes q) {
         Packet answer = Answer(q, true);
         answer[0] ^= 0xFF;
         return std::optional(answer);
       },
       kDnsResponseRejected},
      {"silence", [](Bytes) { return std::optional<Packet>(); }, status::kTimeout},
  };
  for (const Case& c : cases) {
    Rig rig;
    // An earlier resolution found the server; a failed one must not lead to it again.
    ASSERT_EQ(rig.Resolve(), status::kSuccess) << c.what;
    rig.network.dns = c.peer;
    const uint64_t start = rig.machine.Now100ns();
    EXPECT_EQ(rig.Resolve(), c.expected) << c.what;
    const uint64_t waited = rig.machine.Now100ns() - start;
    // After a failure the earlier address stays, but no connection may use it (below).
    EXPECT_EQ(ResolvedServerAddress(), kServer) << c.what;
    if (c.expected == status::kSuccess) {
      EXPECT_EQ(rig.network.recycled, 2) << "each received packet goes back to the stack";
    }
    if (c.expected == status::kTimeout) {
      EXPECT_GE(waited, kUdpWait100ns) << c.what;
    }
    EXPECT_LE(waited, kUdpWait100ns + fw::Milliseconds(100)) << c.what;
    // Without an address no connection is tried.
    if (c.expected != status::kSuccess) {
      HttpClient* http = nullptr;
      rig.client.http->HTTPInit(rig.client.http, &http, &kStation, &kMask);
      EXPECT_TRUE(efi::IsError(rig.client.http->HTTPConnect(rig.client.http, rig.network.Device(), &rig.config, http)));
      EXPECT_EQ(rig.network.connects, 0);
    }
    if (c.expected == status::kTimeout) {
      // The timed-out receive was cancelled: the next query on the same client can be answered.
      rig.network.dns = [](Bytes q) { return Answer(q, true); };
      EXPECT_EQ(rig.client.dns->GetIPbyName(rig.client.dns, rig.dns, kHost), status::kSuccess);
    }
  }
}

TEST(ClientFlow, EveryFetchEndsInBoundedTimeWithItsStatusAndWritesOnlyToTheRootOfUsbDrives) {
  const Archives& archives = TheArchives();
  struct Case {
    const char* what;
    std::map<std::string, std::vector<HttpReply>> site;  // replies by path, one per request
    efi::Status index;
    efi::Status download;
    std::u16string stored;  // the file the USB drive then holds, if any
    int connects = 1;
    bool reportsDrop = true;  // see FakeNetwork::reportsDrop
  };
  const std::string rom = "/pub/VORN/mb/rom/";
  const std::string cut = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\nPK\x03\x04";
  const Case cases[] = {
      {"the newest image",
       {{kIndexPath, {{{Ok(Index("new.zip"))}}}}, {rom + "new.zip", {{{Ok(archives.good)}}}}},
       status::kSuccess,
       status::kSuccess,
       u"new.CAP"},
      {"a server that closes after the index",
       {{kIndexPath, {{{Ok(Index("new.zip"), true)}, true}}}, {rom + "new.zip", {{{Ok(archives.good)}}}}},
       status::kSuccess,
       status::kSuccess,
       u"new.CAP",
       2},
      // A keep-alive that ran out between the index and the archive: the connection is opened again,
      // whether the stack already shows it closed or only refuses the request.
      {"a server that dropped the idle connection",
       {{kIndexPath, {{.segments = {Ok(Index("new.zip"))}, .dropWhenIdle = true}}},
        {rom + "new.zip", {{{Ok(archives.good)}}}}},
       status::kSuccess,
       status::kSuccess,
       u"new.CAP",
       2},
      {"a server that dropped the connection just after the client looked",
       {{kIndexPath, {{.segments = {Ok(Index("new.zip"))}, .dropWhenIdle = true}}},
        {rom + "new.zip", {{{Ok(archives.good)}}}}},
       status::kSuccess,
       status::kSuccess,
       u"new.CAP",
       2,
       false},
      {"no index", {{kIndexPath, {{{kNotFound}}}}}, kHttpPlainError, {}, {}},
      {"a silent server", {{kIndexPath, {HttpReply{}}}}, status::kTimeout, {}, {}},
      {"a cut connection",
       {{kIndexPath, {{{Ok(Index("new.zip"))}}}}, {rom + "new.zip", {{{cut}, true}}}},
       status::kSuccess,
       status::kAborted,
       {}},
      {"a damaged archive",
       {{kIndexPath, {{{Ok(Index("new.zip"))}}}}, {rom + "new.zip", {{{Ok(archives.damaged)}}}}},
       status::kSuccess,
       status::kCrcError,
       {}},
      // Whatever the archive calls its entry, the drive keeps the image under the index's name.
      {"an entry that climbs out of the drive",
       {{kIndexPath, {{{Ok(Index("new.zip"))}}}}, {rom + "new.zip", {{{Ok(archives.hostile)}}}}},
       status::kSuccess,
       status::kSuccess,
       u"new.CAP"},
      {"an entry named as a start-up script",
       {{kIndexPath, {{{Ok(Index("new.zip"))}}}}, {rom + "new.zip", {{{Ok(archives.script)}}}}},
       status::kSuccess,
       status::kSuccess,
       u"new.CAP"},
      {"an entry named ../x",
       {{kIndexPath, {{{Ok(Index("new.zip"))}}}}, {rom + "new.zip", {{{Ok(archives.parent)}}}}},
       status::kSuccess,
       status::kSuccess,
       u"new.CAP"},
      {"an index that names a start-up script",
       {{kIndexPath, {{{Ok(Index("startup.nsh"))}}}}, {rom + "startup.nsh", {{{Ok(archives.good)}}}}},
       status::kSuccess,
       status::kSuccess,
       u"startup.CAP"},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.network.reportsDrop = c.reportsDrop;
    auto site = c.site;
    rig.network.http = [&](const std::string& request) {
      auto& replies = site[PathOf(request)];
      if (replies.empty()) return HttpReply{{kNotFound}};
      HttpReply reply = replies.front();
      replies.erase(replies.begin());
      return reply;
    };
    ASSERT_EQ(rig.Connect(), status::kSuccess) << c.what;
    const uint64_t start = rig.Seconds();
    EXPECT_EQ(rig.client.http->GET_Idx(rig.client.http, rig.http, kHost, kIndexPath), c.index) << c.what;
    if (c.index == status::kSuccess) {
      EXPECT_EQ(rig.http->Index().newest.version, 4100u) << c.what;
      EXPECT_EQ(rig.Download(rig.http->Index().newest), c.download) << c.what;
    }
    EXPECT_LE(rig.Seconds() - start, 20u) << c.what;
    const auto files = rig.usb.List(u"\\");
    if (c.stored.empty()) {
      EXPECT_TRUE(files.empty()) << c.what;
    } else {
      ASSERT_EQ(files, std::vector<std::u16string>{c.stored}) << c.what;
      const auto written = rig.usb.ReadFile(u"\\" + c.stored);
      EXPECT_EQ(std::string(written->begin(), written->end()), archives.image) << c.what;
    }
    EXPECT_TRUE(rig.disk.List(u"\\").empty()) << c.what;
    for (const std::string& request : rig.network.requests) {
      EXPECT_NE(request.find("Accept-Encoding: identity\r\n"), std::string::npos) << c.what;
    }
    EXPECT_EQ(rig.network.connects, c.connects) << c.what;
  }
}

// The same ends as the user meets them: from "OK" of the fixed-address group through the index,
// the offer and the download to the message the page shows, or to the check of the image's flash
// driver. Nothing is ever loaded or started, and nothing lands outside a USB drive's root.
TEST(ClientFlow, EachWayAnUpdateEndsShowsItsMessageInBoundedTimeAndRunsNothing) {
  const Archives& archives = TheArchives();
  const std::string rom = "/pub/VORN/mb/rom/";
  const std::string cut = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\nPK\x03\x04";
  using Site = std::map<std::string, std::vector<HttpReply>>;
  const Site withIndex = {{kIndexPath, {{{Ok(Index("new.zip"))}}}}};
  auto withArchive = [&](HttpReply reply) {
    Site site = withIndex;
    site[rom + "new.zip"] = {std::move(reply)};
    return site;
  };
  struct Case {
    const char* what;
    bool nameFound;
    Site site;
    std::optional<StopMessage> shown;  // the result group's texts, or the image's check
    std::u16string stored;
    uint64_t atMostSeconds;
  };
  const StopMessage noLink = StopMessageOf(UpdateStop::NoLink);
  const StopMessage notFound = StopMessageOf(UpdateStop::DownloadFailed);
  const Case cases[] = {
      {"NXDOMAIN", false, withIndex, noLink, {}, 1},
      {"no index (404)", true, {{kIndexPath, {{{kNotFound}}}}}, notFound, {}, 1},
      {"a silent server", true, {{kIndexPath, {HttpReply{}}}}, notFound, {}, 20},
      {"a cut connection", true, withArchive({{cut}, true}), notFound, {}, 1},
      {"a damaged archive", true, withArchive({{Ok(archives.damaged)}}), notFound, {}, 1},
      // Fetched and kept, but the file holds no flash driver, so the page refuses it.
      {"a hostile entry name", true, withArchive({{Ok(archives.hostile)}}), std::nullopt, u"new.CAP", 1},
      {"a start-up script's entry name", true, withArchive({{Ok(archives.script)}}), std::nullopt, u"new.CAP", 1},
  };
  for (const Case& c : cases) {
    testfw::Machine machine;
    FakeNetwork network{machine};
    testfw::FileSystemVolume& usb = machine.Volumes().AddFileSystem(u"USB", UsbDrivePath());
    testfw::FileSystemVolume& disk = machine.Volumes().AddFileSystem(u"DISK");
    network.dns = [&](Bytes query) { return Answer(query, c.nameFound); };
    Site site = c.site;
    network.http = [&](const std::string& request) {
      auto& replies = site[PathOf(request)];
      if (replies.empty()) return HttpReply{{kNotFound}};
      HttpReply reply = replies.front();
      replies.erase(replies.begin());
      return reply;
    };
    {
      NetUpdateSession session(machine.Image());
      session.Open();
      const uint8_t typed[] = {192, 0, 2, 111, 255, 255, 255, 0, 192, 0, 2, 1, 192, 0, 2, 9};
      for (size_t i = 0; i < std::size(typed); ++i) session.CommitOctet(i, typed[i]);
      session.PressTile(ConnectionKind::FixedIp);
      session.PressTile(ConnectionKind::FixedIp);
      const uint64_t start = machine.Now100ns();
      NetView view = session.ConnectTyped();
      std::optional<FlashStart> flash;
      if (view.group == NetGroup::Offer) {
        // What the offer's "OK" does.
        auto image = DownloadOffer(session.Link(), session.Server(), *session.Offer());
        if (image) {
          flash = StartDownloadedFlashDriver(*image);
        } else {
          view = session.Stop(UpdateStop::DownloadFailed);
        }
      }
      EXPECT_LE((machine.Now100ns() - start) / 10'000'000, c.atMostSeconds) << c.what;
      if (c.shown) {
        ASSERT_EQ(view.group, NetGroup::Result) << c.what;
        EXPECT_EQ(view.result->title, c.shown->title) << c.what;
        EXPECT_EQ(view.result->text, c.shown->text) << c.what;
        EXPECT_FALSE(session.Link().Up()) << c.what;
      } else {
        EXPECT_EQ(flash, FlashStart::NotUefiBios) << c.what << ": \"Selected file is not a UEFI BIOS!\"";
      }
      session.Link().Stop();
    }
    EXPECT_TRUE(machine.Images().Loads().empty()) << c.what;
    EXPECT_TRUE(machine.Images().Starts().empty()) << c.what;
    const auto files = usb.List(u"\\");
    if (c.stored.empty()) {
      EXPECT_TRUE(files.empty()) << c.what;
    } else {
      EXPECT_EQ(files, std::vector<std::u16string>{c.stored}) << c.what;
    }
    EXPECT_TRUE(disk.List(u"\\").empty()) << c.what;
    ReleaseClient();
  }
}

TEST(ClientFlow, AnExistingFileOfTheNameIsReplacedWhole) {
  const Archives& archives = TheArchives();
  Rig rig;
  rig.usb.WriteFile(u"\\new.CAP", std::string(archives.image.size() * 2, 'x'));
  rig.network.http = [&](const std::string& request) {
    return HttpReply{{PathOf(request) == kIndexPath ? Ok(Index("new.zip")) : Ok(archives.good)}};
  };
  ASSERT_EQ(rig.Connect(), status::kSuccess);
  ASSERT_EQ(rig.client.http->GET_Idx(rig.client.http, rig.http, kHost, kIndexPath), status::kSuccess);
  ASSERT_EQ(rig.Download(rig.http->Index().newest), status::kSuccess);
  const auto written = rig.usb.ReadFile(u"\\new.CAP");
  EXPECT_EQ(std::string(written->begin(), written->end()), archives.image);
}

// A start-up script the user keeps on the drive survives a hostile archive of that name, and a
// download that fails its checks leaves the drive as it was.
TEST(ClientFlow, TheUsersOwnFilesOutliveHostileAndDamagedArchives) {
  const Archives& archives = TheArchives();
  for (const std::string* archive : {&archives.script, &archives.damaged}) {
    Rig rig;
    rig.usb.WriteFile(u"\\startup.nsh", std::string("echo mine"));
    rig.network.http = [&](const std::string& request) {
      return HttpReply{{PathOf(request) == kIndexPath ? Ok(Index("new.zip")) : Ok(*archive)}};
    };
    ASSERT_EQ(rig.Connect(), status::kSuccess);
    ASSERT_EQ(rig.client.http->GET_Idx(rig.client.http, rig.http, kHost, kIndexPath), status::kSuccess);
    rig.Download(rig.http->Index().newest);
    const auto mine = rig.usb.ReadFile(u"\\startup.nsh");
    ASSERT_TRUE(mine.has_value());
    EXPECT_EQ(std::string(mine->begin(), mine->end()), "echo mine");
    const std::vector<std::u16string> expected = archive == &archives.script
                                                     ? std::vector<std::u16string>{u"new.CAP", u"startup.nsh"}
                                                     : std::vector<std::u16string>{u"startup.nsh"};
    auto files = rig.usb.List(u"\\");
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, expected);
  }
}

TEST(ClientFlow, TheCopysNameIsTheIndexNamesStemAsAFirmwareImage) {
  const struct {
    const char* path;
    std::optional<std::u16string> name;
  } cases[] = {
      {"/pub/VORN/mb/rom/TARNE4100.zip", u"TARNE4100.CAP"},
      {"/pub/rom/TARNE4100.CAP", u"TARNE4100.CAP"},
      {"/pub/rom/BIOS", u"BIOS.CAP"},
      {"/pub/rom/a.b.zip", u"a.b.CAP"},
      {"/pub/rom/startup.nsh", u"startup.CAP"},
      {"/pub/rom/", std::nullopt},
      {"/pub/rom/.zip", std::nullopt},
      {"/pub/rom/...", std::nullopt},
      {"/pub/rom/..", std::nullopt},
      {"/pub/rom/a:b.zip", std::nullopt},
      {"/pub/rom/a*b.zip", std::nullopt},
      {"/pub/rom/a\x01b.zip", std::nullopt},
      {"/pub/rom/\xE9t\xE9.zip", std::nullopt},
      {"/pub/rom/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.zip", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(UsbCopyName(c.path), c.name) << c.path;
}

TEST(ClientFlow, ReleasingTheClientClosesEveryChild) {
  Rig rig;
  rig.network.http = [](const std::string&) { return HttpReply{{Ok("")}}; };
  ASSERT_EQ(rig.Connect(), status::kSuccess);
  EXPECT_EQ(rig.network.liveChildren, 2);
  ReleaseClient();
  EXPECT_EQ(rig.network.liveChildren, 0);
}

}  // namespace
}  // namespace vorn::net
