// Reading a UEFI variable whole: a size query, then a pool buffer of the size the store reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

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

// SetVariable with the value; an empty value deletes the variable, and deleting one that is not
// there is no failure.
Result<void> VariableWrite(const efi::Char16* name, const efi::Guid& vendor, uint32_t attributes, Bytes value);

}  // namespace vorn::fw
