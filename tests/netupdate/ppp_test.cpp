// The PPPoE client and its PPP link against a scripted concentrator: discovery, LCP, PAP and
// CHAP, IPCP; lost, repeated and refused packets; silence and hang-ups that must end in bounded
// time; and frames whose lengths lie.
#include <gtest/gtest.h>

#include "netupdate/ppp/authentication.h"
#include "netupdate/ppp/ipcp.h"
#include "netupdate/ppp/md5.h"
#include "netupdate/ppp/pppoe_session.h"
#include "tests/firmware/machine.h"
#include "tests/netupdate/fake_concentrator.h"

namespace vorn::ppp {
namespace {

using testing::FakeConcentrator;
using testing::kClientMac;
using testing::kServerMac;
using testing::PeerAuth;
using testing::PeerScript;

// Gives a new number on every call, starting at 0x5EED0001. The counter is shared by the tests of
// this process, so a test must not expect particular magic bytes from the client.
uint32_t CountingMagic() {
  static uint32_t next = 0x5EED0000;
  return ++next;
}

LinkSettings Settings() {
  LinkSettings settings;
  // The address the link reports when the peer rejects the DNS options; the table below expects it
  // as 192.0.2.53.
  settings.fallbackDns = {{192, 0, 2, 53}};
  settings.freshMagic = CountingMagic;
  return settings;
}

// Keeps two copies of each frame: Exchange empties the queue as it delivers, while the full list
// stays for counting frames and for looking at the last one.
struct Wire : FrameSink {
  std::deque<Frame> queued;
  std::vector<Frame> all;
  void SendFrame(Bytes frame) override {
    queued.emplace_back(frame.begin(), frame.end());
    all.emplace_back(frame.begin(), frame.end());
  }
};

// Runs the client against the peer with the client's 0.5 s timer, until the link is up or has
// failed, or a limit far beyond every retry budget passes.
struct LinkRun {
  explicit LinkRun(PeerScript script, std::string name = "vorn", std::string password = "opensesame")
      : peer(std::move(script)), session(wire, kClientMac, {std::move(name), std::move(password)}, Settings()) {}

  // Passes frames back and forth until neither side has more to say, all at the same moment of
  // simulated time. A handshake without losses therefore finishes without a single timer step.
  void Exchange() {
    while (!wire.queued.empty()) {
      // Copied and taken off the queue before the peer answers, because Receive may queue further
      // frames while the replies are handled.
      const Frame frame = wire.queued.front();
      wire.queued.pop_front();
      for (const Frame& reply : peer.Answer(frame)) session.Receive(reply, now);
    }
  }

  bool Done() const {
    // Discovery can fail before there is a link, so the session's own failure is looked at first
    // and the link is tested for null before its phase is read.
    if (session.Failure() != LinkFailure::None) return true;
    return session.Link() && (session.Link()->Phase() == LinkPhase::Up || session.Link()->Phase() == LinkPhase::Failed);
  }

  void UntilDone() {
    session.StartDiscovery();
    // The first Exchange runs before the clock moves, and another follows each Tick, so Done is
    // judged after all frames of that moment have arrived. Time advances only here, which makes
    // run.now the duration the tests measure.
    for (Exchange(); !Done() && now < kLimit; Exchange()) {
      now += kPppoeTimerPeriod;
      session.Tick(now);
    }
  }

