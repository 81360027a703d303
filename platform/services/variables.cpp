#include "platform/services/variables.h"

namespace vorn::fw {

Result<VariableData> VariableReadAlloc(const efi::Char16* name, const efi::Guid& vendor) {
  uintptr_t size = 0;
  const efi::Status query = Runtime().GetVariable(name, &vendor, nullptr, &size, nullptr);
  if (query != status::kBufferTooSmall) return Fail(efi::IsError(query) ? query : status::kNotFound);

  VariableData variable;
  variable.data = TRY(PoolNew<uint8_t>(size + 1));
  TRY_STATUS(Runtime().GetVariable(name, &vendor, &variable.attributes, &size, variable.data.get()));
  variable.size = size;
  return variable;
}

Result<void> VariableWrite(const efi::Char16* name, const efi::Guid& vendor, uint32_t attributes, Bytes value) {
  const efi::Status written = Runtime().SetVariable(name, &vendor, attributes, value.size(), value.data());
  if (value.empty() && written == status::kNotFound) return Ok();
  return Check(written);
}

}  // namespace vorn::fw
