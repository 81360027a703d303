#include "netupdate/screens/image_trust.h"

#include "features/usb/flash_image.h"
#include "platform/services/variables.h"
#include "platform/uefi/protocols/misc.h"

namespace vorn::net {
namespace {

constexpr uint16_t kDosMagic = 0x5A4D;  // "MZ"
constexpr size_t kNewHeaderOffset = 0x3C;
constexpr uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr size_t kCoffHeaderSize = 20;
constexpr size_t kOptionalHeaderSizeOffset = 16;  // in the COFF header
constexpr uint16_t kPe32Magic = 0x10B;
constexpr uint16_t kPe32PlusMagic = 0x20B;
// Where the data directories start in each optional header, and their count before them.
constexpr size_t kPe32Directories = 96;
constexpr size_t kPe32PlusDirectories = 112;
constexpr size_t kSecurityDirectory = 4;
constexpr size_t kDirectorySize = 8;

constexpr uint16_t kCertificateRevision = 0x0200;
constexpr uint16_t kCertificatePkcsSignedData = 0x0002;
constexpr size_t kCertificateHeaderSize = 8;

bool GlobalByteIs(const efi::Char16* name, uint8_t expected) {
  auto value = fw::VariableReadAlloc(name, efi::kGlobalVariableGuid);
  return value && value->size == 1 && value->bytes()[0] == expected;
}

Result<Bytes> SecurityDirectory(Bytes pe) {
  ByteReader in(pe);
  if (TRY(in.U16()) != kDosMagic) return Fail(status::kUnsupported);
  TRY(in.Seek(kNewHeaderOffset));
  const uint32_t header = TRY(in.U32());
  TRY(in.Seek(header));
  if (TRY(in.U32()) != kPeSignature) return Fail(status::kUnsupported);
  const Bytes coff = TRY(in.Take(kCoffHeaderSize));
  const size_t optionalSize = coff[kOptionalHeaderSizeOffset] | coff[kOptionalHeaderSizeOffset + 1] << 8;
  ByteReader optional(TRY(in.Take(optionalSize)));
  const uint16_t magic = TRY(optional.U16());
  if (magic != kPe32Magic && magic != kPe32PlusMagic) return Fail(status::kUnsupported);
  const size_t directories = magic == kPe32PlusMagic ? kPe32PlusDirectories : kPe32Directories;
  TRY(optional.Seek(directories - sizeof(uint32_t)));
  if (TRY(optional.U32()) <= kSecurityDirectory) return Fail(status::kNotFound);
  TRY(optional.Skip(kSecurityDirectory * kDirectorySize));
  const uint32_t offset = TRY(optional.U32());  // a file offset, unlike the other directories
  const uint32_t size = TRY(optional.U32());
  if (offset == 0 || size == 0) return Fail(status::kNotFound);
  ByteReader file(pe);
  TRY(file.Seek(offset));
  return file.Take(size);
}

}  // namespace

bool SecureBootEnforced() { return GlobalByteIs(u"SecureBoot", 1) && GlobalByteIs(u"SetupMode", 0); }

bool CarriesAuthenticodeSignature(Bytes pe) {
  auto directory = SecurityDirectory(pe);
  if (!directory) return false;
  ByteReader certificate(*directory);
  auto length = certificate.U32();
  auto revision = certificate.U16();
  auto type = certificate.U16();
  if (!length || !revision || !type) return false;
  return *length > kCertificateHeaderSize && *length <= directory->size() && *revision == kCertificateRevision &&
         *type == kCertificatePkcsSignedData;
}

ImageTrust DownloadedImageTrust(Bytes file) {
  features::ImageSearch search;
  auto driver =
      search.FindSection(features::CapsuleImage(file), features::kFlashDriverFileGuid, features::section_type::kPe32);
  if (!driver) return ImageTrust::NoDriver;
  if (!CarriesAuthenticodeSignature(driver->data)) return ImageTrust::Unsigned;
  if (!SecureBootEnforced()) return ImageTrust::SecureBootOff;
  return ImageTrust::Verifiable;
}

}  // namespace vorn::net
