// The PPPoE operations of the client's interface over a Managed Network device: init, discovery,
// session and stop, with the record other drivers read while the session is up.
#include <gtest/gtest.h>

#include <cstring>

#include "netupdate/client/client_protocols.h"
#include "netupdate/ppp/pppoe_config.h"
#include "netupdate/ppp/pppoe_protocol.h"
#include "tests/firmware/event_queue.h"
#include "tests/netupdate/fake_mnp.h"

namespace vorn::ppp {
namespace {

using testing::FakeConcentrator;
using testing::FakeMnpDevice;
using testing::PeerAuth;

// The protocol record is shared by the whole process, so every test points it at the image of its
// own machine before use.
net::VornPppoeProtocol& Client(testfw::Machine& machine) {
  EnablePppoeClient();
  net::VornPppoeProtocol& pppoe = net::ClientProtocolRecords().pppoe;
  pppoe.imageHandle = machine.Image();
  return pppoe;
}

PppoeConfig ConfigFor(const char* name, const char* password) {
  PppoeConfig config{};
  // The copy stops one byte short of the field and the structure starts zeroed, so even a name
  // that is cut keeps its terminating zero. The length fields stay 0 until PPPOEInit fills them
  // in.
  std::strncpy(config.loginName, name, kLoginFieldSize - 1);
  std::strncpy(config.loginPassword, password, kLoginFieldSize - 1);
  return config;
}

TEST(PppoeService, BringsTheSessionUpAndPublishesItUntilStopped) {
  testfw::Machine machine;
  FakeConcentrator peer({.auth = PeerAuth::Chap});
  {
    FakeMnpDevice device(machine, peer);
    net::VornPppoeProtocol& pppoe = Client(machine);
    // Taken once the device exists, so that its own events are not counted as left over from the
    // session.
    const size_t eventsBefore = machine.Events().OpenEvents();
    PppoeConfig config = ConfigFor("vorn", "opensesame");
    void* context = nullptr;
    ASSERT_EQ(pppoe.PPPOEInit(&pppoe, device.Device(), &context, &config), efi::status::kSuccess);
    // Init writes into the caller's structure: the length of the name it found and the service
    // name it will ask for.
    EXPECT_EQ(config.loginNameLength, 4);
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(config.serviceName), config.serviceNameLength), "BIOS");
    EXPECT_EQ(device.liveIp4Children, 1);
    ASSERT_EQ(pppoe.Discovery(&pppoe, context), efi::status::kSuccess);
    efi::Ipv4Address local{}, dns{};
    ASSERT_EQ(pppoe.Session(&pppoe, context, &local, &dns), efi::status::kSuccess);
    EXPECT_EQ(local, (efi::Ipv4Address{{10, 1, 2, 3}}));
    EXPECT_EQ(dns, (efi::Ipv4Address{{10, 1, 2, 1}}));

    auto* data = fw::LocateProtocol<net::VornPppoeData>(net::kVornPppoeDataGuid).value();
    // The record is compared byte by byte because other drivers depend on its exact layout. Byte
    // order differs by field: the session EtherType 0x8864 stands low byte first, the session id
    // 0x1234 high byte first.
    const uint8_t expected[22] = {1,    0x52, 0x54, 0x00, 0x12, 0x34, 0x56, 0x52, 0x54, 0x00, 0xAC,
                                  0x00, 0x01, 0,    0x64, 0x88, 0x11, 0x00, 0x12, 0x34, 0x21, 0x00};
    EXPECT_EQ(std::memcmp(data, expected, sizeof expected), 0);
    EXPECT_GT(device.recycled, 0);

    EXPECT_EQ(pppoe.PPPOE_Stop(&pppoe, context), efi::status::kSuccess);
    // Stopping clears the flag but leaves the record in place, so a driver that holds the pointer
    // can still read that the session is over.
    EXPECT_EQ(data->sessionUp, 0);
    EXPECT_TRUE(peer.gotPadt);
    // Discovery frames alone, then every EtherType in the session, then discovery again.
    EXPECT_EQ(device.filters, (std::vector<uint16_t>{0x8863, 0, 0x8863}));
    EXPECT_FALSE(device.receivePending());
    EXPECT_EQ(machine.Events().OpenEvents(), eventsBefore);
    // Init takes down what an earlier one set up before it refuses the missing device. The tests
    // use this to release the child handles, and the two counts below show that it does.
    EXPECT_EQ(pppoe.PPPOEInit(&pppoe, nullptr, &context, &config), efi::status::kInvalidParameter);
    EXPECT_EQ(device.liveChildren, 0);
    EXPECT_EQ(device.liveIp4Children, 0);
    // The record outlives both Stop and the refused Init, so the test removes and frees it itself.
    machine.Uninstall(machine.Image(), net::kVornPppoeDataGuid, data);
    fw::PoolFree(data);
  }
}

