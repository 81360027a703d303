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

}  // namespace vorn::fw
