// The one DNS exchange the update client makes: an A/IN query for a host name, and the checks a
// response must pass before its address is believed.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/base/bytes.h"
#include "platform/uefi/protocols/network.h"

namespace vorn::net {

inline constexpr uint16_t kDnsPort = 53;
// A label of the name, and the whole query, may be no longer than this.
inline constexpr size_t kDnsLabelLimit = 31;
inline constexpr size_t kDnsQueryLimit = 128;

class DnsQuery {
 public:
  // Fails with EFI_INVALID_PARAMETER for an empty label or a name beyond the limits.
  static Result<DnsQuery> Build(std::string_view hostName, uint16_t transactionId);

  Bytes bytes() const { return Bytes(bytes_.data(), size_); }
  uint16_t transactionId() const { return id_; }
  // The encoded question name, its final zero byte left out.
  Bytes EncodedName() const;

 private:
  std::array<uint8_t, kDnsQueryLimit> bytes_{};
  size_t size_ = 0;
  uint16_t id_ = 0;
};

// Why a response was not believed; each has its trace text.
enum class DnsRejection {
  WrongTransaction,
  NotStandardQuery,
  QuestionCount,
  QuestionName,
  NotTypeA,
  NoAddress,
};
const char* DnsRejectionText(DnsRejection why);

struct DnsAnswer {
  bool accepted = false;
  efi::Ipv4Address address{};
  DnsRejection rejection = DnsRejection::NoAddress;
};

// Checks the response against the query and takes the first A/IN answer. A response that ends
// early is rejected like a failed check.
DnsAnswer ReadDnsResponse(const DnsQuery& query, Bytes response);

}  // namespace vorn::net
