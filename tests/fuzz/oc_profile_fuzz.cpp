// An overclocking profile file from a USB drive, handed to the board's profile codec as the profile
// page hands it a chosen file, with setup's "Setup" behind the setup services to apply it to. The
// first byte's low bit asks for the file's checksum and size to be made right first, so that the
// checks behind them are reached too; then the codec saves the settings and loads its own file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "board/forms/board_forms.h"
#include "board/oc_profile.h"
#include "platform/uefi/protocols/setup_services.h"
#include "tests/fuzz/fuzz_firmware.h"

namespace {

constexpr size_t kHeaderSize = 40, kDataSizeAt = 32, kChecksumAt = 36;
constexpr size_t kSetupSize = 439;
std::vector<uint8_t>* gSetup = nullptr;

efi::Status EFIAPI FindVariable(const efi::Char16* name, const efi::Guid* vendor, void** buffer, uintptr_t* size) {
  if (std::u16string_view(name) != vorn::board::kSetupVariableName || *vendor != vorn::board::kSetupVariableGuid)
    return efi::status::kNotFound;
  *buffer = gSetup->data();
  *size = gSetup->size();
  return efi::status::kSuccess;
}

void FixChecksum(std::vector<uint8_t>& file) {
  if (file.size() < kHeaderSize) return;
  const uint32_t dataSize = uint32_t(file.size() - kHeaderSize);
  uint32_t hash = 2166136261u;
  for (size_t i = kHeaderSize; i < file.size(); ++i) hash = (hash ^ file[i]) * 16777619u;
  std::memcpy(file.data() + kDataSizeAt, &dataSize, sizeof dataSize);
  std::memcpy(file.data() + kChecksumAt, &hash, sizeof hash);
}

int64_t Load(std::vector<uint8_t>& file) {
  uintptr_t size = file.size();
  void* buffer = file.data();
  return vorn::board::OcProfileCallback(0, &size, &buffer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::vector<uint8_t> file(data + 1, data + size);
  if (data[0] & 1) FixChecksum(file);
  std::vector<uint8_t> setup(kSetupSize, 0x5A);
  gSetup = &setup;
  vorn::fuzz::InFirmware([&](vorn::testfw::Machine& machine) {
    efi::SetupServicesProtocol services{};
    services.FindVariable = FindVariable;
    efi::Handle handle = nullptr;
    if (efi::IsError(machine.Install(&handle, efi::kSetupServicesProtocolGuid, &services))) return;
    (void)Load(file);
    uintptr_t savedSize = 0;
    void* saved = nullptr;
    if (vorn::board::OcProfileCallback(1, &savedSize, &saved) == 0 && saved != nullptr) {
      std::vector<uint8_t> own(static_cast<uint8_t*>(saved), static_cast<uint8_t*>(saved) + savedSize);
      (void)Load(own);
    }
    machine.Uninstall(handle, efi::kSetupServicesProtocolGuid, &services);
  });
  gSetup = nullptr;
  return 0;
}
