// HII Config Routing: configuration strings routed by their header to the Config Access protocol
// of the driver whose device path the header names, and the conversions between configuration
// strings and blocks of bytes, with the error and progress rules of real firmware.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/bytes.h"
#include "platform/uefi/protocols/hii.h"
#include "tests/firmware/hii/boot_calls.h"
#include "tests/firmware/hii/config_text.h"
#include "tests/firmware/hii/database.h"

namespace vorn::testfw {

// The outcome of a conversion: its status, its text, and where in the input it stopped.
struct ConfigOutcome {
  efi::Status status;
  std::u16string text;
  size_t progress;
};

// BlockToConfig: the request's OFFSET/WIDTH pairs answered with VALUE= fields from the block.
ConfigOutcome BlockToConfigText(config::Text request, Bytes block);
// ConfigToBlock: the response's VALUE= fields written into the block. `*blockSize` is the size of
// `block` (null for none) and ends as the largest index written, or as the size needed when the
// block is too small (EFI_DEVICE_ERROR) or missing (EFI_INVALID_PARAMETER).
ConfigOutcome ConfigToBlockBytes(config::Text response, uint8_t* block, uintptr_t* blockSize);

class ConfigRouting {
 public:
  ConfigRouting(HiiDatabase& database, BootCalls boot);
  ConfigRouting(const ConfigRouting&) = delete;
  ConfigRouting& operator=(const ConfigRouting&) = delete;

  const efi::HiiConfigRoutingProtocol* Protocol() const { return &interface_.protocol; }

  // The driver a header's PATH names: the driver of a package list with that device path
  // package, else a handle with that device path. Null when none has it.
  efi::Handle DriverFor(Bytes devicePath) const;

 private:
  struct Calls;
  struct Interface {
    efi::HiiConfigRoutingProtocol protocol;
    ConfigRouting* owner;
  };
  Interface interface_;
  HiiDatabase& database_;
  BootCalls boot_;
};

}  // namespace vorn::testfw
