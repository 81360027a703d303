// What the HII services ask of the boot services, through the same table the driver uses: pool
// blocks that callers free themselves, and protocols on handles.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/base/bytes.h"
#include "platform/uefi/system_table.h"

namespace vorn::testfw {

class BootCalls {
 public:
  explicit BootCalls(efi::BootServices& boot) : boot_(&boot) {}

  // Boot-services pool; null when the pool refuses.
  void* Allocate(size_t size) const;
  void Free(const void* block) const;
  // A pool copy of a text with its terminator; null when the pool refuses.
  efi::Char16* CopyText(std::u16string_view text) const;
  void* Protocol(efi::Handle handle, const efi::Guid& guid) const;
  std::vector<efi::Handle> HandlesWith(const efi::Guid& guid) const;

 private:
  efi::BootServices* boot_;
};

// The buffer-size protocol: copies when `*size` is enough, else asks for the size needed. Either
// way `*size` ends as the size of the data.
efi::Status CopyWithSize(Bytes data, void* buffer, uintptr_t* size);

}  // namespace vorn::testfw
