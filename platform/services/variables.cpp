#include "platform/services/variables.h"

#include <algorithm>
#include <vector>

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

void ForEachVariableName(VariableNameVisitor visit, void* context) {
  constexpr size_t kFirstNameBytes = 80;
  std::vector<efi::Char16> name(kFirstNameBytes / sizeof(efi::Char16), 0);
  efi::Guid vendor{};
  for (;;) {
    uintptr_t size = name.size() * sizeof(efi::Char16);
    efi::Status status = Runtime().GetNextVariableName(&size, name.data(), &vendor);
    if (status == status::kBufferTooSmall) {
      // The buffer keeps the previous name, which the next call continues from.
      name.resize(std::max(name.size(), size / sizeof(efi::Char16) + 1), 0);
      size = name.size() * sizeof(efi::Char16);
      status = Runtime().GetNextVariableName(&size, name.data(), &vendor);
    }
    if (efi::IsError(status)) return;
    // A name without a terminator in the buffer cannot be continued from: the walk ends there.
    if (std::find(name.begin(), name.end(), efi::Char16(0)) == name.end()) return;
    visit(context, name.data(), vendor);
  }
}

Result<void> VariableWrite(const efi::Char16* name, const efi::Guid& vendor, uint32_t attributes, Bytes value) {
  const efi::Status written = Runtime().SetVariable(name, &vendor, attributes, value.size(), value.data());
  if (value.empty() && written == status::kNotFound) return Ok();
  return Check(written);
}

}  // namespace vorn::fw
