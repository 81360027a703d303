#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <vector>

#include "board/pppoe_frames.h"
#include "board/pppoe_shim.h"
#include "platform/services/firmware.h"
#include "tests/firmware/machine.h"

namespace vorn::board {
namespace {

using Frame = std::vector<uint8_t>;

constexpr MacBytes kOwn = {0x52, 0x54, 0x00, 0x12, 0x34, 0x56};
constexpr MacBytes kServer = {0x52, 0x54, 0x00, 0xAA, 0xBB, 0xCC};
constexpr MacBytes kOther = {0x52, 0x54, 0x00, 0x01, 0x02, 0x03};
constexpr uint8_t kSessionId[2] = {0x12, 0x34};

Frame Ethernet(const MacBytes& to, const MacBytes& from, uint16_t type, const Frame& payload) {
  Frame frame(to.begin(), to.end());
  frame.insert(frame.end(), from.begin(), from.end());
  frame.push_back(uint8_t(type >> 8));
  frame.push_back(uint8_t(type));
  frame.insert(frame.end(), payload.begin(), payload.end());
  return frame;
}

// An IPv4 packet of `size` bytes (header included) from 10.1.2.3 to 10.1.2.1.
Frame Ipv4Packet(size_t size) {
  Frame packet(size, 0x5A);
  packet[0] = 0x45;
  packet[2] = uint8_t(size >> 8);
  packet[3] = uint8_t(size);
  return packet;
}

Frame SessionFrame(const MacBytes& to, const MacBytes& from, const uint8_t id[2], uint16_t pppProtocol,
                   const Frame& payload, size_t claimed) {
  Frame session = {0x11,
                   0x00,
                   id[0],
                   id[1],
                   uint8_t(claimed >> 8),
                   uint8_t(claimed),
                   uint8_t(pppProtocol >> 8),
                   uint8_t(pppProtocol)};
  session.insert(session.end(), payload.begin(), payload.end());
  return Ethernet(to, from, ether_type::kPppoeSession, session);
}

Frame ArpRequest(std::array<uint8_t, 4> sender, std::array<uint8_t, 4> target) {
  Frame arp = {0, 1, 8, 0, 6, 4, 0, 1};
  arp.insert(arp.end(), kOwn.begin(), kOwn.end());
  arp.insert(arp.end(), sender.begin(), sender.end());
  arp.insert(arp.end(), 6, 0);
  arp.insert(arp.end(), target.begin(), target.end());
  return Ethernet({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, kOwn, ether_type::kArp, arp);
}

efi::VornPppoeData Record(uint8_t up) {
  efi::VornPppoeData record{};
  record.sessionUp = up;
  std::memcpy(record.ownMac, kOwn.data(), 6);
  std::memcpy(record.serverMac, kServer.data(), 6);
  record.etherType = ether_type::kPppoeSession;
  record.versionType = 0x11;
  record.sessionId[0] = kSessionId[0];
  record.sessionId[1] = kSessionId[1];
  record.pppProtocol = 0x0021;
  return record;
}

// A network device that keeps what is sent and hands out what the test queues.
struct FakeDevice {
  efi::SimpleNetworkProtocol snp{};
  efi::SimpleNetworkMode mode{};
  std::vector<Frame> sent;
  std::deque<void*> done;
  std::deque<Frame> inbox;

  static FakeDevice& Of(efi::SimpleNetworkProtocol* self) { return *reinterpret_cast<FakeDevice*>(self); }
  FakeDevice() {
    snp.mode = &mode;
    std::memcpy(&mode.currentAddress, kOwn.data(), 6);
    snp.GetStatus = [](efi::SimpleNetworkProtocol* self, uint32_t*, void** buffer) EFIAPI -> efi::Status {
      auto& device = Of(self);
      *buffer = device.done.empty() ? nullptr : device.done.front();
      if (!device.done.empty()) device.done.pop_front();
      return efi::status::kSuccess;
    };
    snp.Transmit = [](efi::SimpleNetworkProtocol* self, uintptr_t header, uintptr_t size, void* buffer,
                      efi::MacAddress*, efi::MacAddress*, uint16_t*) EFIAPI -> efi::Status {
      EXPECT_EQ(header, 0u);
      auto& device = Of(self);
      const auto* bytes = static_cast<const uint8_t*>(buffer);
      device.sent.emplace_back(bytes, bytes + size);
      device.done.push_back(buffer);
      return efi::status::kSuccess;
    };
    snp.Receive = [](efi::SimpleNetworkProtocol* self, uintptr_t* header, uintptr_t* size, void* buffer,
                     efi::MacAddress*, efi::MacAddress*, uint16_t* protocol) EFIAPI -> efi::Status {
      auto& device = Of(self);
      if (device.inbox.empty()) return efi::status::kNotReady;
      const Frame frame = device.inbox.front();
      if (*size < frame.size()) return efi::status::kBufferTooSmall;
      device.inbox.pop_front();
      std::memcpy(buffer, frame.data(), frame.size());
      *size = frame.size();
      if (header != nullptr) *header = kEthernetHeaderSize;
      if (protocol != nullptr) *protocol = uint16_t(frame[12] << 8 | frame[13]);
      return efi::status::kSuccess;
    };
  }
};

struct Rig {
  testfw::Machine machine;
  FakeDevice device;
  efi::Handle handle = nullptr;
  efi::VornPppoeData record = Record(1);
  efi::Handle recordHandle = nullptr;
  PppoeShim shim;

  Rig() {
    machine.Install(&handle, efi::kSimpleNetworkProtocolGuid, &device.snp);
    machine.Install(&recordHandle, efi::kVornPppoeDataGuid, &record);
    EXPECT_TRUE(shim.Install());
  }
  ~Rig() {
    shim.Uninstall();
    machine.Uninstall(recordHandle, efi::kVornPppoeDataGuid, &record);
    machine.Uninstall(handle, efi::kSimpleNetworkProtocolGuid, &device.snp);
  }
  efi::Status Send(Frame& frame) {
    return device.snp.Transmit(&device.snp, 0, frame.size(), frame.data(), nullptr, nullptr, nullptr);
  }
  void* Completed() {
    void* buffer = nullptr;
    EXPECT_EQ(device.snp.GetStatus(&device.snp, nullptr, &buffer), efi::status::kSuccess);
    return buffer;
  }
  std::optional<Frame> Received() {
    Frame buffer(1600);
    uintptr_t size = buffer.size(), header = 0;
    uint16_t protocol = 0;
    if (device.snp.Receive(&device.snp, &header, &size, buffer.data(), nullptr, nullptr, &protocol) !=
        efi::status::kSuccess)
      return std::nullopt;
    buffer.resize(size);
    EXPECT_EQ(protocol, uint16_t(buffer[12] << 8 | buffer[13]));
    return buffer;
  }
};

TEST(PppoeShim, IpTravelsInsideTheSessionBothWaysAndTheStackGetsItsBuffersBack) {
  Rig rig;
  Frame packet = Ipv4Packet(60);
  Frame outgoing = Ethernet(kOther, kOwn, ether_type::kIpv4, packet);
  ASSERT_EQ(rig.Send(outgoing), efi::status::kSuccess);
  ASSERT_EQ(rig.device.sent.size(), 1u);
  EXPECT_EQ(rig.device.sent[0], SessionFrame(kServer, kOwn, kSessionId, 0x0021, packet, packet.size() + 2))
      << "to the concentrator, whatever neighbour the stack named";
  EXPECT_EQ(rig.Completed(), outgoing.data()) << "the device gives back the stack's own buffer";
  EXPECT_EQ(rig.Completed(), nullptr);

  // An incoming session frame, padded as short Ethernet frames are.
  Frame padded = packet;
  padded.resize(packet.size() + 6, 0);
  rig.device.inbox.push_back(SessionFrame(kOwn, kServer, kSessionId, 0x0021, padded, packet.size() + 2));
  EXPECT_EQ(rig.Received(), Ethernet(kOwn, kServer, ether_type::kIpv4, packet));

  // Without an open session everything passes unchanged.
  rig.record.sessionUp = 0;
  Frame plain = Ethernet(kOther, kOwn, ether_type::kIpv4, packet);
  ASSERT_EQ(rig.Send(plain), efi::status::kSuccess);
  EXPECT_EQ(rig.device.sent.back(), plain);
  const Frame session = SessionFrame(kOwn, kServer, kSessionId, 0x0021, packet, packet.size() + 2);
  rig.device.inbox.push_back(session);
  EXPECT_EQ(rig.Received(), session);
}

TEST(PppoeShim, ArpIsAnsweredLocallyWithTheConcentratorsAddressAndProbesGoUnanswered) {
  Rig rig;
  Frame question = ArpRequest({10, 1, 2, 3}, {10, 1, 2, 1});
  ASSERT_EQ(rig.Send(question), efi::status::kSuccess);
  EXPECT_TRUE(rig.device.sent.empty()) << "nothing goes on the wire";
  EXPECT_EQ(rig.Completed(), question.data());
  const auto answer = rig.Received();
  ASSERT_TRUE(answer);
  ASSERT_GE(answer->size(), kEthernetHeaderSize + 28);
  EXPECT_TRUE(std::equal(kOwn.begin(), kOwn.end(), answer->begin()));
  const uint8_t* arp = answer->data() + kEthernetHeaderSize;
  EXPECT_EQ(arp[7], 2) << "a reply";
  EXPECT_TRUE(std::equal(kServer.begin(), kServer.end(), arp + 8));
  EXPECT_EQ(Frame(arp + 14, arp + 18), (Frame{10, 1, 2, 1}));
  EXPECT_EQ(Frame(arp + 24, arp + 28), (Frame{10, 1, 2, 3}));

  for (Frame probe : {ArpRequest({0, 0, 0, 0}, {10, 1, 2, 3}), ArpRequest({10, 1, 2, 3}, {10, 1, 2, 3})}) {
    ASSERT_EQ(rig.Send(probe), efi::status::kSuccess);
    EXPECT_FALSE(rig.Received()) << "the station's own address stays its own";
    EXPECT_EQ(rig.Completed(), probe.data());
  }
}

TEST(PppoeShim, PacketsBeyondTheSessionMtuAreNotSent) {
  Rig rig;
  Frame fits = Ethernet(kOther, kOwn, ether_type::kIpv4, Ipv4Packet(kSessionMtu));
  Frame large = Ethernet(kOther, kOwn, ether_type::kIpv4, Ipv4Packet(kSessionMtu + 1));
  ASSERT_EQ(rig.Send(fits), efi::status::kSuccess);
  ASSERT_EQ(rig.Send(large), efi::status::kSuccess);
  ASSERT_EQ(rig.device.sent.size(), 1u);
  EXPECT_EQ(rig.device.sent[0].size(), kLargestSessionFrame);
  EXPECT_NE(rig.Completed(), nullptr);
  EXPECT_NE(rig.Completed(), nullptr);
}

TEST(PppoeFrames, OnlyWholeIpv4FramesOfOurSessionFromTheServerAreUnwrapped) {
  const SessionLink link = SessionOf(Record(1)).value();
  const Frame packet = Ipv4Packet(40);
  const uint8_t otherId[2] = {0x12, 0x35};
  struct Case {
    const char* what;
    Frame frame;
  };
  Frame truncated = SessionFrame(kOwn, kServer, kSessionId, 0x0021, packet, packet.size() + 2);
  truncated.resize(truncated.size() - 1);
  Frame shortPacket = packet;
  shortPacket[3] = 60;  // claims more than the frame holds
  const Case cases[] = {
      {"another session", SessionFrame(kOwn, kServer, otherId, 0x0021, packet, packet.size() + 2)},
      {"another sender", SessionFrame(kOwn, kOther, kSessionId, 0x0021, packet, packet.size() + 2)},
      {"LCP", SessionFrame(kOwn, kServer, kSessionId, 0xC021, packet, packet.size() + 2)},
      {"a PPPoE length past the frame", truncated},
      {"an IPv4 length past the payload",
       SessionFrame(kOwn, kServer, kSessionId, 0x0021, shortPacket, packet.size() + 2)},
      {"a header alone", SessionFrame(kOwn, kServer, kSessionId, 0x0021, {}, 2)},
  };
  for (const Case& c : cases) {
    Frame copy = c.frame;
    EXPECT_FALSE(UnwrapIpv4(copy, link)) << c.what;
    EXPECT_EQ(copy, c.frame) << c.what;
  }
  EXPECT_FALSE(SessionOf(Record(0))) << "a stopped session carries nothing";
}

}  // namespace
}  // namespace vorn::board
