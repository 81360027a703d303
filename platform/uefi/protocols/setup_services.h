// The setup services: a table of ten members that the graphical setup installs on its image
// handle once it has prepared setup, so that board drivers can read and write the setup variables
// through the engine's cache, show a message or a text-entry box in the front end's style, load
// the standard defaults and run the overclocking-profile page with a codec of their own. Other
// drivers call the members by position; the order and signatures are the contract.
#pragma once

#include "platform/uefi/base.h"
#include "platform/uefi/protocols/hii.h"

namespace efi {

inline constexpr Guid kSetupServicesProtocolGuid = {
    0x451175CF, 0x377B, 0x4BBC, {0xB0, 0xC3, 0xF5, 0x92, 0xC4, 0x92, 0x08, 0x71}};
// Installed and at once uninstalled when the services are there.
inline constexpr Guid kSetupServicesReadyGuid = {
    0x56A12F31, 0x1AE8, 0x47E8, {0xAB, 0x28, 0x4A, 0xAF, 0x6B, 0xDA, 0xA8, 0x34}};

// The engine's live variable tables: the working cache (one {data, size} entry an index) and the
// variable list (u32 count, then u32 offsets from the list's start to each VariableRecord).
struct SetupVariableTables {
  void* workingCache;
  const void* variableList;
};

// The message record the message-box member reads: its two tokens and the package they name
// (all ones: the setup driver's own).
struct MessageBoxRecord {
  uint16_t reserved0;
  StringId titleToken;
  uint32_t reserved1;
  HiiHandle handle;
  StringId textToken;
  uint16_t reserved2;
  uint32_t reserved3;
};
static_assert(sizeof(MessageBoxRecord) == 24);
static_assert(offsetof(MessageBoxRecord, handle) == 8 && offsetof(MessageBoxRecord, textToken) == 16);

// A board driver's profile codec: mode 0 loads (*buffer, *size: the file; 0 success, -1 damaged,
// -2 another platform, -3 another processor family), mode 1 saves (the callback names its data).
using OcProfileCallback = int64_t EFIAPI (*)(uintptr_t mode, uintptr_t* size, void** buffer);

// Input-state bits: the graphical edit box commits after "+" or "-".
namespace setup_input_state {
inline constexpr uint64_t kPlusKeyCommit = 1u << 0;
inline constexpr uint64_t kMinusKeyCommit = 1u << 1;
}  // namespace setup_input_state

struct SetupServicesProtocol {
  Status EFIAPI (*GetVariableTables)(SetupVariableTables* tables);
  Status EFIAPI (*WriteVariable)(uint32_t index, const void* data, uintptr_t size);
  void* EFIAPI (*ReadVariable)(uint32_t index, uintptr_t* size);
  uint8_t EFIAPI (*PostMessageBox)(const MessageBoxRecord* box, uint8_t type);
  // The working-cache value of the named variable, edited in place by the caller; EFI_NOT_FOUND
  // when setup has no such variable.
  Status EFIAPI (*FindVariable)(const Char16* name, const Guid* vendor, void** buffer, uintptr_t* size);
  uint64_t EFIAPI (*GetInputState)();
  Status EFIAPI (*Reserved)();
  Status EFIAPI (*InputTextDialog)(HiiHandle handle, StringId title, StringId prompt, Char16* buffer,
                                   uintptr_t maximumLength);
  Status EFIAPI (*LaunchOcProfile)(OcProfileCallback callback);
  Status EFIAPI (*LoadDefaults)();
};
static_assert(offsetof(SetupServicesProtocol, FindVariable) == 32);
static_assert(sizeof(SetupServicesProtocol) == 80);

}  // namespace efi
