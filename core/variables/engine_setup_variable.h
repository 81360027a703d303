// "ZOLWVKSetup", the engine's own variable: the two stored passwords and the quiet-boot logo mode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/uefi/base.h"
#include "platform/uefi/setup_variables.h"

namespace vorn::engine {

using efi::kEngineSetupVariableGuid;
using efi::kEngineSetupVariableName;

inline constexpr size_t kPasswordFieldSize = 40;  // 20 UTF-16 characters, stored encoded

struct EngineSetupVariable {
  uint8_t userPassword[kPasswordFieldSize];
  uint8_t administratorPassword[kPasswordFieldSize];
  uint8_t logoMode;  // LogoMode
};
static_assert(sizeof(EngineSetupVariable) == efi::kEngineSetupVariableSize);
static_assert(offsetof(EngineSetupVariable, logoMode) == 80);

// What the POST screen shows while the machine starts.
enum class LogoMode : uint8_t {
  TextScreen = 0,  // the text POST screen
  QuietBoot = 1,   // the logo, as the file has it
  ScaledLogo = 2,  // the logo scaled to the screen, announced to the OS in the boot logo table
};

// The logo mode byte as stored; nothing when the variable is absent or too short to hold it.
std::optional<LogoMode> ReadLogoMode();

}  // namespace vorn::engine