  // The ull suffix keeps the product in 64 bits: 6,000,000,000 ticks do not fit in 32.
  static constexpr Ticks kLimit = 10ull * 60 * 10'000'000;  // ten minutes
  // Members are built in this order whatever the constructor lists: the machine first, and the
  // wire before the session that sends through it. Destruction runs the other way, so the session
  // goes before both.
  testfw::Machine machine;
  Wire wire;
  FakeConcentrator peer;
  PppoeSession session;
  Ticks now = 0;
};

std::string Ip(const efi::Ipv4Address& a) {
  return std::to_string(a.addr[0]) + "." + std::to_string(a.addr[1]) + "." + std::to_string(a.addr[2]) + "." +
         std::to_string(a.addr[3]);
}

// Ticks count 100 ns, so Seconds(31) is 310,000,000.
constexpr Ticks Seconds(uint64_t s) { return s * 10'000'000; }

TEST(PppoeLink, EachPeerEndsUpOrFailedWithItsCodeInBoundedTime) {
  struct Case {
    const char* what;
    PeerScript script;
    std::string password;
    LinkFailure failure;
    std::string dns;  // when up
    Ticks within;
  };
  // The limits follow from the timers. With two LCP requests lost, those of 0 and 3 s, the third
  // at 6 s gets through, inside 7 s. A silent LCP peer uses up ten tries of 3 s, inside 31 s. A
  // hang-up during IPCP is reported as Discovery, because it is the PPPoE session that ends. The
  // relay tag is built with an explicit length of 8, since it starts with a zero byte that would
  // otherwise end the string.
  const Case cases[] = {
      {"PAP", {.auth = PeerAuth::Pap}, "opensesame", LinkFailure::None, "10.1.2.1", Seconds(1)},
      {"CHAP", {.auth = PeerAuth::Chap}, "opensesame", LinkFailure::None, "10.1.2.1", Seconds(1)},
      {"no authentication", {.auth = PeerAuth::None}, "", LinkFailure::None, "10.1.2.1", Seconds(1)},
      {"first two LCP requests lost",
       {.loseClientLcpRequests = 2},
       "opensesame",
       LinkFailure::None,
       "10.1.2.1",
       Seconds(7)},
      {"every answer repeated",
       {.auth = PeerAuth::Chap, .repeatEverything = true},
       "opensesame",
       LinkFailure::None,
       "10.1.2.1",
       Seconds(1)},
      {"DNS options rejected", {.rejectDns = true}, "opensesame", LinkFailure::None, "192.0.2.53", Seconds(1)},
      {"address rejected", {.rejectAddress = true}, "opensesame", LinkFailure::Ipcp, "", Seconds(1)},
      {"wrong PAP password", {.auth = PeerAuth::Pap}, "guess", LinkFailure::Pap, "", Seconds(1)},
      {"wrong CHAP password", {.auth = PeerAuth::Chap}, "guess", LinkFailure::Chap, "", Seconds(1)},
      {"no session granted", {.silentAfterOffer = true}, "opensesame", LinkFailure::Discovery, "", Seconds(4)},
      {"silent LCP", {.silentInLcp = true}, "opensesame", LinkFailure::Lcp, "", Seconds(31)},
      {"silent PAP", {.silentInAuthentication = true}, "opensesame", LinkFailure::Pap, "", Seconds(31)},
      {"silent CHAP",
       {.auth = PeerAuth::Chap, .silentInAuthentication = true},
       "opensesame",
       LinkFailure::Chap,
       "",
       Seconds(31)},
      {"hang-up in IPCP", {.hangUpInIpcp = true}, "opensesame", LinkFailure::Discovery, "", Seconds(1)},
      {"through a relay",
       {.relaySessionId = std::string("\x00\x07relay\xFF", 8)},
       "opensesame",
       LinkFailure::None,
       "10.1.2.1",
       Seconds(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LinkRun run(c.script, "vorn", c.password);
    run.UntilDone();
    EXPECT_LE(run.now, c.within);
    EXPECT_EQ(run.session.Failure(), c.failure);
    // A relay's tag from the offer must come back in the client's session request. The count must
    // also stay zero in the rows without a relay.
    EXPECT_EQ(run.peer.padrsWithoutRelayTag, 0u);
    if (c.failure == LinkFailure::None) {
      // Stops the test before the null link would be dereferenced below.
      ASSERT_NE(run.session.Link(), nullptr);
      EXPECT_EQ(run.session.Link()->Phase(), LinkPhase::Up);
      EXPECT_EQ(Ip(run.session.Link()->LocalAddress()), "10.1.2.3");
      EXPECT_EQ(Ip(run.session.Link()->Dns()), c.dns);
    }
    // In the remaining rows negotiation gets as far as authentication, so the peer must have seen
    // a login. The wrong passwords belong to them too: this checks that credentials were sent, not
    // that they were right.
    if (c.script.auth != PeerAuth::None && !c.script.silentInAuthentication && !c.script.silentInLcp &&
        !c.script.silentAfterOffer) {
      EXPECT_TRUE(run.peer.sawLogin);
    }
    // Status codes reported during the run must not give away the login. The bytes are turned into
    // a string by range, so a zero byte inside a record does not cut the search short. The name is
    // looked for with a line end behind it.
    for (const auto& record : run.machine.StatusCodes()) {
      const std::string text(record.data.begin(), record.data.end());
      EXPECT_EQ(text.find("opensesame"), std::string::npos);
      EXPECT_EQ(text.find("vorn\n"), std::string::npos);
    }
  }
}

TEST(PppoeLink, RefusedDnsOptionsAreLeftOutOfTheNextRequest) {
  LinkRun run({.rejectDns = true});
  run.UntilDone();
  std::vector<Frame> ipcpRequests;
  // The loop variable named protocol does not hide the namespace: before "::" the lookup considers
  // no variables, so protocol::kIpcp still means the constant.
  for (const auto& [protocol, packet] : run.peer.clientPackets)
    if (protocol == protocol::kIpcp && packet[0] == uint8_t(Code::ConfigureRequest)) ipcpRequests.push_back(packet);
  // Guards front and back, and makes sure that the first and the last request are different ones.
  ASSERT_GE(ipcpRequests.size(), 2u);
  // Three options of 6 bytes each behind the 4-byte header; once the DNS options are rejected, one
  // is left.
  EXPECT_EQ(ipcpRequests.front().size(), 4u + 18u);  // address, primary and secondary DNS
  EXPECT_EQ(ipcpRequests.back().size(), 4u + 6u);    // the address alone
}

TEST(PppoeLink, ThePeersOwnAddressIsNeverTakenForOurs) {
  LinkRun run({});
  run.UntilDone();
  ASSERT_EQ(run.session.Link()->Phase(), LinkPhase::Up);
  EXPECT_EQ(Ip(run.session.Link()->NetworkControl().Addresses().peer), "10.0.0.1");
  // The first request proposes 0.0.0.0, not the peer's address.
  for (const auto& [protocol, packet] : run.peer.clientPackets) {
    if (protocol != protocol::kIpcp || packet[0] != uint8_t(Code::ConfigureRequest)) continue;
    // Bytes 0 to 3 are the header, 4 and 5 the type and length of the address option, and 6 to 9
    // the address.
    EXPECT_EQ(Frame(packet.begin() + 6, packet.begin() + 10), Frame({0, 0, 0, 0}));
    // Later requests may carry the address the peer assigned, so just the first is checked.
    break;
  }
}

TEST(PppoeLink, StoppingLeavesTheSessionWithAPadtOnlyWhenOneIsUp) {
  {
    LinkRun idle({});
    // Discovery has not been started, so there is no session to leave and no frame may go out.
    idle.session.Terminate();
    EXPECT_TRUE(idle.wire.all.empty());
  }

  LinkRun up({});
  up.UntilDone();
  up.session.Terminate();
  // Terminate merely puts the PADT on the wire; this delivers it to the peer, and without it
  // gotPadt would stay false.
  up.Exchange();
  EXPECT_TRUE(up.peer.gotPadt);
  EXPECT_EQ(up.session.State(), PppoeState::Idle);
}

// Discovery frames the client must drop; it then resends PADI and gives up.
TEST(PppoeDiscovery, OffersWithoutNameWrongServiceOrForeignHostUniqAreDropped) {
  struct Case {
    const char* what;
    bool withAcName;
    std::string service;
    // Added to the Host-Uniq taken from the client's PADI; 0 returns the value unchanged.
    uint32_t hostUniqDelta;
  };
  // Each row spoils one property of an otherwise acceptable offer, so the drop can be put down to
  // that property.
  const Case cases[] = {
      {"no AC-Name", false, "BIOS", 0}, {"other service", true, "ISP", 0}, {"foreign Host-Uniq", true, "BIOS", 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testfw::Machine machine;
    Wire wire;
    PppoeSession session(wire, kClientMac, {"vorn", "opensesame"}, Settings());
    session.StartDiscovery();
    Ticks now = 0;
    // An accepted offer would move the session on from PadiSent and end the loop early. The ten
    // seconds keep a session that does not give up from hanging the test.
    while (session.State() == PppoeState::PadiSent && now < Seconds(10)) {
      // A copy, because the calls below may append to the list and move its frames while the
      // parsed views are still in use.
      const Frame padi = wire.all.back();
      auto parsed = *ParsePppoeFrame(padi);
      auto tags = *ParseTags(parsed.payload);
      uint32_t uniq = 0;
      // The value is copied out bytewise, as it need not be aligned in the frame. It is written
      // back in the same byte order, so the order does not matter.
      for (const Tag& t : tags)
        if (t.type == tag::kHostUniq) std::memcpy(&uniq, t.value.data(), 4);
      uniq += c.hostUniqDelta;
      TagList offer;
      offer.Add(tag::kServiceName, Bytes(reinterpret_cast<const uint8_t*>(c.service.data()), c.service.size()));
      offer.Add(tag::kHostUniq, Bytes(reinterpret_cast<const uint8_t*>(&uniq), 4));
      if (c.withAcName) offer.Add(tag::kAcName, Bytes(reinterpret_cast<const uint8_t*>("ac"), 2));
      session.Receive(BuildPppoeFrame(ether::kDiscovery, PppoeCode::Pado, kClientMac, kServerMac, 0, offer.bytes), now);
      now += kPppoeTimerPeriod;
      session.Tick(now);
    }
    EXPECT_EQ(session.Failure(), LinkFailure::Discovery);
    // The first PADI plus its resends. A PADR answering one of the offers would raise the count.
    EXPECT_EQ(wire.all.size(), 1u + kMaxDiscoveryRetries);  // every frame sent was a PADI
    EXPECT_LE(now, Seconds(4));

    // A fresh attempt asks for the same service, not for any.
    session.StartDiscovery();
    // Reads the newest frame, the PADI that the restart has just sent. The service name must be
    // its first tag; an empty one would ask for any service.
    const auto again = *ParseTags(ParsePppoeFrame(wire.all.back())->payload);
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again[0].type, tag::kServiceName);
    EXPECT_EQ(std::string(again[0].value.begin(), again[0].value.end()), "BIOS");
  }
}

// Frames whose lengths lie, or that are not the concentrator's to us: each is dropped without an
// answer, and nothing is read past it.
TEST(PppoeLink, MalformedOrForeignFramesAreDroppedUnanswered) {
  // Wraps a PPP frame so that addresses and session id are right; what is wrong in the rows built
  // with it lies inside the PPP bytes.
  auto session = [](Frame ppp) {
    return BuildPppoeFrame(ether::kSession, PppoeCode::Session, kClientMac, kServerMac, 0x1234, ppp);
  };
  constexpr Mac kStranger = {0x52, 0x54, 0x00, 0xEE, 0xEE, 0xEE};
  // A well-formed LCP packet, Length 8 for the header and 4 data bytes, so in the rows that use it
  // just the address or the session id is wrong.
  const Frame echo = {0xC0, 0x21, 9, 1, 0, 8, 1, 2, 3, 4};  // answered when it is ours
  struct Case {
    const char* what;
    Frame frame;
  };
  Frame pppoeLongerThanFrame = session({0xC0, 0x21, 9, 1, 0, 8, 0, 0, 0, 0});
  // Offset 19 is the low byte of the PPPoE length: 14 bytes of Ethernet header, then 4 of the
  // PPPoE header, then the length at 18 and 19.
  pppoeLongerThanFrame[19] = 0xFF;  // payload length 255 over 10 bytes
  // The lengths fail in both directions. An echo claims 1500 bytes where 8 are present, or 2, less
  // than its own header. An option of length 0 would keep a parser on the same spot, and one of
  // 0x40 reaches 64 bytes into a packet with 4 bytes of options.
  const Case cases[] = {
      {"PPPoE length past the frame", pppoeLongerThanFrame},
      {"echo Length past the packet", session({0xC0, 0x21, 9, 1, 0x05, 0xDC, 1, 2, 3, 4})},
      {"echo Length below the header", session({0xC0, 0x21, 9, 1, 0, 2, 1, 2, 3, 4})},
      {"request option of length 0", session({0xC0, 0x21, 1, 1, 0, 8, 1, 0, 5, 6})},
      {"request option past the packet", session({0xC0, 0x21, 1, 1, 0, 8, 3, 0x40, 0xC0, 0x23})},
      {"unknown code with a long Length", session({0xC0, 0x21, 0x20, 1, 0x7F, 0xFF})},
      {"unknown protocol with a long Length", session({0x80, 0x57, 1, 1, 0x7F, 0xFF, 0, 0})},
      {"a lone protocol byte", session({0xC0})},
      {"runt Ethernet frame", Frame(kClientMac.begin(), kClientMac.end())},
      {"from another sender",
       BuildPppoeFrame(ether::kSession, PppoeCode::Session, kClientMac, kStranger, 0x1234, echo)},
      {"to another machine", BuildPppoeFrame(ether::kSession, PppoeCode::Session, kStranger, kServerMac, 0x1234, echo)},
      {"of another session",
       BuildPppoeFrame(ether::kSession, PppoeCode::Session, kClientMac, kServerMac, 0x4321, echo)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A peer silent in LCP leaves the client in the session with its own request unanswered, so
    // frames can be given to it by hand in the middle of the negotiation.
    LinkRun run({.silentInLcp = true});
    run.session.StartDiscovery();
    run.Exchange();
    ASSERT_EQ(run.session.State(), PppoeState::Session);
    // Counted after the client's own frames have gone out. The clock is not moved, so no resend
    // can be mistaken for an answer.
    const size_t before = run.wire.all.size();
    run.session.Receive(c.frame, run.now);
    EXPECT_EQ(run.wire.all.size(), before);
  }
}

TEST(PppoeLink, EveryReplyStaysWithinTheSessionsFrame) {
  LinkRun run({.silentInLcp = true});
  run.session.StartDiscovery();
  run.Exchange();
  // An unknown code in a full-size packet draws a Code-Reject that must still fit one frame.
  Frame ppp = {0xC0, 0x21, 0x20, 1};
  // The Length matches the packet, so nothing is dropped as padding. A Code-Reject puts its own
  // header before the rejected packet and therefore has to shorten a copy that already fills the
  // frame.
  PutNet16(ppp, uint16_t(kMaxControlPacket));
  ppp.resize(kMaxPppFrame, 0xAB);
  const size_t before = run.wire.all.size();
  run.session.Receive(BuildPppoeFrame(ether::kSession, PppoeCode::Session, kClientMac, kServerMac, 0x1234, ppp),
                      run.now);
  ASSERT_EQ(run.wire.all.size(), before + 1);
  const Frame& reply = run.wire.all.back();
  EXPECT_LE(reply.size(), kFrameHeaderSize + kMaxPppFrame);
  const auto parsed = *ParsePppoeFrame(reply);
  // The PPPoE length must agree with the bytes really sent, even when the copy was cut.
  EXPECT_EQ(parsed.payload.size() + kFrameHeaderSize, reply.size());
  // The first two payload bytes are the PPP protocol field, so the code comes third.
  EXPECT_EQ(parsed.payload[2], uint8_t(Code::CodeReject));
}

Frame SessionFrame(Frame ppp, uint16_t sessionId = 0x1234) {
  return BuildPppoeFrame(ether::kSession, PppoeCode::Session, kClientMac, kServerMac, sessionId, ppp);
}

// The PPP packet of a frame the client sent, after its protocol field.
Frame PppPacketOf(const Frame& sent, uint16_t& protocol) {
  const auto frame = ParsePppoeFrame(sent);
  const auto ppp = ParsePppFrame(frame->payload);
  protocol = ppp->protocol;
  return Frame(ppp->information.begin(), ppp->information.end());
}

TEST(PppoeLink, RejectsCarryTheRejectedPacketsIdentifierAndNoPadding) {
  struct Case {
    const char* what;
    Frame received;  // protocol field and packet, two padding bytes behind it
    Frame reply;     // LCP packet
  };
  // Lengths add up without the padding. The Protocol-Reject has 4 bytes of header, 2 of rejected
  // protocol and the 8-byte packet, 14 in all. The Code-Reject has 4 and the 6-byte packet, making
  // 10, and does not repeat the protocol.
  const Case cases[] = {
      {"unknown protocol",
       {0x80, 0x57, 1, 0x33, 0, 8, 0xA, 0xB, 0xC, 0xD, 0, 0},
       {8, 0x33, 0, 14, 0x80, 0x57, 1, 0x33, 0, 8, 0xA, 0xB, 0xC, 0xD}},
      {"unknown LCP code",
       {0xC0, 0x21, 0x20, 0x44, 0, 6, 0xE, 0xF, 0, 0},
       {7, 0x44, 0, 10, 0x20, 0x44, 0, 6, 0xE, 0xF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LinkRun run({});
    // An unknown protocol is rejected only on an open link, so the whole negotiation has to finish
    // first.
    run.UntilDone();
    ASSERT_EQ(run.session.Link()->Phase(), LinkPhase::Up);
    const size_t before = run.wire.all.size();
    run.session.Receive(SessionFrame(c.received), run.now);
    ASSERT_EQ(run.wire.all.size(), before + 1);
    uint16_t protocol = 0;
    EXPECT_EQ(PppPacketOf(run.wire.all.back(), protocol), c.reply);
    EXPECT_EQ(protocol, protocol::kLcp);
  }
}

// Protocols the link does not run are rejected once LCP is open, and only then; data that is no
// control packet (an IPv6 datagram, whose bytes 2-3 are no Length) goes back whole.
TEST(PppoeLink, ProtocolRejectAnswersUnknownProtocolsOnlyOnceTheLinkIsOpen) {
  // Bytes 2 and 3 behind the protocol field read as 0xBCDE, or 48350, far more than the frame
  // holds. Were that taken for a Length, the reject could not return the datagram whole.
  Frame ipv6 = {0x00, 0x57, 0x60, 0x0A, 0xBC, 0xDE, 0x00, 0x08, 0x3A, 0x40};
  ipv6.resize(1400, 0x11);
  {
    LinkRun run({.silentInLcp = true});
    run.session.StartDiscovery();
    run.Exchange();
    const size_t before = run.wire.all.size();
    run.session.Receive(SessionFrame(ipv6), run.now);
    EXPECT_EQ(run.wire.all.size(), before) << "nothing is answered before the link is open";
  }
  LinkRun run({});
  run.UntilDone();
  ASSERT_EQ(run.session.Link()->Phase(), LinkPhase::Up);
  const size_t before = run.wire.all.size();
  run.session.Receive(SessionFrame(ipv6), run.now);
  ASSERT_EQ(run.wire.all.size(), before + 1);
  uint16_t protocol = 0;
  Frame reject = PppPacketOf(run.wire.all.back(), protocol);
  EXPECT_EQ(protocol, protocol::kLcp);
  // The 1400 bytes already include the 2-byte protocol field, which the reject carries in front of
  // the datagram, so just the 4-byte header is added.
  ASSERT_EQ(reject.size(), 4u + 1400);
  EXPECT_EQ(reject[0], uint8_t(Code::ProtocolReject));
  EXPECT_EQ(reject[1], 0x0A) << "the identifier is the rejected packet's second byte";
  EXPECT_TRUE(std::equal(reject.begin() + 4, reject.end(), ipv6.begin()));
  EXPECT_EQ(run.session.Link()->Phase(), LinkPhase::Up);
}

// A PADT ends the session only when it comes from the concentrator, for our session, to us.
TEST(PppoeLink, OnlyThePeersPadtForTheSessionEndsIt) {
  constexpr Mac kStranger = {0x52, 0x54, 0x00, 0xEE, 0xEE, 0xEE};
  struct Case {
    const char* what;
    Mac destination, source;
    uint16_t sessionId;
    bool ends;
  };
  // The first four rows differ from the last in one field each, so each check is tested by itself.
  const Case cases[] = {
      {"another sender", kClientMac, kStranger, 0x1234, false},
      {"another session", kClientMac, kServerMac, 0x4321, false},
      {"session id 0", kClientMac, kServerMac, 0, false},
      {"broadcast", kBroadcastMac, kServerMac, 0x1234, false},
      {"the concentrator's", kClientMac, kServerMac, 0x1234, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LinkRun run({});
    run.UntilDone();
    ASSERT_EQ(run.session.Link()->Phase(), LinkPhase::Up);
    // The PADT arrives under the discovery EtherType although the session is running, so the
    // client has to keep handling both kinds of frame.
    run.session.Receive(BuildPppoeFrame(ether::kDiscovery, PppoeCode::Padt, c.destination, c.source, c.sessionId, {}),
                        run.now);
    EXPECT_EQ(run.session.State(), c.ends ? PppoeState::Terminated : PppoeState::Session);
    // When the session ends, its link must turn to Failed as well; a caller that watches the phase
    // alone would otherwise believe it is still up.
    EXPECT_EQ(run.session.Link()->Phase(), c.ends ? LinkPhase::Failed : LinkPhase::Up);
  }
}

struct PacketLog : PacketSink {
  std::vector<std::pair<uint16_t, Frame>> sent;
  void SendPpp(uint16_t protocol, Bytes packet) override {
    sent.emplace_back(protocol, Frame(packet.begin(), packet.end()));
  }
};

// The argument may be a temporary. It lasts until the end of the full call expression, so the
// result goes straight into Receive and is not kept.
ControlPacket PacketFrom(const Frame& bytes) { return *ParseControlPacket(bytes); }

// Takes the first frame by value, so the shared option constants of the callers stay as they are.
Frame Concat(Frame a, const Frame& b) {
  PutBytes(a, b);
  return a;
}

TEST(PppAuthentication, ChapAnswersFromTheChallengesOwnBytesOnly) {
  const std::string password = "opensesame";
  const Frame challenge16 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  // The Value-Size is passed apart from the value so that it can lie, while Length counts the
  // value really given: 4 + 1 + 16 = 21 for sixteen bytes. Trailing bytes are left out of Length.
  auto challenge = [](uint8_t id, uint8_t valueSize, Frame value, Frame trailing = {}) {
    Frame p = {1, id, 0, uint8_t(5 + value.size()), valueSize};
    PutBytes(p, value);
    PutBytes(p, trailing);  // past the packet's Length
    return p;
  };
  struct Case {
    const char* what;
    Frame packet;
    Frame hashed;  // the challenge value that must go into the answer; empty: no answer
  };
  // In the third row the Value-Size is 40 but Length leaves room for 16. The 40 bytes of 0xEE
  // behind it mean the buffer is long enough, so the client has to judge by Length and not by the
  // buffer.
  const Case cases[] = {
      {"16-byte value", challenge(7, 16, challenge16), challenge16},
      {"8-byte value", challenge(7, 8, {1, 2, 3, 4, 5, 6, 7, 8}), {1, 2, 3, 4, 5, 6, 7, 8}},
      {"Value-Size past the packet", challenge(7, 40, challenge16, Frame(40, 0xEE)), {}},
      {"no Value-Size", {1, 7, 0, 4}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testfw::Machine machine;
    PacketLog log;
    // Log and login are declared before the client that receives them, so they are still there
    // when it is destroyed.
    const Credentials login{"vorn", password};
    ChapClient chap(log, login);
    chap.Start(0);
    chap.Receive(PacketFrom(c.packet), 0);
    if (c.hashed.empty()) {
      EXPECT_TRUE(log.sent.empty());
      continue;
    }
    ASSERT_EQ(log.sent.size(), 1u);
    // Code 2 with the challenge's identifier. Length 25 is 4 of header, 1 of Value-Size, 16 of
    // digest and the 4 letters of the name.
    Frame expected = {2, 7, 0, 21 + 4, 16};
    PutBytes(expected, ChapResponseValue(7, password, c.hashed));
    PutBytes(expected, Bytes(reinterpret_cast<const uint8_t*>("vorn"), 4));
    EXPECT_EQ(log.sent[0], (std::pair<uint16_t, Frame>{protocol::kChap, expected}));
  }
}

TEST(PppAuthentication, PapSendsEachCredentialAfterItsLength) {
  struct Case {
    std::string password;
    Frame data;  // behind the header
  };
  // An empty password still gets its length byte, 0, so the data is 6 bytes long and the packet
  // 10.
  const Case cases[] = {
      {"opensesame", {4, 'v', 'o', 'r', 'n', 10, 'o', 'p', 'e', 'n', 's', 'e', 's', 'a', 'm', 'e'}},
      {"", {4, 'v', 'o', 'r', 'n', 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.password);
    testfw::Machine machine;
    PacketLog log;
    // The source counts up before it hands out a number, so with 0x20 as the last one the request
    // carries 0x21.
    IdentifierSource ids{.last = 0x20};
    const Credentials login{"vorn", c.password};
    PapClient pap(log, ids, login);
    pap.Start(0);
    // Start by itself sends the request; unlike CHAP, PAP does not wait for a packet from the
    // peer.
    ASSERT_EQ(log.sent.size(), 1u);
    EXPECT_EQ(log.sent[0].first, protocol::kPap);
    Frame expected = {1, 0x21, 0, uint8_t(4 + c.data.size())};
    PutBytes(expected, c.data);
    EXPECT_EQ(log.sent[0].second, expected);
  }
}

TEST(PppAuthentication, ChapKeepsAnsweringAfterSuccess) {
  testfw::Machine machine;
  PacketLog log;
  const Credentials login{"vorn", "opensesame"};
  ChapClient chap(log, login);
  chap.Start(0);
  // The shortest useful challenge: Length 6 is the header, a Value-Size of 1 and one byte.
  chap.Receive(PacketFrom({1, 7, 0, 6, 1, 0xAA}), 0);
  chap.Receive(PacketFrom({3, 7, 0, 4}), 0);
  EXPECT_EQ(chap.Outcome(), AuthOutcome::Success);
  // A peer may challenge again during the session. The new identifier 8 must get its own response,
  // though the outcome is already Success.
  chap.Receive(PacketFrom({1, 8, 0, 6, 1, 0xBB}), 0);
  chap.Receive(PacketFrom({4, 8, 0, 4}), 0);  // a later verdict does not undo the login
  ASSERT_EQ(log.sent.size(), 2u);
  EXPECT_EQ(log.sent[1].second[1], 8);
  EXPECT_EQ(chap.Outcome(), AuthOutcome::Success);
}

// The peer's IPCP packets and what the client sends back for each.
TEST(PppIpcp, AnswersNameTheOptionsItRefuses) {
  // Computes Length from the options, and serves both for the packet fed in and for the answer
  // expected.
  auto packet = [](Code code, uint8_t id, Frame options) {
    Frame p = {uint8_t(code), id, 0, uint8_t(4 + options.size())};
    PutBytes(p, options);
    return p;
  };
  const Frame peerAddress = {3, 6, 10, 0, 0, 1};
  // An all-zero address in option 129 asks the receiver to name a primary DNS server, which the
  // client does not do for its peer.
  const Frame zeroDns = {129, 6, 0, 0, 0, 0};
  const Frame compression = {2, 6, 0, 0x2D, 0x0F, 0x01};
  const Frame assigned = {3, 6, 10, 1, 2, 3};
  const Frame unknown = {0x90, 4, 1, 2};
  struct Case {
    const char* what;
    bool nakOfOurs;  // the packet answers our request (takes its identifier)
    Frame options;
    Code code;
    Frame replyOptions;
  };
  // A Reject returns the refused options alone, exactly as they came: the peer's address next to
  // the zero DNS or the compression option is not repeated. In the last row a Nak, too, draws a
  // Reject for the option the client does not know.
  const Case cases[] = {
      {"request with its own address", false, peerAddress, Code::ConfigureAck, peerAddress},
      {"request with a zero DNS", false, Concat(peerAddress, zeroDns), Code::ConfigureReject, zeroDns},
      {"request with compression", false, Concat(compression, peerAddress), Code::ConfigureReject, compression},
      {"nak with an unknown option", true, Concat(assigned, unknown), Code::ConfigureReject, unknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testfw::Machine machine;
    PacketLog log;
    IdentifierSource ids;
    // No account or authentication takes part here; IPCP is opened directly and sends into the
    // log.
    Ipcp ipcp(log, ids, {}, {});
    ipcp.Open(0);
    // Opening sends our request at once. Its identifier is needed because a Nak that names another
    // request would not count as its answer.
    const uint8_t ours = log.sent.at(0).second[1];
    const uint8_t id = c.nakOfOurs ? ours : 0x51;
    ipcp.Receive(PacketFrom(packet(c.nakOfOurs ? Code::ConfigureNak : Code::ConfigureRequest, id, c.options)), 0);
    // Our request and one answer, nothing else.
    ASSERT_EQ(log.sent.size(), 2u);
    // The answer repeats the identifier of the packet it answers: 0x51 for the peer's request, our
    // own number for the Nak.
    EXPECT_EQ(log.sent[1].second, packet(c.code, id, c.replyOptions));
  }
}

TEST(PppIpcp, ANakOfUnknownOptionsStillTeachesTheAddressForTheResend) {
  testfw::Machine machine;
  PacketLog log;
  IdentifierSource ids;
  Ipcp ipcp(log, ids, {}, {});
  ipcp.Open(0);
  const uint8_t ours = log.sent.at(0).second[1];
  ipcp.Receive(PacketFrom({3, ours, 0, 14, 3, 6, 10, 1, 2, 3, 0x90, 4, 1, 2}), 0);
  // One full interval after opening at 0, so the timer fires once. The Nak itself brought just the
  // Reject; the address learned from it goes out with this resend.
  ipcp.Tick(kRestartInterval);
  ASSERT_EQ(log.sent.size(), 3u);  // request, reject, resent request
  const Frame& resent = log.sent[2].second;
  EXPECT_EQ(resent[0], uint8_t(Code::ConfigureRequest));
  // The address option comes first in the request and now holds the assigned address.
  EXPECT_EQ(Frame(resent.begin() + 4, resent.begin() + 10), Frame({3, 6, 10, 1, 2, 3}));
}

}  // namespace
}  // namespace vorn::ppp
