// Answers to the update client's DNS query: only a response to our own query, with an A record,
// is believed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "netupdate/client/dns_message.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const auto query = vorn::net::DnsQuery::Build("update.vorn.test", 0x1234);
  if (!query) std::abort();
  const auto answer = vorn::net::ReadDnsResponse(*query, vorn::Bytes(data, size));
  // A believed answer echoes our transaction id.
  if (answer.accepted && (size < 2 || (data[0] << 8 | data[1]) != 0x1234)) std::abort();
  return 0;
}
