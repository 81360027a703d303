// Network-order fields for the PPPoE and PPP codecs: reads go through the bounded ByteReader,
// writes append to a byte vector.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/bytes.h"

namespace vorn::ppp {

using Frame = std::vector<uint8_t>;

inline Result<uint16_t> Net16(ByteReader& in) { return __builtin_bswap16(TRY(in.U16())); }
inline Result<uint32_t> Net32(ByteReader& in) { return __builtin_bswap32(TRY(in.U32())); }

inline void PutNet16(Frame& out, uint16_t v) {
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}
inline void PutNet32(Frame& out, uint32_t v) {
  PutNet16(out, uint16_t(v >> 16));
  PutNet16(out, uint16_t(v));
}
inline void PutBytes(Frame& out, Bytes bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

inline uint16_t ReadNet16(Bytes at) { return uint16_t(at[0] << 8 | at[1]); }
inline uint32_t ReadNet32(Bytes at) { return uint32_t(ReadNet16(at)) << 16 | ReadNet16(at.subspan(2)); }

}  // namespace vorn::ppp
