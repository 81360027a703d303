// The PPPoE client on the firmware's network, behind VornPppoeProtocol: one Managed Network child
// carries the frames (discovery frames only until a session is granted), a 0.5 s timer drives
// every resend, and the receive notification feeds the session. An IPv4 child is held on the same
// device for the session's lifetime. Each wait ends when the session is up or has failed, which
// the resends bound.
#pragma once

#include <memory>

#include "netupdate/ppp/pppoe_config.h"
#include "netupdate/ppp/pppoe_session.h"
#include "platform/services/firmware.h"

namespace vorn::ppp {

class PppoeService final : private FrameSink {
 public:
  static Result<std::unique_ptr<PppoeService>> Create(efi::Handle image, efi::Handle controller, PppoeConfig& config);
  ~PppoeService() override;

  // Discovery: PADI to PADS.
  Result<void> Discover();
  // Session: LCP, authentication and IPCP; then publishes VornPppoeData.
  Result<void> RunSession(efi::Ipv4Address& local, efi::Ipv4Address& dns);
  // PPPOE_Stop: leaves the session and stops listening; the device is back in discovery mode.
  Result<void> Stop();

 private:
  PppoeService(efi::Handle image, PppoeConfig& config) : image_(image), config_(config) {}
  Result<void> OpenChild(efi::Handle controller);
  Result<void> OpenIp4Child(efi::Handle controller);
  Result<void> Configure(uint16_t etherType);
  void EnterSessionMode();
  void Shutdown();
  Result<void> ArmReceive();
  Result<void> StartTimer();
  // PPPOE_Send_Frame.
  void SendFrame(Bytes frame) override;
  template <typename Done>
  void WaitUntil(Done done);
  // Init_MnpConfig: installs or refreshes VornPppoeData.
  Result<void> Publish();
  void MarkDown();

  static void EFIAPI OnTick(efi::Event, void* context);
  static void EFIAPI OnReceive(efi::Event, void* context);
  static void EFIAPI OnTransmitted(efi::Event, void* context);

  efi::Handle image_;
  PppoeConfig& config_;
  efi::ServiceBindingProtocol* binding_ = nullptr;
  efi::Handle child_ = nullptr;
  efi::ManagedNetworkProtocol* mnp_ = nullptr;
  efi::ServiceBindingProtocol* ip4Binding_ = nullptr;
  efi::Handle ip4Child_ = nullptr;
  bool ip4Open_ = false;
  uint32_t mediaHeaderSize_ = kEthernetHeaderSize;
  std::unique_ptr<PppoeSession> session_;
  fw::EventHandle timer_;
  fw::EventHandle receiveEvent_;
  efi::ManagedNetworkCompletionToken receiveToken_{};
  bool receiving_ = false;
  Ticks now_ = 0;
};

}  // namespace vorn::ppp
