// The PPPoE client's protocol, apart from the network device: discovery of an access
// concentrator offering the service "BIOS", the session it grants, the PPP link inside it and the
// hang-up. Frames in and out and a clock come from the caller, so the whole exchange runs on the
// host against scripted peers as it runs over the firmware's network.
#pragma once

#include <memory>
#include <string>

#include "netupdate/ppp/ppp_link.h"
#include "netupdate/ppp/pppoe_frame.h"

namespace vorn::ppp {

class FrameSink {
 public:
  virtual ~FrameSink() = default;
  virtual void SendFrame(Bytes ethernetFrame) = 0;
};

enum class PppoeState : uint16_t { Idle = 0, PadiSent = 1, PadrSent = 2, Session = 3, Terminated = 4 };

// The caller's timer period, and the resends of PADI and PADR before discovery gives up.
inline constexpr Ticks kPppoeTimerPeriod = 5'000'000;  // 0.5 s
inline constexpr unsigned kMaxDiscoveryRetries = 5;
inline constexpr std::string_view kServiceName = "BIOS";

class PppoeSession final : private PacketSink {
 public:
  PppoeSession(FrameSink& out, const Mac& ownMac, Credentials credentials, const LinkSettings& link);

  // The PADI that Discovery sends first.
  void StartDiscovery();
  // Receive_PPPOE_Frame: one received frame, discovery or session.
  void Receive(Bytes ethernetFrame, Ticks now);
  // Every kPppoeTimerPeriod.
  void Tick(Ticks now);
  // PPPOETerminate: leaves the session (a PADT when one is up) and forgets the concentrator.
  void Terminate();

  PppoeState State() const { return state_; }
  LinkFailure Failure() const;
  // The link, once the session exists.
  const PppLink* Link() const { return link_.get(); }
  const Mac& OwnMac() const { return ownMac_; }
  const Mac& ServerMac() const { return serverMac_; }
  uint16_t SessionId() const { return sessionId_; }

 private:
  void SendPpp(uint16_t protocol, Bytes packet) override;
  void SendPadi();
  void SendPadr();
  void SendPadt();
  void ReceiveDiscovery(const PppoeFrame& frame, Ticks now);
  void ReceivePado(const PppoeFrame& frame, const std::vector<Tag>& tags);
  void ReceivePads(const PppoeFrame& frame, const std::vector<Tag>& tags, Ticks now);
  void ReceivePadt(const PppoeFrame& frame);
  void ReceiveSession(const PppoeFrame& frame, Ticks now);
  void RetryDiscovery(const char* step, void (PppoeSession::*send)());
  void FailDiscovery();
  Bytes HostUniqBytes() const { return Bytes(reinterpret_cast<const uint8_t*>(&hostUniq_), sizeof hostUniq_); }

  FrameSink& out_;
  Mac ownMac_;
  Mac serverMac_{};
  Credentials credentials_;
  LinkSettings linkSettings_;
  std::string serviceName_{kServiceName};
  std::optional<Frame> acName_;
  std::optional<Frame> acCookie_;
  std::optional<Frame> relaySessionId_;  // of the accepted PADO
  uint32_t hostUniq_ = 0;                // PPPOEHostUniq
  unsigned retries_ = 0;
  uint16_t sessionId_ = 0;
  PppoeState state_ = PppoeState::Idle;
  bool discoveryFailed_ = false;
  unsigned sessionFrames_ = 0;
  std::unique_ptr<PppLink> link_;
};

}  // namespace vorn::ppp
