// Byte spans and the bounded reader through which all outside bytes pass once, at the edge.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "platform/base/result.h"

namespace vorn {

using Bytes = std::span<const uint8_t>;
using MutableBytes = std::span<uint8_t>;

inline Bytes AsBytes(const void* data, size_t size) { return Bytes(static_cast<const uint8_t*>(data), size); }

// Reads little-endian fields from a span; every read is checked against what remains.
class ByteReader {
 public:
  explicit ByteReader(Bytes data) : data_(data) {}

  size_t Offset() const { return offset_; }
  size_t Remaining() const { return data_.size() - offset_; }
  bool AtEnd() const { return offset_ == data_.size(); }
  Bytes Whole() const { return data_; }

  Result<uint8_t> U8() { return Fixed<uint8_t>(); }
  Result<uint16_t> U16() { return Fixed<uint16_t>(); }
  Result<uint32_t> U32() { return Fixed<uint32_t>(); }
  Result<uint64_t> U64() { return Fixed<uint64_t>(); }
  // A 24-bit little-endian length, as firmware volumes and HII packages use.
  Result<uint32_t> U24() {
    auto raw = TRY(Take(3));
    return uint32_t(raw[0]) | uint32_t(raw[1]) << 8 | uint32_t(raw[2]) << 16;
  }
  Result<efi::Guid> Guid() { return Fixed<efi::Guid>(); }

  // A plain structure copied out whole (declared with static_asserts by its owner).
  template <typename T>
  Result<T> Struct() {
    static_assert(std::is_trivially_copyable_v<T>);
    return Fixed<T>();
  }

  Result<Bytes> Take(size_t count) {
    if (count > Remaining()) return Fail(status::kBadBufferSize);
    Bytes out = data_.subspan(offset_, count);
    offset_ += count;
    return out;
  }
  Result<void> Skip(size_t count) {
    if (count > Remaining()) return Fail(status::kBadBufferSize);
    offset_ += count;
    return Ok();
  }
  Result<void> Seek(size_t offset) {
    if (offset > data_.size()) return Fail(status::kBadBufferSize);
    offset_ = offset;
    return Ok();
  }
  Bytes Rest() {
    Bytes out = data_.subspan(offset_);
    offset_ = data_.size();
    return out;
  }
  Bytes Peek() const { return data_.subspan(offset_); }

  // A UTF-16 string ended by a zero character; the terminator is consumed, not returned.
  Result<std::u16string> Utf16z() {
    std::u16string out;
    for (;;) {
      const uint16_t c = TRY(U16());
      if (c == 0) return out;
      out.push_back(char16_t(c));
    }
  }
  // An ASCII string ended by a zero byte.
  Result<std::string> Asciiz() {
    std::string out;
    for (;;) {
      const uint8_t c = TRY(U8());
      if (c == 0) return out;
      out.push_back(char(c));
    }
  }

 private:
  template <typename T>
  Result<T> Fixed() {
    if (sizeof(T) > Remaining()) return Fail(status::kBadBufferSize);
    T value;
    std::memcpy(&value, data_.data() + offset_, sizeof(T));
    offset_ += sizeof(T);
    return value;
  }

  Bytes data_;
  size_t offset_ = 0;
};

// Appends little-endian fields to a byte vector; the writing half of ByteReader.
template <typename Container>
class ByteWriter {
 public:
  explicit ByteWriter(Container& out) : out_(out) {}
  void U8(uint8_t v) { out_.push_back(v); }
  void U16(uint16_t v) { Raw(&v, 2); }
  void U32(uint32_t v) { Raw(&v, 4); }
  void U64(uint64_t v) { Raw(&v, 8); }
  void Guid(const efi::Guid& g) { Raw(&g, sizeof g); }
  void Raw(const void* data, size_t size) {
    // Grown, then copied: GCC 12's optimiser warns falsely on inserting a range into a vector.
    const size_t at = out_.size();
    out_.resize(at + size);
    if (size != 0) std::memcpy(out_.data() + at, data, size);
  }
  void Utf16z(std::u16string_view text) {
    for (char16_t c : text) U16(uint16_t(c));
    U16(0);
  }
  size_t Size() const { return out_.size(); }

 private:
  Container& out_;
};

}  // namespace vorn
