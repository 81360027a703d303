// Whether the flash driver of a downloaded firmware image may run. It came over plain HTTP, so it
// runs only where the platform enforces Secure Boot, which checks every image given to LoadImage
// against the signature database, and only when the driver carries an Authenticode signature for
// that check to verify; a platform without Secure Boot verifies nothing, so there it never runs.
#pragma once

#include "platform/base/bytes.h"

namespace vorn::net {

enum class ImageTrust : uint8_t {
  Verifiable,     // Secure Boot is enforced and the driver is signed: LoadImage decides
  SecureBootOff,  // nothing would check the signature
  Unsigned,       // the driver carries no Authenticode signature
  NoDriver,       // the image carries no flash driver
};

// Secure Boot is on and the platform has left setup mode ("SecureBoot" 1, "SetupMode" 0).
bool SecureBootEnforced();
// A PE image whose security directory holds a PKCS#7 Authenticode certificate within the file.
bool CarriesAuthenticodeSignature(Bytes pe);
ImageTrust DownloadedImageTrust(Bytes file);

}  // namespace vorn::net
