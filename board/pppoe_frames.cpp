#include "board/pppoe_frames.h"

#include <algorithm>
#include <cstring>

namespace vorn::board {
namespace {

constexpr uint8_t kVersionType = 0x11;
constexpr uint8_t kSessionCode = 0x00;
constexpr uint16_t kPppIpv4 = 0x0021;
constexpr uint16_t kPppoeEtherTypeInRecord = ether_type::kPppoeSession;

constexpr size_t kIpv4HeaderMin = 20;
constexpr uint8_t kIpVersion4 = 4;

// ARP for IPv4 over Ethernet.
constexpr uint16_t kArpHardwareEthernet = 1;
constexpr uint8_t kMacLength = 6;
constexpr uint8_t kIpv4Length = 4;
constexpr uint16_t kArpRequest = 1;
constexpr uint16_t kArpReply = 2;
constexpr size_t kArpPacketSize = 28;
constexpr size_t kMinimumFramePayload = 46;  // Ethernet pads shorter frames

uint16_t BigEndian16(const uint8_t* at) { return uint16_t(at[0] << 8 | at[1]); }
void PutBigEndian16(uint8_t* at, uint16_t value) {
  at[0] = uint8_t(value >> 8);
  at[1] = uint8_t(value);
}

void PutEthernetHeader(uint8_t* at, const MacBytes& to, const MacBytes& from, uint16_t type) {
  std::memcpy(at, to.data(), to.size());
  std::memcpy(at + 6, from.data(), from.size());
  PutBigEndian16(at + 12, type);
}

bool SameMac(const uint8_t* at, const MacBytes& mac) { return std::equal(mac.begin(), mac.end(), at); }

// The length an IPv4 header claims for its packet, checked against what is there.
std::optional<size_t> Ipv4PacketLength(Bytes packet) {
  if (packet.size() < kIpv4HeaderMin || packet[0] >> 4 != kIpVersion4) return std::nullopt;
  const size_t total = BigEndian16(&packet[2]);
  const size_t header = size_t(packet[0] & 0x0F) * 4;
  if (header < kIpv4HeaderMin || total < header || total > packet.size()) return std::nullopt;
  return total;
}

}  // namespace

std::optional<SessionLink> SessionOf(const efi::VornPppoeData& record) {
  if (record.sessionUp != 1 || record.etherType != kPppoeEtherTypeInRecord || record.versionType != kVersionType ||
      record.code != kSessionCode || record.pppProtocol != kPppIpv4)
    return std::nullopt;
  SessionLink link;
  std::copy_n(record.ownMac, link.own.size(), link.own.begin());
  std::copy_n(record.serverMac, link.server.size(), link.server.begin());
  std::copy_n(record.sessionId, link.sessionId.size(), link.sessionId.begin());
  return link;
}

std::optional<uint16_t> EtherTypeOf(Bytes frame) {
  if (frame.size() < kEthernetHeaderSize) return std::nullopt;
  return BigEndian16(&frame[12]);
}

std::optional<size_t> WrapIpv4(Bytes frame, const SessionLink& link, MutableBytes out) {
  if (EtherTypeOf(frame) != ether_type::kIpv4) return std::nullopt;
  const Bytes packet = frame.subspan(kEthernetHeaderSize);
  const auto length = Ipv4PacketLength(packet);
  if (!length || *length > kSessionMtu) return std::nullopt;
  const size_t size = kEthernetHeaderSize + kSessionHeaderSize + *length;
  if (out.size() < size) return std::nullopt;
  uint8_t* at = out.data();
  PutEthernetHeader(at, link.server, link.own, ether_type::kPppoeSession);
  at += kEthernetHeaderSize;
  at[0] = kVersionType;
  at[1] = kSessionCode;
  std::memcpy(at + 2, link.sessionId.data(), link.sessionId.size());
  PutBigEndian16(at + 4, uint16_t(*length + 2));
  PutBigEndian16(at + 6, kPppIpv4);
  std::memcpy(at + kSessionHeaderSize, packet.data(), *length);
  return size;
}

std::optional<size_t> UnwrapIpv4(MutableBytes frame, const SessionLink& link) {
  if (EtherTypeOf(frame) != ether_type::kPppoeSession || frame.size() < kEthernetHeaderSize + kSessionHeaderSize)
    return std::nullopt;
  const uint8_t* session = frame.data() + kEthernetHeaderSize;
  if (!SameMac(frame.data() + 6, link.server) || session[0] != kVersionType || session[1] != kSessionCode ||
      !std::equal(link.sessionId.begin(), link.sessionId.end(), session + 2) || BigEndian16(session + 6) != kPppIpv4)
    return std::nullopt;
  const size_t payload = BigEndian16(session + 4);
  const size_t available = frame.size() - kEthernetHeaderSize - 6;
  if (payload < 2 || payload > available) return std::nullopt;
  const auto length = Ipv4PacketLength(frame.subspan(kEthernetHeaderSize + kSessionHeaderSize, payload - 2));
  if (!length) return std::nullopt;
  std::memmove(frame.data() + kEthernetHeaderSize, frame.data() + kEthernetHeaderSize + kSessionHeaderSize, *length);
  PutEthernetHeader(frame.data(), link.own, link.server, ether_type::kIpv4);
  return kEthernetHeaderSize + *length;
}

std::optional<size_t> AnswerArp(Bytes frame, const SessionLink& link, MutableBytes out) {
  if (EtherTypeOf(frame) != ether_type::kArp || frame.size() < kEthernetHeaderSize + kArpPacketSize)
    return std::nullopt;
  const uint8_t* arp = frame.data() + kEthernetHeaderSize;
  if (BigEndian16(arp) != kArpHardwareEthernet || BigEndian16(arp + 2) != ether_type::kIpv4 || arp[4] != kMacLength ||
      arp[5] != kIpv4Length || BigEndian16(arp + 6) != kArpRequest)
    return std::nullopt;
  const uint8_t* senderMac = arp + 8;
  const uint8_t* senderIp = arp + 14;
  const uint8_t* targetIp = arp + 24;
  const bool probe = std::all_of(senderIp, senderIp + kIpv4Length, [](uint8_t b) { return b == 0; });
  if (probe || std::equal(senderIp, senderIp + kIpv4Length, targetIp)) return std::nullopt;
  const size_t size = kEthernetHeaderSize + std::max(kArpPacketSize, kMinimumFramePayload);
  if (out.size() < size) return std::nullopt;
  std::fill_n(out.data(), size, 0);
  MacBytes requester;
  std::copy_n(senderMac, requester.size(), requester.begin());
  PutEthernetHeader(out.data(), requester, link.server, ether_type::kArp);
  uint8_t* reply = out.data() + kEthernetHeaderSize;
  std::memcpy(reply, arp, 6);  // hardware and protocol types and lengths
  PutBigEndian16(reply + 6, kArpReply);
  std::memcpy(reply + 8, link.server.data(), link.server.size());
  std::memcpy(reply + 14, targetIp, kIpv4Length);
  std::memcpy(reply + 18, senderMac, kMacLength);
  std::memcpy(reply + 24, senderIp, kIpv4Length);
  return size;
}

}  // namespace vorn::board
