// Section decompression services: the firmware's standard decompressor and the GUID-defined
// section extraction protocols, one per GUID of a GUID-defined section.
#pragma once

#include "platform/uefi/base.h"

namespace efi {

inline constexpr Guid kDecompressProtocolGuid = {
    0xD8117CFE, 0x94A6, 0x11D4, {0x9A, 0x3A, 0x00, 0x90, 0x27, 0x3F, 0xC1, 0x4D}};

struct DecompressProtocol {
  Status EFIAPI (*GetInfo)(DecompressProtocol* self, const void* source, uint32_t sourceSize, uint32_t* destinationSize,
                           uint32_t* scratchSize);
  Status EFIAPI (*Decompress)(DecompressProtocol* self, const void* source, uint32_t sourceSize, void* destination,
                              uint32_t destinationSize, void* scratch, uint32_t scratchSize);
};

// Installed under the GUID that names the section's encoding. The output is pool memory the
// caller frees.
struct GuidedSectionExtractionProtocol {
  Status EFIAPI (*ExtractSection)(GuidedSectionExtractionProtocol* self, const void* inputSection, void** outputBuffer,
                                  uintptr_t* outputSize, uint32_t* authenticationStatus);
};

}  // namespace efi
