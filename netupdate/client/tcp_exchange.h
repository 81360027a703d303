// One TCP4 child of the firmware's stack, connected to port 80 of the update server: the HTTP
// client sends requests and receives responses over it. Every wait has a limit; a wait that runs
// out cancels its token, and closing cancels what is left before the child goes.
#pragma once

#include <array>
#include <functional>

#include "platform/base/bytes.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/network.h"

namespace vorn::net {

inline constexpr uint16_t kHttpPort = 80;
// One receive takes at most this much.
inline constexpr size_t kTcpSegmentSize = 4096;
// The stack gives up connecting after its own 15 s; this limit only guards against a stack that
// never completes the token.
inline constexpr uint64_t kTcpConnectWait100ns = 200'000'000;  // 20 s
// A server that neither sends nor closes for this long is given up.
inline constexpr uint64_t kTcpIdleWait100ns = 150'000'000;  // 15 s
inline constexpr uint64_t kTcpCloseWait100ns = 50'000'000;  // 5 s

struct TcpEndpoints {
  efi::Ipv4Address station{};
  efi::Ipv4Address subnetMask{};
  efi::Ipv4Address server{};
  uint16_t serverPort = kHttpPort;
};

class TcpExchange {
 public:
  TcpExchange(efi::Handle image, const TcpEndpoints& endpoints) : image_(image), endpoints_(endpoints) {}
  ~TcpExchange() { Close(); }
  TcpExchange(const TcpExchange&) = delete;
  TcpExchange& operator=(const TcpExchange&) = delete;

  // Makes the child on the device's TCP4 service binding and configures it; `routes` may be null.
  Result<void> Open(efi::Handle device, const efi::Ip4IpConfigData* routes);
  Result<void> Connect();
  // Sends the bytes and waits until the stack took them all.
  Result<void> Send(Bytes data);
  // Hands each received segment to `sink` until it returns false (done) or fails; EFI_CONNECTION_FIN
  // when the server closed first, EFI_TIMEOUT when it went silent.
  using Sink = std::function<Result<bool>(Bytes segment)>;
  Result<void> ReceiveUntil(const Sink& sink);
  // A graceful close when connected, then the child goes; safe to call more than once.
  void Close();

  bool Connected() const { return connected_; }
  // Asks the stack whether the connection can still carry a request: false once the server closed
  // it (or reset it) while it lay idle. A stack that cannot tell is taken at its word.
  bool StillEstablished();
  void SetServer(const efi::Ipv4Address& server) { endpoints_.server = server; }

 private:
  Result<void> CreateEvents();
  Result<void> Configure();
  Result<void> AddRoutes(const efi::Ip4IpConfigData& config);
  Result<void> Wait(volatile bool& flag, uint64_t limit100ns);
  void CancelArmed();

  efi::Handle image_;
  TcpEndpoints endpoints_;
  efi::Handle child_ = nullptr;
  efi::ServiceBindingProtocol* binding_ = nullptr;
  efi::Tcp4Protocol* tcp_ = nullptr;
  bool connected_ = false;
  volatile bool connectDone_ = false;
  volatile bool txDone_ = false;
  volatile bool rxDone_ = false;
  volatile bool closeDone_ = false;
  bool rxArmed_ = false;
  bool txArmed_ = false;
  fw::EventHandle connectEvent_;
  fw::EventHandle txEvent_;
  fw::EventHandle rxEvent_;
  fw::EventHandle closeEvent_;
  efi::Tcp4ConnectionToken connectToken_{};
  efi::Tcp4IoToken txToken_{};
  efi::Tcp4IoToken rxToken_{};
  efi::Tcp4CloseToken closeToken_{};
  efi::Tcp4TransmitData txData_{};
  efi::Tcp4ReceiveData rxData_{};
  efi::Tcp4Option options_{};
  std::array<uint8_t, kTcpSegmentSize> segment_{};
};

}  // namespace vorn::net
