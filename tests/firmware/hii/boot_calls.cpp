#include "tests/firmware/hii/boot_calls.h"

#include <cstring>

namespace vorn::testfw {

void* BootCalls::Allocate(size_t size) const {
  void* block = nullptr;
  if (efi::IsError(boot_->AllocatePool(efi::MemoryType::BootServicesData, size, &block))) return nullptr;
  return block;
}

void BootCalls::Free(const void* block) const {
  if (block != nullptr) boot_->FreePool(const_cast<void*>(block));
}

efi::Char16* BootCalls::CopyText(std::u16string_view text) const {
  auto* out = static_cast<efi::Char16*>(Allocate((text.size() + 1) * sizeof(efi::Char16)));
  if (out == nullptr) return nullptr;
  std::memcpy(out, text.data(), text.size() * sizeof(efi::Char16));
  out[text.size()] = 0;
  return out;
}

void* BootCalls::Protocol(efi::Handle handle, const efi::Guid& guid) const {
  void* interface = nullptr;
  if (handle == nullptr || efi::IsError(boot_->HandleProtocol(handle, &guid, &interface))) return nullptr;
  return interface;
}

std::vector<efi::Handle> BootCalls::HandlesWith(const efi::Guid& guid) const {
  uintptr_t count = 0;
  efi::Handle* buffer = nullptr;
  if (efi::IsError(boot_->LocateHandleBuffer(efi::LocateSearchType::ByProtocol, &guid, nullptr, &count, &buffer)))
    return {};
  std::vector<efi::Handle> handles(buffer, buffer + count);
  Free(buffer);
  return handles;
}

efi::Status CopyWithSize(Bytes data, void* buffer, uintptr_t* size) {
  const uintptr_t available = *size;
  *size = data.size();
  if (available < data.size()) return efi::status::kBufferTooSmall;
  if (!data.empty()) std::memcpy(buffer, data.data(), data.size());
  return efi::status::kSuccess;
}

}  // namespace vorn::testfw
