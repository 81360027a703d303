// Key options: the UEFI Key#### variables that bind a key, with its shift state, to a boot option.
// The engine collects the valid ones into a table that the POST key poll matches pressed keys
// against, and says in "BootOptionSupport" that it does.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/uefi/base.h"

namespace vorn::engine {

struct KeyOptionRecord {
  uint16_t scanCode = 0;     // the OR of the option's keys' scan codes
  uint16_t unicodeChar = 0;  // the OR of their characters
  uint32_t shiftState = 0;   // the shift-state bits the keys want, marked valid
  uint16_t bootOption = 0;
  uint32_t bootOptionCrc = 0;
};

std::vector<KeyOptionRecord>& EngineKeyOptions();

// Empties the table, sets the key-option bit of "BootOptionSupport" and collects every Key####.
void KeyOptionsLoad();
// Reads one Key#### and adds its record when it is whole and names the current value of its boot
// option by CRC.
void KeyOptionAdd(const efi::Char16* name);

// "Key" and four hex digits, the prefix in any case.
bool IsKeyOptionName(std::u16string_view name);

}  // namespace vorn::engine
