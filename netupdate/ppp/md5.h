// MD5 message digest, as CHAP answers a challenge with it.
#pragma once

#include <array>
#include <cstdint>

#include "platform/base/bytes.h"

namespace vorn::ppp {

using Md5Digest = std::array<uint8_t, 16>;

// Feeds the message in pieces, so that CHAP's identifier, secret and challenge need no joined copy.
class Md5 {
 public:
  Md5();
  void Update(Bytes data);
  Md5Digest Finish();

 private:
  void Block(const uint8_t* block);
  std::array<uint32_t, 4> state_;
  std::array<uint8_t, 64> pending_{};
  size_t pendingSize_ = 0;
  uint64_t totalBytes_ = 0;
};

Md5Digest Md5Of(Bytes data);

}  // namespace vorn::ppp
