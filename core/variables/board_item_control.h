// "SIBoardItemControl", the board's switches for items of the POST screen and of setup (29 bytes,
// read only). The engine reads the bytes named here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/uefi/base.h"
#include "platform/uefi/setup_variables.h"

namespace vorn::engine {

using efi::kBoardItemControlGuid;
using efi::kBoardItemControlName;

struct BoardItemControlVariable {
  uint8_t reserved0;
  uint8_t bootMenuKeyAllowed;  // 1: F8 opens the boot menu from the dashboard
  uint8_t reserved2[5];
  uint8_t postPromptShown;  // 7: the hot-key prompt stays on the POST screen
  uint8_t reserved8;
  uint8_t boardItemGui;  // 9: 1 leaves the header mark out of the setup frames
  uint8_t reserved10[11];
  uint8_t masterPasswordStateShown;  // 21: 1 shows whether a drive's master password is set
  uint8_t reserved22[7];
};
static_assert(sizeof(BoardItemControlVariable) == 29);
static_assert(offsetof(BoardItemControlVariable, bootMenuKeyAllowed) == 1);
static_assert(offsetof(BoardItemControlVariable, postPromptShown) == 7);
static_assert(offsetof(BoardItemControlVariable, boardItemGui) == 9);
static_assert(offsetof(BoardItemControlVariable, masterPasswordStateShown) == 21);

// The switches; nothing when the variable is absent or shorter than the switches.
std::optional<BoardItemControlVariable> BoardItemControlRead();

}  // namespace vorn::engine
