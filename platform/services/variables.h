// Reading a UEFI variable whole: a size query, then a pool buffer of the size the store reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/base/bytes.h"
#include "platform/services/firmware.h"

namespace vorn::fw {

struct VariableData {
  PoolPtr<uint8_t> data;  // size + 1 bytes, the last one zero, so that a text value is terminated
  size_t size = 0;
  uint32_t attributes = 0;

  Bytes bytes() const { return Bytes(data.get(), size); }
};

// Fails with the store's status when the variable is absent or cannot be read; the buffer is
// freed on every failure.
Result<VariableData> VariableReadAlloc(const efi::Char16* name, const efi::Guid& vendor);

// Walks every variable's name and vendor in the store's order with GetNextVariableName, from an
// 80-byte name buffer grown to whatever size the store asks for. The walk ends at EFI_NOT_FOUND (or
// any other error). `visit` gets a name that is null-terminated and must not write variables.
using VariableNameVisitor = void (*)(void* context, const efi::Char16* name, const efi::Guid& vendor);
void ForEachVariableName(VariableNameVisitor visit, void* context);

template <typename Visit>
void ForEachVariableName(Visit&& visit) {
  ForEachVariableName(
      [](void* context, const efi::Char16* name, const efi::Guid& vendor) {
        (*static_cast<std::remove_reference_t<Visit>*>(context))(name, vendor);
      },
      &visit);
}

// SetVariable with the value; an empty value deletes the variable, and deleting one that is not
// there is no failure.
Result<void> VariableWrite(const efi::Char16* name, const efi::Guid& vendor, uint32_t attributes, Bytes value);

}  // namespace vorn::fw
