// Fields of IFR question opcodes that the engine reads wherever it touches a question's storage:
// how many bytes the question occupies in its variable, and at which offset. An opcode is read
// only within the length its header gives; a field beyond it reads as 0.
#pragma once

#include <cstdint>

#include "platform/uefi/ifr.h"

namespace vorn::engine {

// The engine page the front end shows (EngineCurrentPageIndex): name/value stores are bound to
// the package list of that page.
uint32_t& EngineCurrentPageIndex();

// Bytes the question occupies in its variable: ONE_OF and NUMERIC by their size bits, CHECKBOX 1,
// PASSWORD and STRING two bytes a character, DATE 4, TIME 3; 0 for everything else (ordered lists
// are sized by their callers).
uint16_t IfrGetStorageWidth(const efi::ifr::OpHeader* opcode);

// The question's byte offset in its variable (its VarStoreInfo); 0 for a question whose store is a
// name/value store of the current page's package list, which has no offsets, and for opcodes that
// are not questions.
uint16_t IfrGetVarOffset(const efi::ifr::OpHeader* opcode);
// The offset of a question that has no storage.
inline constexpr uint16_t kNoVarOffset = 0xFFFF;

// A control record's opcode pointer, or null.
inline const efi::ifr::OpHeader* ControlOpcode(uint64_t opcode) {
  return reinterpret_cast<const efi::ifr::OpHeader*>(static_cast<uintptr_t>(opcode));
}

}  // namespace vorn::engine
