// The negotiation automaton that LCP and IPCP share, LCP's answers to the peer's options, the
// restart timer, and the MD5 that CHAP answers with.
#include <gtest/gtest.h>

#include "netupdate/ppp/authentication.h"
#include "netupdate/ppp/lcp.h"
#include "netupdate/ppp/md5.h"
#include "tests/firmware/machine.h"

namespace vorn::ppp {
namespace {

// A constant magic lets the tests spell out whole packets: our request carries A1 B2 C3 D4, and
// the same bytes sent by the peer count as our own magic.
uint32_t FixedMagic() { return 0xA1B2C3D4; }

struct Sent {
  uint16_t protocol;
  Frame packet;
};

struct Sink : PacketSink {
  // Holds copies, so a packet can be examined after the automaton has finished with its buffer.
  std::vector<Sent> sent;
  void SendPpp(uint16_t protocol, Bytes packet) override {
    sent.push_back({protocol, Frame(packet.begin(), packet.end())});
    if (packet[0] == uint8_t(Code::ConfigureRequest)) lastRequestId = packet[1];
  }
  // Kept apart from the list because Reach clears the list, while Feed must still be able to
  // answer the last Configure-Request by its identifier.
  uint8_t lastRequestId = 0;
  // Zero means nothing has been sent since the last clear, which is what kNone stands for in the
  // state table.
  uint8_t LastCode() const { return sent.empty() ? 0 : sent.back().packet[0]; }
};

struct Fixture {
  testfw::Machine machine;
  Sink sink;
  IdentifierSource ids;
  Lcp lcp{sink, ids, FixedMagic};

