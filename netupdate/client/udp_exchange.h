// One UDP4 child of the firmware's stack, bound to one server and port: the DNS client sends its
// query and waits for the answer through it. Every token it arms is cancelled and every received
// packet recycled before the next use and when it closes.
#pragma once

#include <array>

#include "platform/base/bytes.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/network.h"

namespace vorn::net {

// How long a datagram exchange waits for its answer.
inline constexpr uint64_t kUdpWait100ns = 100'000'000;  // 10 s
// The largest answer kept; longer ones are cut to it (plain DNS answers fit 512 bytes).
inline constexpr size_t kUdpAnswerLimit = 512;

struct UdpEndpoints {
  efi::Ipv4Address station{};
  efi::Ipv4Address subnetMask{};
  efi::Ipv4Address server{};
  uint16_t serverPort = 0;
};

class UdpExchange {
 public:
  UdpExchange(efi::Handle image, const UdpEndpoints& endpoints) : image_(image), endpoints_(endpoints) {}
  ~UdpExchange() { Close(); }
  UdpExchange(const UdpExchange&) = delete;
  UdpExchange& operator=(const UdpExchange&) = delete;

  // Makes the child on the device's UDP4 service binding, its events, and configures it.
  Result<void> Open(efi::Handle device);
  // The routes of the interface configuration whose gateway is set.
  Result<void> AddRoutes(const efi::Ip4IpConfigData& config);
  // Sends one datagram and waits until the stack took it.
  Result<void> Send(Bytes datagram);
  // Waits for one datagram; EFI_TIMEOUT when none came in time.
  Result<Bytes> Receive();
  // Cancels what is armed, destroys the child; the exchange can be opened again.
  void Close();

  void SetServer(const efi::Ipv4Address& server) { endpoints_.server = server; }

 private:
  Result<void> CreateEvents();
  Result<void> Configure();
  void ReleaseReceived();
  Result<void> WaitFor(volatile bool& flag, efi::Udp4CompletionToken& token);

  efi::Handle image_;
  UdpEndpoints endpoints_;
  efi::Handle device_ = nullptr;
  efi::Handle child_ = nullptr;
  efi::ServiceBindingProtocol* binding_ = nullptr;
  efi::Udp4Protocol* udp_ = nullptr;
  volatile bool txDone_ = false;
  volatile bool rxDone_ = false;
  bool txArmed_ = false;
  bool rxArmed_ = false;
  fw::EventHandle txEvent_;
  fw::EventHandle rxEvent_;
  efi::Udp4CompletionToken txToken_{};
  efi::Udp4CompletionToken rxToken_{};
  efi::Udp4SessionData session_{};
  efi::Udp4TransmitData txData_{};
  std::array<uint8_t, kUdpAnswerLimit> answer_{};
};

}  // namespace vorn::net
