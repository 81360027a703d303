#include "netupdate/client/dns_message.h"

#include <algorithm>
#include <optional>

namespace vorn::net {
namespace {

constexpr size_t kHeaderSize = 12;
constexpr uint8_t kRecursionDesired = 0x01;
constexpr uint8_t kResponseOrRecursion = 0x81;  // QR or RD, in the first flags byte
constexpr uint8_t kRecursionAvailable = 0x80;   // RA, in the second
constexpr uint16_t kTypeA = 1;
constexpr uint16_t kClassIn = 1;
constexpr size_t kAddressSize = 4;
constexpr uint8_t kPointerMark = 0xC0;
constexpr size_t kMaxNameLabels = 128;

// Offsets in the header.
constexpr size_t kIdAt = 0;
constexpr size_t kFlagsAt = 2;
constexpr size_t kQuestionCountAt = 4;
constexpr size_t kAnswerCountLowAt = 7;

uint16_t Big16(Bytes at) { return uint16_t(at[0] << 8 | at[1]); }

// Skips one encoded name (labels, ended by a zero byte or a compression pointer).
std::optional<size_t> SkipName(Bytes message, size_t at) {
  for (size_t labels = 0; labels < kMaxNameLabels; ++labels) {
    if (at >= message.size()) return std::nullopt;
    const uint8_t length = message[at];
    if (length == 0) return at + 1;
    if ((length & kPointerMark) == kPointerMark) {
      if (at + 2 > message.size()) return std::nullopt;
      return at + 2;
    }
    at += 1 + length;
  }
  return std::nullopt;
}

DnsAnswer Rejected(DnsRejection why) { return DnsAnswer{.rejection = why}; }

}  // namespace

Result<DnsQuery> DnsQuery::Build(std::string_view hostName, uint16_t transactionId) {
  DnsQuery query;
  query.id_ = transactionId;
  auto& out = query.bytes_;
  out[kIdAt] = uint8_t(transactionId >> 8);
  out[kIdAt + 1] = uint8_t(transactionId);
  out[kFlagsAt] = kRecursionDesired;
  out[kQuestionCountAt + 1] = 1;
  size_t at = kHeaderSize;
  constexpr size_t kTail = 1 + 4;  // the final zero, QTYPE and QCLASS
  while (true) {
    const size_t dot = hostName.find('.');
    const std::string_view label = hostName.substr(0, dot);
    if (label.empty() || label.size() > kDnsLabelLimit) return Fail(status::kInvalidParameter);
    if (at + 1 + label.size() + kTail > kDnsQueryLimit) return Fail(status::kInvalidParameter);
    out[at++] = uint8_t(label.size());
    for (char c : label) {
      if (uint8_t(c) <= ' ' || uint8_t(c) >= 0x7F) return Fail(status::kInvalidParameter);
      out[at++] = uint8_t(c);
    }
    if (dot == std::string_view::npos) break;
    hostName.remove_prefix(dot + 1);
  }
  out[at++] = 0;
  out[at++] = 0;
  out[at++] = uint8_t(kTypeA);
  out[at++] = 0;
  out[at++] = uint8_t(kClassIn);
  query.size_ = at;
  return query;
}

Bytes DnsQuery::EncodedName() const {
  constexpr size_t kTail = 1 + 4;
  return Bytes(bytes_.data() + kHeaderSize, size_ - kHeaderSize - kTail);
}

const char* DnsRejectionText(DnsRejection why) {
  switch (why) {
    case DnsRejection::WrongTransaction: return "Transaction ID wrong!\n";
    case DnsRejection::NotStandardQuery: return "Query error: not standard query!\n";
    case DnsRejection::QuestionCount: return "question count wrong!\n";
    case DnsRejection::QuestionName: return "question query wrong!\n";
    case DnsRejection::NotTypeA: return "Not Type A,Class IN!\n";
    case DnsRejection::NoAddress: return "no IP answer!\n";
  }
  return "no IP answer!\n";
}

DnsAnswer ReadDnsResponse(const DnsQuery& query, Bytes response) {
  const Bytes sent = query.bytes();
  if (response.size() < kHeaderSize) return Rejected(DnsRejection::WrongTransaction);
  if (response[kIdAt] != sent[kIdAt] || response[kIdAt + 1] != sent[kIdAt + 1])
    return Rejected(DnsRejection::WrongTransaction);
  if ((response[kFlagsAt] & kResponseOrRecursion) == 0 || (response[kFlagsAt + 1] & kRecursionAvailable) == 0)
    return Rejected(DnsRejection::NotStandardQuery);
  if (Big16(response.subspan(kQuestionCountAt)) != Big16(sent.subspan(kQuestionCountAt)))
    return Rejected(DnsRejection::QuestionCount);

  const Bytes name = query.EncodedName();
  size_t at = kHeaderSize;
  if (response.size() < at + name.size() + 1 || !std::equal(name.begin(), name.end(), response.subspan(at).begin()) ||
      response[at + name.size()] != 0)
    return Rejected(DnsRejection::QuestionName);
  at += name.size() + 1;
  if (response.size() < at + 4 || Big16(response.subspan(at)) != kTypeA || Big16(response.subspan(at + 2)) != kClassIn)
    return Rejected(DnsRejection::NotTypeA);
  at += 4;

  // The answer count is read from its low byte, as servers of the update have always sent it.
  const unsigned answers = response[kAnswerCountLowAt];
  for (unsigned i = 0; i < answers; ++i) {
    const auto fixedAt = SkipName(response, at);
    constexpr size_t kFixedSize = 10;  // TYPE, CLASS, TTL, RDLENGTH
    if (!fixedAt || *fixedAt + kFixedSize > response.size()) break;
    const Bytes fixed = response.subspan(*fixedAt, kFixedSize);
    const uint16_t type = Big16(fixed);
    const uint16_t klass = Big16(fixed.subspan(2));
    const uint16_t dataLength = Big16(fixed.subspan(8));
    const size_t dataAt = *fixedAt + kFixedSize;
    if (dataAt + dataLength > response.size()) break;
    if (type == kTypeA && klass == kClassIn && dataLength == kAddressSize) {
      DnsAnswer answer{.accepted = true};
      std::copy_n(response.subspan(dataAt).begin(), kAddressSize, answer.address.addr);
      return answer;
    }
    at = dataAt + dataLength;
  }
  return Rejected(DnsRejection::NoAddress);
}

}  // namespace vorn::net