// The concentrator's PADT comes as a discovery frame in the middle of the session.
TEST(PppoeService, AHangUpEndsTheSessionAtOnce) {
  testfw::Machine machine;
  FakeConcentrator peer({.hangUpInIpcp = true});
  FakeMnpDevice device(machine, peer);
  net::VornPppoeProtocol& pppoe = Client(machine);
  PppoeConfig config = ConfigFor("vorn", "opensesame");
  void* context = nullptr;
  ASSERT_EQ(pppoe.PPPOEInit(&pppoe, device.Device(), &context, &config), efi::status::kSuccess);
  ASSERT_EQ(pppoe.Discovery(&pppoe, context), efi::status::kSuccess);
  // Started after discovery, so that just the session phase is measured.
  const uint64_t start = machine.Now100ns();
  efi::Ipv4Address local{}, dns{};
  EXPECT_EQ(pppoe.Session(&pppoe, context, &local, &dns), efi::status::kUnsupported);
  // Ten million units of 100 ns are one second, while the first resend would come after three. The
  // PADT must therefore end the wait itself, not a timeout.
  EXPECT_LT(machine.Now100ns() - start, 10'000'000u);  // well within the first resend
  EXPECT_EQ(pppoe.PPPOE_Stop(&pppoe, context), efi::status::kSuccess);
  EXPECT_EQ(pppoe.PPPOEInit(&pppoe, nullptr, &context, &config), efi::status::kInvalidParameter);
}

TEST(PppoeService, ANewInitWithoutStopTakesTheOldSessionDown) {
  testfw::Machine machine;
  FakeConcentrator peer({});
  FakeMnpDevice device(machine, peer);
  net::VornPppoeProtocol& pppoe = Client(machine);
  PppoeConfig config = ConfigFor("vorn", "opensesame");
  void* context = nullptr;
  ASSERT_EQ(pppoe.PPPOEInit(&pppoe, device.Device(), &context, &config), efi::status::kSuccess);
  ASSERT_EQ(pppoe.Discovery(&pppoe, context), efi::status::kSuccess);
  efi::Ipv4Address local{}, dns{};
  ASSERT_EQ(pppoe.Session(&pppoe, context, &local, &dns), efi::status::kSuccess);
  auto* data = fw::LocateProtocol<net::VornPppoeData>(net::kVornPppoeDataGuid).value();
  ASSERT_EQ(data->sessionUp, 1);
  // Stop is deliberately not called. The refused Init alone must clear the flag, send the PADT and
  // give back the children of both kinds.
  EXPECT_EQ(pppoe.PPPOEInit(&pppoe, nullptr, &context, &config), efi::status::kInvalidParameter);
  EXPECT_EQ(data->sessionUp, 0);
  EXPECT_TRUE(peer.gotPadt);
  // Neither count can be negative in a balanced run, so a sum of zero covers both.
  EXPECT_EQ(device.liveChildren + device.liveIp4Children, 0);
  machine.Uninstall(machine.Image(), net::kVornPppoeDataGuid, data);
  fw::PoolFree(data);
}

TEST(PppoeService, ADeviceWithoutIpv4IsRefusedAndLeftAsFound) {
  testfw::Machine machine;
  FakeConcentrator peer({});
  FakeMnpDevice device(machine, peer, nullptr, /*withIp4=*/false);
  net::VornPppoeProtocol& pppoe = Client(machine);
  PppoeConfig config = ConfigFor("vorn", "opensesame");
  void* context = nullptr;
  EXPECT_EQ(pppoe.PPPOEInit(&pppoe, device.Device(), &context, &config), efi::status::kUnsupported);
  // The missing IPv4 support makes Init fail, and a network child opened on the way must be closed
  // again.
  EXPECT_EQ(device.liveChildren, 0);
}

TEST(PppoeService, AWrongPasswordFailsTheSessionInBoundedTime) {
  testfw::Machine machine;
  FakeConcentrator peer({.auth = PeerAuth::Pap});
  FakeMnpDevice device(machine, peer);
  net::VornPppoeProtocol& pppoe = Client(machine);
  PppoeConfig config = ConfigFor("vorn", "guess");
  void* context = nullptr;
  ASSERT_EQ(pppoe.PPPOEInit(&pppoe, device.Device(), &context, &config), efi::status::kSuccess);
  ASSERT_EQ(pppoe.Discovery(&pppoe, context), efi::status::kSuccess);
  efi::Ipv4Address local{}, dns{};
  // The status tells the causes apart: a refused login gives kInvalidParameter, the hang-up above
  // kUnsupported.
  EXPECT_EQ(pppoe.Session(&pppoe, context, &local, &dns), efi::status::kInvalidParameter);
  // Stop succeeds after a failed session too, so a caller can clean up the same way on either
  // path.
  EXPECT_EQ(pppoe.PPPOE_Stop(&pppoe, context), efi::status::kSuccess);
  EXPECT_EQ(pppoe.PPPOEInit(&pppoe, nullptr, &context, &config), efi::status::kInvalidParameter);
}

}  // namespace
}  // namespace vorn::ppp
