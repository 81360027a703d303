#include "netupdate/ppp/ipcp.h"

#include <cstring>

#include "netupdate/client/client_trace.h"

namespace vorn::ppp {
namespace {

namespace option {
constexpr uint8_t kIpAddress = 3;
constexpr uint8_t kPrimaryDns = 129;
constexpr uint8_t kSecondaryDns = 131;
}  // namespace option

constexpr size_t kAddressSize = 4;

bool IsZero(const efi::Ipv4Address& a) { return (a.addr[0] | a.addr[1] | a.addr[2] | a.addr[3]) == 0; }

// A 4-byte address option, or nothing.
bool ReadAddress(const Option& option, efi::Ipv4Address& out) {
  if (option.value.size() != kAddressSize) return false;
  std::memcpy(out.addr, option.value.data(), kAddressSize);
  return true;
}

void PutAddress(Frame& out, uint8_t type, const efi::Ipv4Address& address) {
  PutOption(out, type, Bytes(address.addr, kAddressSize));
}

}  // namespace

Ipcp::Ipcp(PacketSink& sink, IdentifierSource& ids, const IpcpAddresses& proposed, efi::Ipv4Address fallbackDns)
    : ControlProtocol(protocol::kIpcp, "IPCP", sink, ids), addresses_(proposed), fallbackDns_(fallbackDns) {}

efi::Ipv4Address Ipcp::Dns() const { return IsZero(addresses_.primaryDns) ? fallbackDns_ : addresses_.primaryDns; }

Frame Ipcp::RequestOptions() {
  Frame options;
  PutAddress(options, option::kIpAddress, addresses_.local);
  if (askPrimaryDns_) PutAddress(options, option::kPrimaryDns, addresses_.primaryDns);
  if (askSecondaryDns_) PutAddress(options, option::kSecondaryDns, addresses_.secondaryDns);
  return options;
}

ControlProtocol::Answer Ipcp::CheckRequest(const Options& peer) {
  net::Trace("NCP_Configure_Req_Check\n");
  Frame reject;
  for (const Option& option : peer) {
    efi::Ipv4Address value{};
    const bool wellFormed = ReadAddress(option, value);
    switch (option.type) {
      case option::kIpAddress:
        if (!wellFormed) {
          PutBytes(reject, option.whole);
        } else if (IsZero(value)) {
          CountDiscard();
        } else {
          // The peer's own end of the link; ours comes only from its Nak or Ack.
          addresses_.peer = value;
          net::Trace("PPPoE peer IP = %d.%d.%d.%d\n", value.addr[0], value.addr[1], value.addr[2], value.addr[3]);
        }
        break;
      case option::kPrimaryDns:
      case option::kSecondaryDns:
        if (!wellFormed || IsZero(value)) {
          PutBytes(reject, option.whole);
        } else {
          (option.type == option::kPrimaryDns ? addresses_.primaryDns : addresses_.secondaryDns) = value;
        }
        break;
      default: PutBytes(reject, option.whole); break;
    }
  }
  if (!reject.empty()) return {Verdict::Reject, std::move(reject)};
  return {Verdict::Ack, {}};
}

Frame Ipcp::TakeNak(const Options& suggested) {
  Frame unknown;
  for (const Option& option : suggested) {
    efi::Ipv4Address value{};
    const bool known =
        option.type == option::kIpAddress || option.type == option::kPrimaryDns || option.type == option::kSecondaryDns;
    if (!known) {
      PutBytes(unknown, option.whole);
      continue;
    }
    if (!ReadAddress(option, value)) continue;
    if (option.type == option::kIpAddress) {
      addresses_.local = value;
      net::Trace("PPPoE NCP_IP_ADDRESS IP = %d.%d.%d.%d\n", value.addr[0], value.addr[1], value.addr[2], value.addr[3]);
    } else if (option.type == option::kPrimaryDns) {
      addresses_.primaryDns = value;
    } else if (option.type == option::kSecondaryDns) {
      addresses_.secondaryDns = value;
    }
  }
  return unknown;
}

bool Ipcp::TakeReject(const Options& refused) {
  if (refused.empty()) return true;
  // Offsets within the refused options, as the trace reports them.
  const uint8_t* start = refused.front().whole.data();
  const size_t all = size_t(refused.back().whole.data() + refused.back().whole.size() - start);
  for (const Option& option : refused) {
    const size_t index = size_t(option.whole.data() - start);
    switch (option.type) {
      case option::kIpAddress:
        net::Trace("[NCP_IP_Configure_Reject_Check] NCP_IP_ADDRESS, Index = %x, ALLTypeLength = %x\n", index, all);
        return false;
      case option::kPrimaryDns:
        net::Trace("[NCP_IP_Configure_Reject_Check] NCP_PRIMARY_DNS, Index = %x, ALLTypeLength = %x\n", index, all);
        askPrimaryDns_ = false;
        addresses_.primaryDns = {};
        break;
      case option::kSecondaryDns:
        net::Trace("[NCP_IP_Configure_Reject_Check] NCP_SECONDARY_DNS, Index = %x, ALLTypeLength = %x\n", index, all);
        askSecondaryDns_ = false;
        addresses_.secondaryDns = {};
        break;
      default: break;
    }
  }
  return true;
}

}  // namespace vorn::ppp
