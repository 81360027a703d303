// A downloaded image's flash driver runs only where Secure Boot will verify its signature.
#include <gtest/gtest.h>

#include <vector>

#include "features/usb/flash_image.h"
#include "netupdate/screens/image_trust.h"
#include "platform/uefi/protocols/misc.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/variable_store.h"

namespace vorn::net {
namespace {

using Blob = std::vector<uint8_t>;
constexpr uint32_t kBsRt = efi::variable_attribute::kBootServiceAccess | efi::variable_attribute::kRuntimeAccess;

void Put(Blob& out, size_t at, uint64_t value, size_t bytes) {
  if (out.size() < at + bytes) out.resize(at + bytes, 0);
  for (size_t i = 0; i < bytes; ++i) out[at + i] = uint8_t(value >> (8 * i));
}

struct PeShape {
  bool plus = true;
  bool signedImage = true;
  uint16_t certificateType = 0x0002;
  uint32_t certificateLength = 64;  // as the certificate claims
  uint32_t directoryOffsetShift = 0;
};

// A section-less PE image whose security directory points at a certificate after its headers.
Blob PeImage(const PeShape& shape) {
  constexpr size_t kNewHeader = 64;
  const size_t directories = shape.plus ? 112 : 96;
  const size_t optionalSize = directories + 16 * 8;
  Blob pe;
  Put(pe, 0, 0x5A4D, 2);
  Put(pe, 0x3C, kNewHeader, 4);
  Put(pe, kNewHeader, 0x00004550, 4);
  Put(pe, kNewHeader + 4, 0x8664, 2);
  Put(pe, kNewHeader + 4 + 16, optionalSize, 2);
  const size_t optional = kNewHeader + 4 + 20;
  Put(pe, optional, shape.plus ? 0x20B : 0x10B, 2);
  Put(pe, optional + directories - 4, 16, 4);
  const size_t certificate = (optional + optionalSize + 7) & ~size_t{7};
  if (shape.signedImage) {
    Put(pe, optional + directories + 4 * 8, certificate + shape.directoryOffsetShift, 4);
    Put(pe, optional + directories + 4 * 8 + 4, 64, 4);
    Put(pe, certificate, shape.certificateLength, 4);
    Put(pe, certificate + 4, 0x0200, 2);
    Put(pe, certificate + 6, shape.certificateType, 2);
    pe.resize(certificate + 64, 0x30);
  }
  return pe;
}

// A volume holding the flash driver file with `code` as its PE32 section.
Blob ImageWithDriver(const Blob& code) {
  Blob out;
  Put(out, 32, 4096, 8);
  Put(out, 40, 0x4856465F, 4);
  Put(out, 48, 72, 2);
  out.resize(72, 0);
  const auto* name = reinterpret_cast<const uint8_t*>(&features::kFlashDriverFileGuid);
  out.insert(out.end(), name, name + 16);
  Put(out, out.size(), 0, 2);
  out.push_back(0x07);
  out.push_back(0);
  Put(out, out.size(), 24 + 4 + code.size(), 3);
  out.push_back(0xF8);
  Put(out, out.size(), 4 + code.size(), 3);
  out.push_back(0x10);
  out.insert(out.end(), code.begin(), code.end());
  out.resize(4096, 0xFF);
  return out;
}

TEST(ImageTrust, OnlyAWholePkcsCertificateInTheSecurityDirectoryCountsAsASignature) {
  struct Case {
    const char* what;
    PeShape shape;
    bool signedImage;
  };
  const Case cases[] = {
      {"PE32+ with Authenticode", {}, true},
      {"PE32 with Authenticode", {.plus = false}, true},
      {"no certificate", {.signedImage = false}, false},
      {"another certificate type", {.certificateType = 0x0EF1}, false},
      {"a certificate longer than its directory", {.certificateLength = 65}, false},
      {"a header-only certificate", {.certificateLength = 8}, false},
      {"a directory past the end of the file", {.directoryOffsetShift = 8}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(CarriesAuthenticodeSignature(PeImage(c.shape)), c.signedImage) << c.what;
  EXPECT_FALSE(CarriesAuthenticodeSignature(Blob(300, 0x4D))) << "not a PE image";
}

TEST(ImageTrust, TheDriverMayRunOnlyWhenSecureBootIsEnforcedAndItIsSigned) {
  struct Case {
    const char* what;
    std::optional<uint8_t> secureBoot, setupMode;
    bool signedDriver;
    ImageTrust trust;
  };
  const Case cases[] = {
      {"enforced, signed", 1, 0, true, ImageTrust::Verifiable},
      {"enforced, unsigned", 1, 0, false, ImageTrust::Unsigned},
      {"off, signed", 0, 0, true, ImageTrust::SecureBootOff},
      {"off, unsigned", 0, 0, false, ImageTrust::Unsigned},
      {"setup mode", 1, 1, true, ImageTrust::SecureBootOff},
      {"no Secure Boot at all", std::nullopt, std::nullopt, true, ImageTrust::SecureBootOff},
  };
  for (const Case& c : cases) {
    testfw::Machine machine;
    if (c.secureBoot) machine.Variables().Seed(u"SecureBoot", efi::kGlobalVariableGuid, kBsRt, {*c.secureBoot});
    if (c.setupMode) machine.Variables().Seed(u"SetupMode", efi::kGlobalVariableGuid, kBsRt, {*c.setupMode});
    const Blob image = ImageWithDriver(PeImage({.signedImage = c.signedDriver}));
    EXPECT_EQ(DownloadedImageTrust(image), c.trust) << c.what;
  }
  testfw::Machine machine;
  EXPECT_EQ(DownloadedImageTrust(Blob(8192, 0xFF)), ImageTrust::NoDriver);
}

}  // namespace
}  // namespace vorn::net
