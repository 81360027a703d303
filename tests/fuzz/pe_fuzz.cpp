// A downloaded firmware image's flash driver, read before anything may run it: the PE headers down
// to the security directory and its Authenticode certificate header. The first byte says what the
// machine's Secure Boot variables hold; the rest is the driver, read alone and as the flash driver
// section of an image (tests/fuzz/corpus/pe/ holds PE32 and PE32+ drivers, signed and unsigned).
#include <cstddef>
#include <cstdint>

#include "netupdate/screens/image_trust.h"
#include "tests/core/engine_rig.h"
#include "tests/fuzz/fuzz_firmware.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t secureBoot = data[0] & 1, setupMode = (data[0] >> 1) & 1;
  const vorn::Bytes pe(data + 1, size - 1);
  vorn::fuzz::InFirmware([&](vorn::testfw::Machine& machine) {
    machine.Variables().Seed(u"SecureBoot", efi::kGlobalVariableGuid, vorn::engine::rig::kNvBsRt, {secureBoot});
    machine.Variables().Seed(u"SetupMode", efi::kGlobalVariableGuid, vorn::engine::rig::kNvBsRt, {setupMode});
    (void)vorn::net::CarriesAuthenticodeSignature(pe);
    (void)vorn::net::DownloadedImageTrust(pe);
  });
  return 0;
}
