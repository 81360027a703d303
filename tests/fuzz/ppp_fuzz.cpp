// A PPP session as the access concentrator drives it: the input is a sequence of PPP frames
// (tests/fuzz/fuzz_records.h), each tag saying how far the clock moves before the frame arrives,
// so that LCP, PAP or CHAP and IPCP pass through their states, resend and give up. Each frame
// lives in a block of its own size that is freed once it has been read, and everything the link
// sends is read in full, so the sanitizer catches a reply that holds bytes from beyond a frame
// or from one that is gone.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "netupdate/ppp/ppp_link.h"
#include "tests/fuzz/fuzz_firmware.h"
#include "tests/fuzz/fuzz_records.h"

namespace {

using namespace vorn::ppp;

// The tag that stands for the peer ending the session instead of a frame.
constexpr uint8_t kHangUp = 0xFF;
// A tag counts the clock's steps before its frame; sixteen of them make one resend interval.
constexpr Ticks kStep = kRestartInterval / 16;

struct ReadingSink : PacketSink {
  void SendPpp(uint16_t protocol, vorn::Bytes packet) override {
    sent.assign(packet.begin(), packet.end());
    lastProtocol = protocol;
  }
  std::vector<uint8_t> sent;
  uint16_t lastProtocol = 0;
};

uint32_t FixedMagic() { return 0x5A17C0DE; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto records = vorn::fuzz::SplitRecords(vorn::Bytes(data, size));
  vorn::fuzz::InFirmware([&](vorn::testfw::Machine&) {
    ReadingSink sink;
    LinkSettings settings;
    settings.freshMagic = FixedMagic;
    settings.fallbackDns = {{9, 9, 9, 9}};
    auto credentials = MakeCredentials("user@isp", "secret");
    if (!credentials) std::abort();
    PppLink link(sink, *credentials, settings);
    Ticks now = 0;
    link.Start(now);
    for (const auto& record : records) {
      if (record.tag == kHangUp) {
        link.HangUp();
        continue;
      }
      now += record.tag * kStep;
      link.Tick(now);
      // A frame in a block of exactly its size, gone once the link has read it.
      auto frame = std::make_unique<uint8_t[]>(record.bytes.size() + (record.bytes.empty() ? 1 : 0));
      std::copy(record.bytes.begin(), record.bytes.end(), frame.get());
      link.Receive(vorn::Bytes(frame.get(), record.bytes.size()), now);
      frame.reset();
      link.Tick(now);
    }
    // Left alone, the link resends and then gives up, whatever state the frames left it in.
    for (int interval = 0; interval < 64 && link.Phase() != LinkPhase::Failed; ++interval) {
      now += kRestartInterval;
      link.Tick(now);
    }
    if (link.Phase() != LinkPhase::Up && link.Phase() != LinkPhase::Failed && link.Phase() != LinkPhase::Dead)
      std::abort();
  });
  return 0;
}
