// Splits one fuzz input into records, so that a target can seed several variables, or feed a
// sequence of frames, from a single input: each record is a tag byte, a 16-bit little-endian
// length and that many bytes (fewer when the input ends first).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/base/bytes.h"

namespace vorn::fuzz {

struct FuzzRecord {
  uint8_t tag = 0;
  Bytes bytes;
};

inline std::vector<FuzzRecord> SplitRecords(Bytes input) {
  constexpr size_t kHeader = 3;
  std::vector<FuzzRecord> records;
  size_t at = 0;
  while (input.size() - at >= kHeader) {
    const uint8_t tag = input[at];
    const size_t length = size_t(input[at + 1]) | size_t(input[at + 2]) << 8;
    at += kHeader;
    const size_t taken = length < input.size() - at ? length : input.size() - at;
    records.push_back({tag, input.subspan(at, taken)});
    at += taken;
  }
  return records;
}

}  // namespace vorn::fuzz
