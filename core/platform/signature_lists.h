// EFI_SIGNATURE_LIST chains, as the secure-boot key variables hold them: a 28-byte header (type,
// list size, signature header size, signature size), a signature header, then signatures of the
// same size, each an owner GUID followed by its data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/base/bytes.h"
#include "platform/base/result.h"

namespace vorn::engine {

inline constexpr efi::Guid kCertX509Guid = {
    0xA5C059A1, 0x94E4, 0x4AA7, {0x87, 0xB5, 0xAB, 0x15, 0x5C, 0x2B, 0xF0, 0x72}};
inline constexpr efi::Guid kCertRsa2048Guid = {
    0x3C5766E8, 0x269C, 0x4E34, {0xAA, 0x14, 0xED, 0x77, 0x6E, 0x85, 0xB3, 0xB6}};

inline constexpr size_t kSignatureListHeaderSize = 28;
inline constexpr size_t kLargestSignatureList = 0x20000;

struct SignatureListView {
  efi::Guid type;
  Bytes bytes;  // the whole list, header included
  uint32_t headerSize = 0;
  uint32_t signatureSize = 0;

  // The data of the list's first signature (behind its owner GUID); nothing when it does not fit.
  std::optional<Bytes> FirstSignatureData() const;
};

// The lists from the start, as long as each is at least `smallest` and at most the largest size and
// lies inside the bytes.
std::vector<SignatureListView> SignatureListsOf(Bytes data, size_t smallest);

// The signature count of a well-formed chain; EFI_SECURITY_VIOLATION for one that is too large, a
// list of a type or with sizes the firmware does not take, or no whole list at all.
Result<uint32_t> SignatureListCheck(Bytes data);

}  // namespace vorn::engine
