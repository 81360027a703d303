// The option negotiation automaton that LCP and IPCP share: the states and transitions of the
// PPP state machine for the side that opens the link, with a restart timer that resends the
// Configure-Request every 3 s and gives up after 10 tries. The protocols supply their options.
#pragma once

#include <cstdint>
#include <string_view>

#include "netupdate/ppp/ppp_packet.h"

namespace vorn::ppp {

// Time in the firmware's 100 ns units, advanced by whoever drives the link.
using Ticks = uint64_t;
inline constexpr Ticks kRestartInterval = 30'000'000;  // 3 s
inline constexpr unsigned kMaxConfigureTries = 10;

// RFC 1661 state numbers.
enum class CpState : uint8_t {
  Initial = 0,
  Starting = 1,
  Closed = 2,
  Stopped = 3,
  Closing = 4,
  Stopping = 5,
  ReqSent = 6,
  AckRcvd = 7,
  AckSent = 8,
  Opened = 9,
};

// Where control packets go: framed into the session by the PPPoE layer.
class PacketSink {
 public:
  virtual ~PacketSink() = default;
  virtual void SendPpp(uint16_t protocol, Bytes packet) = 0;
};

// PacketIdentifier: the counter that every request of the link draws from.
struct IdentifierSource {
  uint8_t last = 0;
  uint8_t Next() { return ++last; }
};

// A resend timer for one outstanding request: due every kRestartInterval, kMaxConfigureTries sends in all.
class RetryTimer {
 public:
  void Start(Ticks now) {
    sends_ = 1;
    due_ = now + kRestartInterval;
    running_ = true;
  }
  void Stop() { running_ = false; }
  bool Running() const { return running_; }
  bool Due(Ticks now) const { return running_ && now >= due_; }
  // After a due tick: true when one more send is allowed (and counts it), false when spent.
  bool Resend(Ticks now) {
    if (sends_ >= kMaxConfigureTries) {
      running_ = false;
      return false;
    }
    ++sends_;
    due_ = now + kRestartInterval;
    return true;
  }

 private:
  unsigned sends_ = 0;
  Ticks due_ = 0;
  bool running_ = false;
};

class ControlProtocol {
 public:
  ControlProtocol(uint16_t protocol, std::string_view name, PacketSink& sink, IdentifierSource& ids);
  virtual ~ControlProtocol() = default;

  // Sends the first Configure-Request (Req-Sent).
  void Open(Ticks now);
  void Receive(const ControlPacket& packet, Ticks now);
  void Tick(Ticks now);

  // LCPCurrentState or IPCPCurrentState.
  CpState State() const { return state_; }
  // The peer or the timer ended the negotiation, or the link went down after opening.
  bool Failed() const { return state_ == CpState::Starting || state_ == CpState::Closed || state_ == CpState::Stopped; }
  bool IsOpen() const { return state_ == CpState::Opened; }
  unsigned DiscardCount() const { return discards_; }
  // Lets a caller enter a state the link sequence imposes.
  void ForceState(CpState state) { state_ = state; }

 protected:
  enum class Verdict { Ack, Nak, Reject };
  struct Answer {
    Verdict verdict = Verdict::Ack;
    Frame options;  // for a Nak or a Reject
  };

  // The options of the next Configure-Request.
  virtual Frame RequestOptions() = 0;
  virtual Answer CheckRequest(const Options& peer) = 0;
  // Returns the suggested options the protocol does not know, to be sent back in a Configure-Reject.
  virtual Frame TakeNak(const Options& suggested) = 0;
  // False when the peer refused something the protocol cannot do without.
  virtual bool TakeReject(const Options& refused) = 0;
  // Codes beyond the shared ones (LCP's echo and discard); true when handled.
  virtual bool ReceiveExtra(const ControlPacket&) { return false; }
  virtual void OnOpened() {}

  void Send(Code code, uint8_t identifier, Bytes data);
  void CountDiscard() { ++discards_; }
  void SendCodeReject(const ControlPacket& packet);
  uint16_t Protocol() const { return protocol_; }

 private:
  void ReceiveRequest(const ControlPacket& packet, Ticks now);
  void ReceiveAck(const ControlPacket& packet, Ticks now);
  void ReceiveNakOrReject(const ControlPacket& packet, Ticks now);
  void ReceiveTerminateRequest(const ControlPacket& packet);
  void ReceiveTerminateAck(Ticks now);
  void ReceiveCodeReject(Ticks now);
  // Answers the peer's request; true when it was acknowledged.
  bool AnswerRequest(const ControlPacket& packet, const Options& options);
  bool IsRepeatOfAcked(const ControlPacket& packet) const;
  void SendConfigureRequest(Ticks now);
  void SendTerminateRequest(Ticks now);
  void EnterOpened();
  void Enter(CpState state);
  bool Negotiating() const;
  void RestartFromOpened(const ControlPacket& packet, Ticks now);

  uint16_t protocol_;
  std::string_view name_;
  PacketSink& sink_;
  IdentifierSource& ids_;
  CpState state_ = CpState::Initial;
  uint8_t requestId_ = 0;
  RetryTimer restart_;
  unsigned discards_ = 0;
  struct {
    uint8_t identifier = 0;
    Frame data;
  } lastAcked_;
};

}  // namespace vorn::ppp
