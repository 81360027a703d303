#include "forms/expr/ifr_code.h"

#include "forms/parse/parse_manager.h"
#include "platform/services/pool_array.h"

namespace vorn::engine {
namespace {

struct CodeCopy {
  uint8_t* block;
  size_t size;
};

fw::PoolArray<CodeCopy>& Copies() {
  static fw::PoolArray<CodeCopy> copies;
  return copies;
}

std::optional<IfrCode> Within(const uint8_t* base, size_t size, const uint8_t* address) {
  const auto at = reinterpret_cast<uintptr_t>(address);
  const auto start = reinterpret_cast<uintptr_t>(base);
  if (base == nullptr || at < start || at - start >= size) return std::nullopt;
  return IfrCode{Bytes(base, size), size_t(at - start)};
}

}  // namespace

std::optional<IfrCode> IfrCodeOf(efi::HiiHandle handle, const uint8_t* address) {
  if (address == nullptr) return std::nullopt;
  for (const FormSetEntry* entry : FormSetEntries()) {
    if (entry->handle != handle || !entry->HasPackage()) continue;
    if (auto code = Within(entry->package.get(), entry->packageSize, address)) return code;
  }
  for (const CodeCopy& copy : Copies())
    if (auto code = Within(copy.block, copy.size, address)) return code;
  return std::nullopt;
}

Result<uint8_t*> IfrCodeCopyMake(size_t size) {
  auto block = TRY(fw::PoolNew<uint8_t>(size));
  TRY(Copies().Append(CodeCopy{block.get(), size}));
  return block.release();
}

void IfrCodeCopiesRelease() {
  for (const CodeCopy& copy : Copies()) fw::PoolFree(copy.block);
  Copies().Clear();
}

}  // namespace vorn::engine
