// Reads a forms package for the standard defaults its questions give one buffer variable store,
// and lays them out as that store's bytes. A board writes these into a settings variable that
// does not exist yet, so that a fresh machine starts from what its forms call the defaults and
// the forms stay the one place where a default is written down.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/base/bytes.h"
#include "platform/base/result.h"
#include "platform/uefi/ifr.h"

namespace vorn::ifr {

// A buffer store as its VARSTORE or VARSTORE_EFI opcode names it.
struct BufferStoreName {
  efi::Guid guid{};
  std::string_view name;
};

// The text that a string default names by its token; empty when there is none.
using DefaultText = std::u16string_view (*)(efi::StringId token);

// The store's bytes, of the size its declaration gives: each question of the store that has a
// standard default (an option marked so, a DEFAULT of the standard default store or a CHECKBOX's
// default flag; the last one given stands) holds it at its offset, zero-padded to the question's
// width, and every other byte is zero. A default given by an expression is left to the browser.
// EFI_NOT_FOUND when the package declares no such store; EFI_VOLUME_CORRUPTED when it is not a
// forms package, an opcode runs past its end or a scope is left open.
Result<std::vector<uint8_t>> StandardDefaultsLayout(Bytes formsPackage, const BufferStoreName& store, DefaultText text);

}  // namespace vorn::ifr
