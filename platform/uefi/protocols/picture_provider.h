// The picture provider: another driver that serves the pictures of the graphical pages, encoded
// (PNG, BMP or JPEG), by the GUID of a picture file and a 16-bit picture id. The setup driver calls
// its operations without an interface pointer; the data it hands out stay the provider's.
#pragma once

#include "platform/uefi/base.h"

namespace efi {

inline constexpr Guid kPictureProviderProtocolGuid = {
    0xDE97C321, 0x8C29, 0x4AA7, {0x85, 0x43, 0x18, 0xF4, 0xC3, 0x94, 0x9A, 0x18}};

// The picture file of the graphical pages: the file that picture ids name unless a page names
// another.
inline constexpr Guid kGuiPictureFileGuid = {
    0xCC5840D2, 0xD8EA, 0x459E, {0xBA, 0xF4, 0x34, 0x9A, 0xC7, 0x10, 0xEB, 0xBE}};

using PictureFileOperation = Status EFIAPI (*)(const Guid* file);
using PictureGet = Status EFIAPI (*)(const Guid* file, uint16_t id, const void** data, uint64_t* size);
// A frame of an animation: `frames` pictures in all, `index` the frame wanted.
using PictureGetIndexed = Status EFIAPI (*)(const Guid* file, uint16_t id, uint32_t frames, int64_t index,
                                            const void** data, uint64_t* size);
// The operations the setup driver has no use for.
using PictureReservedOperation = Status EFIAPI (*)();

struct PictureProviderProtocol {
  // Readies a picture file before its pictures are asked for, and lets it go afterwards.
  PictureFileOperation open;
  PictureFileOperation close;
  PictureReservedOperation reserved[15];
  PictureGet get;
  PictureReservedOperation reserved2;
  PictureGetIndexed getIndexed;
};
static_assert(offsetof(PictureProviderProtocol, get) == 0x88);
static_assert(offsetof(PictureProviderProtocol, getIndexed) == 0x98);

}  // namespace efi
