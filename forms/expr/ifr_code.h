// Where the IFR of a record lives. A control's opcode and condition pointers point into the
// checked forms package of its form set, or into a private copy the engine made of a control's
// opcodes to build options at run time. Expressions are evaluated within these bytes and never
// read past them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "forms/ifr/ifr_op.h"
#include "platform/base/bytes.h"
#include "platform/base/result.h"
#include "platform/uefi/protocols/hii.h"

namespace vorn::engine {

struct IfrCode {
  Bytes code;     // the whole package or copy
  size_t offset;  // of the address asked about
};

// The bytes that hold `address`: the form set's package of the package list `handle`, or an
// opcode copy. Nothing for an address in neither.
std::optional<IfrCode> IfrCodeOf(efi::HiiHandle handle, const uint8_t* address);

// The opcode at an offset of the code when its length is sound and it lies within the code.
inline std::optional<IfrOp> IfrCodeOpAt(Bytes code, size_t at) {
  if (at > code.size() || code.size() - at < sizeof(ifr::OpHeader)) return std::nullopt;
  const IfrOp op(code.data() + at);
  if (op.Length() < sizeof(ifr::OpHeader) || op.Length() > code.size() - at) return std::nullopt;
  return op;
}

// Calls visit(op, depth) for each opcode inside the scope of the opcode at `code.offset`, nested
// ones included (depth 1 directly inside, an END at the depth of what it closes), until visit
// returns false, the scope closes or the code ends.
template <typename Visit>
void IfrCodeForEachInScope(const IfrCode& code, Visit visit) {
  const auto open = IfrCodeOpAt(code.code, code.offset);
  if (!open || !open->OpensScope()) return;
  int depth = 1;
  for (size_t at = code.offset + open->Length();;) {
    const auto op = IfrCodeOpAt(code.code, at);
    if (!op) return;
    if (op->Is(Opcode::End) && depth == 1) return;
    if (!visit(*op, depth)) return;
    if (op->OpensScope()) ++depth;
    if (op->Is(Opcode::End)) --depth;
    at += op->Length();
  }
}

// A zeroed pool block of `size` bytes that IfrCodeOf knows, kept until the copies are released.
Result<uint8_t*> IfrCodeCopyMake(size_t size);
// Frees every copy (with the parsed forms, and at teardown).
void IfrCodeCopiesRelease();

}  // namespace vorn::engine
