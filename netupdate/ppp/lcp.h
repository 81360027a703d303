// The Link Control Protocol of the session: asks for an MRU of 1492 and a magic number, learns
// which authentication the peer wants, answers echoes, and adapts its request to a Nak or Reject.
#pragma once

#include "netupdate/ppp/control_protocol.h"

namespace vorn::ppp {

enum class AuthChoice : uint8_t { None = 0, Chap = 1, Pap = 2 };

class Lcp final : public ControlProtocol {
 public:
  // `freshMagic` draws a new magic number (the clock in the firmware, a counter in tests).
  Lcp(PacketSink& sink, IdentifierSource& ids, uint32_t (*freshMagic)());

  AuthChoice Auth() const { return auth_; }
  uint16_t PeerMru() const { return peerMru_; }
  uint32_t Magic() const { return magic_; }

 protected:
  Frame RequestOptions() override;
  Answer CheckRequest(const Options& peer) override;
  Frame TakeNak(const Options& suggested) override;
  bool TakeReject(const Options& refused) override;
  bool ReceiveExtra(const ControlPacket& packet) override;

 private:
  void CheckAuthentication(const Option& option, Frame& nak);

  uint32_t (*freshMagic_)();
  uint32_t magic_;
  uint16_t mru_ = kMaxPppFrame;
  bool askMru_ = true;
  bool askMagic_ = true;
  uint16_t peerMru_ = kMaxPppFrame;
  AuthChoice auth_ = AuthChoice::None;
};

}  // namespace vorn::ppp
