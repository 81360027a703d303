#include "board/flash/sha256.h"

#include <cstring>

namespace vorn::board {
namespace {

constexpr std::array<uint32_t, 64> kRoundConstants = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr std::array<uint32_t, 8> kInitialState = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                   0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
constexpr size_t kBlockSize = 64;
constexpr size_t kLengthFieldSize = 8;
constexpr uint8_t kPaddingStart = 0x80;

constexpr uint32_t Rotate(uint32_t value, int count) { return (value >> count) | (value << (32 - count)); }

uint32_t BigEndian32(const uint8_t* bytes) {
  return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

}  // namespace

Sha256::Sha256() : state_(kInitialState) {}

void Sha256::Block(const uint8_t* block) {
  std::array<uint32_t, 64> schedule;
  for (size_t i = 0; i < 16; ++i) schedule[i] = BigEndian32(block + 4 * i);
  for (size_t i = 16; i < 64; ++i) {
    const uint32_t s0 = Rotate(schedule[i - 15], 7) ^ Rotate(schedule[i - 15], 18) ^ (schedule[i - 15] >> 3);
    const uint32_t s1 = Rotate(schedule[i - 2], 17) ^ Rotate(schedule[i - 2], 19) ^ (schedule[i - 2] >> 10);
    schedule[i] = schedule[i - 16] + s0 + schedule[i - 7] + s1;
  }
  auto [a, b, c, d, e, f, g, h] = state_;
  for (size_t i = 0; i < 64; ++i) {
    const uint32_t t1 =
        h + (Rotate(e, 6) ^ Rotate(e, 11) ^ Rotate(e, 25)) + ((e & f) ^ (~e & g)) + kRoundConstants[i] + schedule[i];
    const uint32_t t2 = (Rotate(a, 2) ^ Rotate(a, 13) ^ Rotate(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  const std::array<uint32_t, 8> worked = {a, b, c, d, e, f, g, h};
  for (size_t i = 0; i < state_.size(); ++i) state_[i] += worked[i];
}

void Sha256::Update(Bytes data) {
  totalBytes_ += data.size();
  size_t used = 0;
  if (pendingSize_ > 0) {
    used = std::min(data.size(), kBlockSize - pendingSize_);
    std::memcpy(pending_.data() + pendingSize_, data.data(), used);
    pendingSize_ += used;
    if (pendingSize_ < kBlockSize) return;
    Block(pending_.data());
    pendingSize_ = 0;
  }
  for (; data.size() - used >= kBlockSize; used += kBlockSize) Block(data.data() + used);
  std::memcpy(pending_.data(), data.data() + used, data.size() - used);
  pendingSize_ = data.size() - used;
}

Sha256Digest Sha256::Finish() {
  const uint64_t bits = totalBytes_ * 8;
  const uint8_t start = kPaddingStart;
  Update(Bytes(&start, 1));
  const uint8_t zero = 0;
  while (pendingSize_ != kBlockSize - kLengthFieldSize) Update(Bytes(&zero, 1));
  std::array<uint8_t, kLengthFieldSize> length;
  for (size_t i = 0; i < length.size(); ++i) length[i] = uint8_t(bits >> (8 * (length.size() - 1 - i)));
  Update(length);
  Sha256Digest digest;
  for (size_t i = 0; i < state_.size(); ++i)
    for (size_t j = 0; j < 4; ++j) digest[4 * i + j] = uint8_t(state_[i] >> (8 * (3 - j)));
  return digest;
}

Sha256Digest Sha256Of(Bytes data) {
  Sha256 hash;
  hash.Update(data);
  return hash.Finish();
}

}  // namespace vorn::board
