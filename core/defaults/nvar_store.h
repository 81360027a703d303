// A read-only reader of NVRAM store images, the format of the firmware's default stores: "NVAR"
// records from a start offset on, each a variable or a newer copy of one's data, and a GUID area
// at the end of the image (GUID i in the 16 bytes at end - 16 * (i + 1)). A record whose fields
// point outside it, or outside the image, is invalid and never read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/base/bytes.h"

namespace vorn::engine {

inline constexpr uint32_t kNvarSignature = 0x5241564E;  // "NVAR"
inline constexpr uint32_t kNvarNoNext = 0xFFFFFF;

namespace nvar_attribute {
inline constexpr uint8_t kValid = 0x80;           // in use
inline constexpr uint8_t kExtendedHeader = 0x10;  // an extended header ends the record
inline constexpr uint8_t kDataOnly = 0x08;        // a newer copy that holds only data
inline constexpr uint8_t kInlineGuid = 0x04;      // the GUID itself, not an index into the GUID area
inline constexpr uint8_t kAsciiName = 0x02;
inline constexpr uint8_t kErased = 0xFF;
}  // namespace nvar_attribute

namespace nvar_extended_flag {
inline constexpr uint8_t kChecksum = 0x01;
}  // namespace nvar_extended_flag

// The fixed start of every record; a 24-bit offset to the newer copy follows the size.
struct __attribute__((packed)) NvarRecordHeader {
  uint32_t signature;
  uint16_t size;       // the whole record
  uint8_t next[3];     // from this record to its newer copy; kNvarNoNext for none
  uint8_t attributes;  // nvar_attribute
};
static_assert(sizeof(NvarRecordHeader) == 10);

// The extended header's last two bytes hold its size; its first byte holds its flags.
inline constexpr size_t kNvarExtendedSizeField = 2;
inline constexpr size_t kNvarExtendedMinimum = 1 + kNvarExtendedSizeField;

class NvarStore {
 public:
  // The store's records start at `start`; when no variable is found from there on and the start
  // holds no valid record, the store is empty.
  static NvarStore Open(Bytes image, size_t start = 0);

  bool RecordIsValid(size_t record) const;
  // Records that name a variable (valid, in use, not a data-only copy), in store order.
  std::optional<size_t> First() const;
  std::optional<size_t> Next(size_t at) const;

  struct Match {
    size_t record;
    size_t nameLength;  // in bytes, terminator included
  };
  std::optional<Match> Find(std::u16string_view name, const efi::Guid& guid) const;

  // The variable's current data: that of the last valid copy in its chain.
  Bytes DataLocate(size_t at) const;

  // The usual variable-read conventions: EFI_NOT_FOUND, or EFI_BUFFER_TOO_SMALL with the size
  // needed, or the data copied.
  efi::Status GetVariable(std::u16string_view name, const efi::Guid& guid, size_t& size, uint8_t* buffer) const;

 private:
  struct Parsed;
  std::optional<Parsed> Parse(size_t at) const;
  bool NameBearing(const Parsed& record) const;

  Bytes image_;
  size_t end_ = 0;  // where records stop
  size_t first_ = 0;
};

}  // namespace vorn::engine
