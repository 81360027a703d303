// UEFI variables as the runtime services keep them: the buffer-size protocol of GetVariable, the
// attribute rules of SetVariable, deletion, append, enumeration in store order, write protection
// and a limited store. Tests read and seed variables here without going through those rules.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/uefi/system_table.h"

namespace vorn::testfw {

class VariableStore {
 public:
  struct Variable {
    std::u16string name;
    efi::Guid vendor;
    uint32_t attributes;
    std::vector<uint8_t> data;
  };

  // Room for names and data together, and for one variable, as a small flash store would give.
  static constexpr size_t kDefaultCapacity = 256 * 1024;
  static constexpr size_t kMaximumVariableSize = 64 * 1024;

  // ---- The services ----------------------------------------------------------------------------
  efi::Status Get(const char16_t* name, const efi::Guid* vendor, uint32_t* attributes, uintptr_t* dataSize,
                  void* data) const;
  efi::Status GetNextName(uintptr_t* nameSize, char16_t* name, efi::Guid* vendor) const;
  efi::Status Set(const char16_t* name, const efi::Guid* vendor, uint32_t attributes, uintptr_t dataSize,
                  const void* data);
  efi::Status QueryInfo(uint32_t attributes, uint64_t* maximumStorage, uint64_t* remaining,
                        uint64_t* maximumVariableSize) const;

  // ---- For tests -------------------------------------------------------------------------------
  // Writes a variable as it stands, bypassing the rules and the fault counter.
  void Seed(const std::u16string& name, const efi::Guid& vendor, uint32_t attributes, std::vector<uint8_t> data);
  std::optional<std::vector<uint8_t>> Read(const std::u16string& name, const efi::Guid& vendor) const;
  std::optional<uint32_t> AttributesOf(const std::u16string& name, const efi::Guid& vendor) const;
  void Erase(const std::u16string& name, const efi::Guid& vendor);
  // SetVariable on it fails with EFI_WRITE_PROTECTED from now on, as for a locked variable.
  void WriteProtect(const std::u16string& name, const efi::Guid& vendor);
  // The n-th SetVariable from now (1 = the next) fails with `status` and changes nothing; 0 disarms.
  void FailWrite(uint64_t nth, efi::Status status) {
    failCountdown_ = nth;
    failStatus_ = status;
  }
  void SetCapacity(size_t bytes) { capacity_ = bytes; }
  // A power cycle: variables without the non-volatile attribute are gone.
  void DropVolatile();
  const std::vector<Variable>& All() const { return variables_; }
  // SetVariable calls that changed the store.
  uint64_t Writes() const { return writes_; }
  // True while a failure asked for by FailWrite has not happened yet.
  bool FailureArmed() const { return failCountdown_ != 0; }

 private:
  Variable* FindVariable(std::u16string_view name, const efi::Guid& vendor);
  const Variable* FindVariable(std::u16string_view name, const efi::Guid& vendor) const;
  size_t UsedBytes() const;
  bool IsProtected(std::u16string_view name, const efi::Guid& vendor) const;

  std::vector<Variable> variables_;  // in store order
  std::vector<std::pair<std::u16string, efi::Guid>> protected_;
  size_t capacity_ = kDefaultCapacity;
  uint64_t failCountdown_ = 0;
  efi::Status failStatus_ = efi::status::kDeviceError;
  uint64_t writes_ = 0;
};

}  // namespace vorn::testfw
