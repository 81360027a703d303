// Boot-flow requests: the "BootFlow" variable (or a key at POST) asks the POST flow to open a setup
// page, to stop waiting, to boot the option a hot key chose, to show the boot menu. One constant
// table says what the POST wait does with each request, and what happens once every boot option
// has failed.
#pragma once

#include <cstdint>

#include "platform/base/result.h"
#include "platform/uefi/base.h"
#include "platform/uefi/protocols/hii.h"

namespace vorn::engine {

inline constexpr efi::Guid kBootFlowVariableGuid = {
    0xEF152FB4, 0x7B2F, 0x427D, {0xBD, 0xB4, 0x7E, 0x0A, 0x05, 0x82, 0x6E, 0x64}};
inline constexpr efi::Guid kTpmBootFlowVariableGuid = {
    0xB6460A49, 0x0AC1, 0x484F, {0xAE, 0x58, 0xF1, 0x6E, 0xB2, 0x39, 0xDB, 0x3D}};

struct BootFlowEntry;
using BootFlowCallback = efi::Status (*)(const BootFlowEntry& row);

struct BootFlowEntry {
  uint32_t value;
  uint16_t formSetClass;  // the setup page a request opens: its form set's class, subclass and form
  uint16_t formSetSubclass;
  uint16_t formId;
  efi::StringId messageToken;  // a box of the engine's strings shown first, when not 0
  uint16_t messageSeconds;     // how long the box stays; 0 keeps it
  bool goToPage;
  bool useCallbackStatus;  // the wait goes on with the callback's status, else setup only
  bool notStartedOnFail;   // after every option failed: wait for a key and try again
  bool bootDefaultFile;    // after every option failed: the removable-media file, then the default file
  bool stopWait;
  BootFlowCallback callback;
};

// "BootFlow" (0 when absent), or "TPMBootFlow" when that is there and not 0.
uint32_t BootFlowValue();
// The row of a request; the table's end is never matched.
const BootFlowEntry* BootFlowRow(uint32_t value);

Result<uint32_t> BootFlowRead();
Result<void> BootFlowWrite(uint32_t value);

// What the wait does with this boot's request: EFI_SUCCESS to go on, EFI_UNSUPPORTED for setup
// only, EFI_NOT_STARTED to stop waiting and boot, or the callback's status.
efi::Status BootFlowAction();
// The same for one row of the table.
efi::Status BootFlowRowAction(const BootFlowEntry& row);
// Whether a row's message box stands (it closes by itself when its seconds are over).
bool BootFlowMessageShown();
// Closes the row's message box and its timer.
void BootFlowMessageRelease();
// After every boot option failed: EFI_SUCCESS without a request, EFI_NOT_STARTED to wait for a
// key and try again, else EFI_UNSUPPORTED.
efi::Status BootFlowFailAction();
// Setup is to open at the first page of the row's form set and form.
void BootFlowPageSelect(const BootFlowEntry& row);
// The boot menu asked for at POST opens setup, unless a user password alone stands in the way.
efi::Status BootMenuRequest(const BootFlowEntry& row);

// The firmware-volume file booted when nothing else could be, the volume's shell.
inline constexpr efi::Guid kDefaultBootFileGuid = {
    0xC57AD6B7, 0x0515, 0x40A8, {0x9D, 0x21, 0x55, 0x16, 0x52, 0x85, 0x4E, 0x37}};

inline constexpr efi::Char16 kBootFlowVariableName[] = u"BootFlow";

}  // namespace vorn::engine
