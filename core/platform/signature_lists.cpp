#include "core/platform/signature_lists.h"

#include <algorithm>

namespace vorn::engine {
namespace {

constexpr efi::Guid kCertX509Sha256Guid = {
    0x3BD2A492, 0x96C0, 0x4079, {0xB4, 0x20, 0xFC, 0xF9, 0x8E, 0xF1, 0x03, 0xED}};
constexpr efi::Guid kCertX509Sha384Guid = {
    0x7076876E, 0x80C2, 0x4EE6, {0xAA, 0xD2, 0x28, 0xB3, 0x49, 0xA6, 0x86, 0x5B}};
constexpr efi::Guid kCertX509Sha512Guid = {
    0x446DBF63, 0x2502, 0x4CDA, {0xBC, 0xFA, 0x24, 0x65, 0xD2, 0xB0, 0xFE, 0x9D}};
constexpr efi::Guid kCertSha256Guid = {0xC1C41626, 0x504C, 0x4092, {0xAC, 0xA9, 0x41, 0xF9, 0x36, 0x93, 0x43, 0x28}};
constexpr efi::Guid kCertRsa2048Sha256Guid = {
    0xE2B36190, 0x879B, 0x4A3D, {0xAD, 0x8D, 0xF2, 0xE7, 0xBB, 0xA3, 0x27, 0x84}};
constexpr efi::Guid kCertRsa2048Sha1Guid = {
    0x67F8444F, 0x8743, 0x48F1, {0xA3, 0x28, 0x1E, 0xAA, 0xB8, 0x73, 0x60, 0x80}};
constexpr efi::Guid kCertExternalManagementGuid = {
    0x452E8CED, 0xDFFF, 0x4B8C, {0xAE, 0x01, 0x51, 0x18, 0x86, 0x2E, 0x68, 0x2C}};

constexpr efi::Guid kAcceptedTypes[] = {kCertX509Sha256Guid,    kCertX509Sha384Guid,  kCertX509Sha512Guid,
                                        kCertSha256Guid,        kCertX509Guid,        kCertRsa2048Guid,
                                        kCertRsa2048Sha256Guid, kCertRsa2048Sha1Guid, kCertExternalManagementGuid};
constexpr size_t kSmallestCheckedList = 45;
constexpr size_t kSignatureOwnerSize = sizeof(efi::Guid);

// The header of the list at the start of `rest`; nothing when fewer bytes than a header remain.
std::optional<SignatureListView> HeaderAt(Bytes rest) {
  ByteReader in(rest);
  auto type = in.Guid();
  auto size = in.U32();
  auto headerSize = in.U32();
  auto signatureSize = in.U32();
  if (!type || !size || !headerSize || !signatureSize) return std::nullopt;
  SignatureListView list;
  list.type = *type;
  list.bytes = rest.first(std::min<size_t>(*size, rest.size()));
  list.headerSize = *headerSize;
  list.signatureSize = *signatureSize;
  return list;
}

uint32_t DeclaredSize(Bytes rest) {
  ByteReader in(rest);
  static_cast<void>(in.Skip(sizeof(efi::Guid)));
  return in.U32().value_or(0);
}

}  // namespace

std::optional<Bytes> SignatureListView::FirstSignatureData() const {
  const size_t at = kSignatureListHeaderSize + size_t{headerSize};
  if (signatureSize < kSignatureOwnerSize || at > bytes.size() || bytes.size() - at < signatureSize)
    return std::nullopt;
  return bytes.subspan(at + kSignatureOwnerSize, signatureSize - kSignatureOwnerSize);
}

std::vector<SignatureListView> SignatureListsOf(Bytes data, size_t smallest) {
  std::vector<SignatureListView> lists;
  for (Bytes rest = data; !rest.empty();) {
    const uint32_t size = DeclaredSize(rest);
    if (size < smallest || size > kLargestSignatureList || size > rest.size()) break;
    auto list = HeaderAt(rest);
    if (!list) break;
    lists.push_back(*list);
    rest = rest.subspan(size);
  }
  return lists;
}

Result<uint32_t> SignatureListCheck(Bytes data) {
  if (data.size() > kLargestSignatureList) return Fail(status::kSecurityViolation);
  uint32_t signatures = 0;
  size_t lists = 0;
  for (Bytes rest = data; !rest.empty();) {
    const auto list = HeaderAt(rest);
    // Bytes behind the last list that cannot hold the next one end the chain.
    if (!list || DeclaredSize(rest) > rest.size()) break;
    const uint32_t size = DeclaredSize(rest);
    const bool accepted =
        std::find(std::begin(kAcceptedTypes), std::end(kAcceptedTypes), list->type) != std::end(kAcceptedTypes);
    if (!accepted || size < kSmallestCheckedList || size > kLargestSignatureList || list->headerSize != 0 ||
        list->signatureSize == 0)
      return Fail(status::kSecurityViolation);
    signatures += (size - kSignatureListHeaderSize + list->signatureSize - 1) / list->signatureSize;
    ++lists;
    rest = rest.subspan(size);
  }
  if (lists == 0) return Fail(status::kSecurityViolation);
  return signatures;
}

}  // namespace vorn::engine