  // Builds the packet and parses it again, so the automaton gets it in the form a received one
  // has. The raw bytes stay in a local until Receive returns, and time stands at 0.
  void Feed(Code code, uint8_t id, Frame data) {
    const Frame raw = BuildControlPacket(code, id, data);
    lcp.Receive(*ParseControlPacket(raw), 0);
  }
  uint8_t RequestId() const { return sink.lastRequestId; }
  // Brings the automaton into `state` from Req-Sent.
  void Reach(CpState state) {
    // Opened needs both halves: the peer's Ack of our request, giving Ack-Rcvd, and then our Ack
    // of the peer's request. With one half the automaton rests in Ack-Rcvd or Ack-Sent, and with
    // neither in Req-Sent. Other target states fail the assertion.
    lcp.Open(0);
    const Frame peerRequest = {1, 4, 0x05, 0xD4};
    if (state == CpState::AckRcvd || state == CpState::Opened) Feed(Code::ConfigureAck, RequestId(), {});
    if (state == CpState::AckSent || state == CpState::Opened) Feed(Code::ConfigureRequest, 0x40, peerRequest);
    ASSERT_EQ(lcp.State(), state);
    // Drops the packets of the setup, so that LastCode reports the answer to the packet under test
    // alone.
    sink.sent.clear();
  }
};

TEST(ControlProtocol, FollowsTheStateTableForEachCodeInEachState) {
  using S = CpState;
  const Frame goodRequest = {1, 4, 0x05, 0xD4};
  const Frame badRequest = {4, 4, 0xC0, 0x25};  // Quality-Protocol, which is refused
  struct Case {
    S from;
    Code code;
    Frame data;
    S to;
    uint8_t reply;             // 0: nothing sent
    bool ofNoRequest = false;  // an answer whose identifier is of no request of ours
  };
  constexpr uint8_t kNone = 0;
  // The last number is the code of the final packet sent: 1 Configure-Request, 2 Ack, 4 Reject, 5
  // Terminate-Request, 6 Terminate-Ack, 7 Code-Reject, 10 Echo-Reply.
  const Case cases[] = {
      {S::ReqSent, Code::ConfigureRequest, goodRequest, S::AckSent, 2},
      {S::ReqSent, Code::ConfigureRequest, badRequest, S::ReqSent, 4},
      {S::ReqSent, Code::ConfigureAck, {}, S::AckRcvd, kNone},
      {S::ReqSent, Code::ConfigureNak, {1, 4, 0x05, 0x00}, S::ReqSent, 1},
      {S::ReqSent, Code::TerminateRequest, {}, S::ReqSent, 6},
      {S::ReqSent, Code::CodeReject, {0x20, 1, 0, 4}, S::Stopped, kNone},
      {S::ReqSent, Code::EchoReply, {0, 0, 0, 0}, S::ReqSent, 7},
      {S::AckRcvd, Code::ConfigureRequest, goodRequest, S::Opened, 2},
      {S::AckRcvd, Code::ConfigureRequest, badRequest, S::AckRcvd, 4},
      {S::AckRcvd, Code::TerminateRequest, {}, S::ReqSent, 6},
      {S::AckRcvd, Code::TerminateAck, {}, S::ReqSent, kNone},
      {S::AckSent, Code::ConfigureAck, {}, S::Opened, kNone},
      {S::AckSent, Code::ConfigureRequest, badRequest, S::ReqSent, 4},
      {S::AckSent, Code::ConfigureReject, {1, 4, 0x05, 0xD4}, S::AckSent, 1},
      {S::Opened, Code::ConfigureRequest, {1, 4, 0x05, 0xDC}, S::AckSent, 2},
      {S::Opened, Code::ConfigureRequest, goodRequest, S::Opened, 2},  // a repeat of the one acked
      {S::Opened, Code::ConfigureAck, {}, S::Opened, kNone},           // a repeat, discarded
      {S::Opened, Code::ConfigureNak, {1, 4, 0x05, 0x00}, S::Opened, kNone},
      // An answer to nothing we sent means the peer renegotiates: a new request, Req-Sent.
      {S::Opened, Code::ConfigureAck, {}, S::ReqSent, 1, true},
      {S::Opened, Code::ConfigureNak, {1, 4, 0x05, 0x00}, S::ReqSent, 1, true},
      {S::Opened, Code::ConfigureReject, {1, 4, 0x05, 0xD4}, S::ReqSent, 1, true},
      {S::Opened, Code::TerminateRequest, {}, S::Stopping, 6},
      {S::Opened, Code::TerminateAck, {}, S::ReqSent, 1},
      {S::Opened, Code::CodeReject, {0x20, 1, 0, 4}, S::Stopping, 5},
      {S::Opened, Code::EchoRequest, {0, 0, 0, 0, 'h', 'i'}, S::Opened, 10},
      {S::Opened, Code::EchoReply, {0, 0, 0, 0}, S::Opened, kNone},
      {S::Opened, Code::DiscardRequest, {0, 0, 0, 0}, S::Opened, kNone},
      {S::Opened, Code(0x20), {}, S::Opened, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "state " << int(c.from) << " code " << int(c.code));
    Fixture f;
    f.Reach(c.from);
    const bool answer = c.code == Code::ConfigureAck || c.code == Code::ConfigureNak || c.code == Code::ConfigureReject;
    // An answer must name our latest request to count. Other packets take 0x40, the identifier
    // Reach used for the peer's request, so goodRequest in Opened is an exact repeat and is acked
    // again without a change of state. MRU 1500 under the same identifier differs in its options
    // and leads to Ack-Sent.
    const uint8_t id = !answer ? 0x40 : c.ofNoRequest ? uint8_t(f.RequestId() + 0x10) : f.RequestId();
    f.Feed(c.code, id, c.data);
    EXPECT_EQ(f.lcp.State(), c.to);
    EXPECT_EQ(f.sink.LastCode(), c.reply);
  }
}

TEST(ControlProtocol, ResendsEveryThreeSecondsAndGivesUpAfterTenTries) {
  Fixture f;
  f.lcp.Open(0);
  // Ticks are 100 ns, so this steps by half a second over a minute. Requests go out at 0, 3 and so
  // on up to 27 s, and the automaton gives up at 30 s; the second half of the minute shows that
  // nothing more is sent.
  for (Ticks now = 0; now <= 60 * 10'000'000ull; now += 5'000'000) f.lcp.Tick(now);
  EXPECT_EQ(f.sink.sent.size(), kMaxConfigureTries);
  EXPECT_EQ(f.lcp.State(), CpState::Stopped);
  EXPECT_TRUE(f.lcp.Failed());
}

TEST(Lcp, AnswersThePeersOptionsNakBeforeReject) {
  struct Case {
    const char* what;
    Frame options;
    uint8_t reply;
    Frame replyOptions;  // empty: the request echoed
    AuthChoice auth;
  };
  // One reply carries one kind of answer. With Quality-Protocol and an unknown authentication
  // protocol together, the Nak proposing PAP (0xC023) goes out first and the refused option is not
  // mentioned; alone, it draws a Reject.
  const Case cases[] = {
      {"MRU, PAP, magic", {1, 4, 0x05, 0xD4, 3, 4, 0xC0, 0x23, 5, 6, 1, 2, 3, 4}, 2, {}, AuthChoice::Pap},
      {"CHAP MD5", {3, 5, 0xC2, 0x23, 5}, 2, {}, AuthChoice::Chap},
      {"CHAP of another algorithm", {3, 5, 0xC2, 0x23, 0x80}, 3, {3, 5, 0xC2, 0x23, 5}, AuthChoice::None},
      {"quality and unknown auth", {4, 4, 0xC0, 0x25, 3, 4, 0xC0, 0x27}, 3, {3, 4, 0xC0, 0x23}, AuthChoice::None},
      {"quality alone", {4, 4, 0xC0, 0x25}, 4, {4, 4, 0xC0, 0x25}, AuthChoice::None},
      {"our own magic", {5, 6, 0xA1, 0xB2, 0xC3, 0xD4}, 3, {5, 6, 0xA1, 0xB2, 0xC3, 0xD4}, AuthChoice::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    f.Reach(CpState::ReqSent);
    f.Feed(Code::ConfigureRequest, 0x33, c.options);
    ASSERT_EQ(f.sink.sent.size(), 1u);
    const Frame& reply = f.sink.sent[0].packet;
    EXPECT_EQ(reply[0], c.reply);
    EXPECT_EQ(reply[1], 0x33);
    // Skips the four header bytes: code, identifier and the two of Length.
    EXPECT_EQ(Frame(reply.begin() + 4, reply.end()), c.replyOptions.empty() ? c.options : c.replyOptions);
    // The choice is taken over from an acknowledged request; after a Nak or Reject it stays None.
    EXPECT_EQ(f.lcp.Auth(), c.auth);
  }
}

TEST(Lcp, RequestsMruAndMagicAndDropsWhatThePeerRefuses) {
  Fixture f;
  f.lcp.Open(0);
  // A copy, because later sends grow the list and may move its elements.
  const Frame first = f.sink.sent.back().packet;
  // Length 14 is the 4-byte header, 4 bytes of MRU 1492 (0x05D4) and 6 of magic. Without the magic
  // it falls to 8.
  EXPECT_EQ(first, Frame({1, first[1], 0, 14, 1, 4, 0x05, 0xD4, 5, 6, 0xA1, 0xB2, 0xC3, 0xD4}));
  f.Feed(Code::ConfigureReject, f.RequestId(), {5, 6, 0xA1, 0xB2, 0xC3, 0xD4});
  const Frame second = f.sink.sent.back().packet;
  EXPECT_EQ(second, Frame({1, second[1], 0, 8, 1, 4, 0x05, 0xD4}));
  EXPECT_NE(second[1], first[1]);
  // A smaller MRU the peer suggests is adopted; a larger one than the session carries is not.
  f.Feed(Code::ConfigureNak, f.RequestId(), {1, 4, 0x05, 0xDC});
  // 0x05DC is 1500, above our 1492, so the new request repeats 1492.
  EXPECT_EQ(Frame(f.sink.sent.back().packet.begin() + 4, f.sink.sent.back().packet.end()), Frame({1, 4, 0x05, 0xD4}));
  // RequestId is read anew for each answer, since the previous one caused a request with another
  // identifier. 0x0578 is 1400 and is taken over.
  f.Feed(Code::ConfigureNak, f.RequestId(), {1, 4, 0x05, 0x78});
  EXPECT_EQ(Frame(f.sink.sent.back().packet.begin() + 4, f.sink.sent.back().packet.end()), Frame({1, 4, 0x05, 0x78}));
}

TEST(Md5, MatchesTheKnownDigests) {
  struct Case {
    std::string input;
    const char* hex;
  };
  // The 80-digit input is longer than one 64-byte MD5 block, so it also covers carrying state from
  // one block to the next.
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Case& c : cases) {
    const auto digest = Md5Of(Bytes(reinterpret_cast<const uint8_t*>(c.input.data()), c.input.size()));
    std::string hex;
    for (uint8_t b : digest) {
      static constexpr char kDigits[] = "0123456789abcdef";
      // High half first: 0xD4 becomes "d4".
      hex += kDigits[b >> 4];
      hex += kDigits[b & 15];
    }
    EXPECT_EQ(hex, c.hex) << c.input;
  }
}

TEST(Chap, TheResponseValueIsMd5OfIdentifierSecretAndChallenge) {
  uint8_t challenge[16];
  for (int i = 0; i < 16; ++i) challenge[i] = uint8_t(0x10 + i);
  EXPECT_EQ(ChapResponseValue(7, "opensesame", challenge),
            Frame({0x3e, 0x18, 0xda, 0x3b, 0xfb, 0x67, 0xc9, 0x25, 0x33, 0x7a, 0x47, 0x7c, 0x7f, 0xaa, 0x3a, 0x54}));
  const uint8_t shortChallenge[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  // Identifier and secret are as before and just the challenge is shorter, so its real length must
  // go into the hash, not a fixed 16.
  EXPECT_EQ(ChapResponseValue(7, "opensesame", shortChallenge),
            Frame({0x1c, 0xe3, 0xf1, 0x40, 0x6f, 0xfd, 0x08, 0xe4, 0x1c, 0x6e, 0x6c, 0x12, 0xb6, 0xdf, 0xe1, 0x6c}));
}

TEST(Credentials, HoldFortyCharactersAndRefuseMore) {
  // Parentheses matter here: with braces the string would hold two characters, the count and the
  // 'x'.
  const std::string forty(kMaxCredential, 'x');
  EXPECT_TRUE(MakeCredentials(forty, forty).ok());
  // Name and password are measured separately; one character too many in either refuses the pair.
  EXPECT_FALSE(MakeCredentials(forty + "x", "").ok());
  EXPECT_FALSE(MakeCredentials("", forty + "x").ok());
}

}  // namespace
}  // namespace vorn::ppp
