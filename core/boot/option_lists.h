// Run-time option lists: the one-of options of questions whose choices exist only at run time
// (the language, the boot and driver priorities, the devices of a legacy group), built from the
// engine's tables with their texts registered in HII, and the engine's language list they use.
// The options are IFR opcodes made from the question's own first option, so that they carry its
// value type; the caller puts them in the control's private copy of its opcodes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/base/bytes.h"
#include "platform/base/result.h"
#include "platform/uefi/protocols/hii.h"

namespace vorn::engine {

// One option of a list: its text, its u16 value and whether it is the question's default.
struct RunTimeOption {
  efi::StringId text = 0;
  uint16_t value = 0;
  bool isDefault = false;
};

// A copy of `templateOption` (the question's first ONE_OF_OPTION) for each option with its text,
// flags and value set, then an END opcode. Fails when the template is not a ONE_OF_OPTION with
// room for a u16 value.
Result<std::vector<uint8_t>> OneOfOptionsBuild(Bytes templateOption, std::span<const RunTimeOption> options);

// (Re)builds the language list from "PlatformLangCodes", else "PlatformLang", else "en-US": each
// language's code and its own name, which is registered in the engine's package.
void LanguageListBuild();

// The languages of the list, values their positions; no default. The names are texts of the
// engine's package, or of `package` for a question of another package's forms.
std::vector<RunTimeOption> LanguageOptions();
std::vector<RunTimeOption> LanguageOptions(efi::HiiHandle package);
// Every visible boot option in table order, then "Disabled" (the boot placeholder); the option at
// table position `slot` is the default. Texts live in the control's package `handle`.
std::vector<RunTimeOption> BootOrderOptions(efi::HiiHandle handle, uint16_t slot);
std::vector<RunTimeOption> DriverOrderOptions(efi::HiiHandle handle, uint16_t slot);

// The devices of the selected legacy group, then "Disabled"; nothing while no group of the boot
// table is selected. `variableOffsetShift` is what a ONE_OF question adds to its variable offset,
// so that its slots count from the start of "LegacyDevOrder".
struct LegacyDeviceOptionList {
  std::vector<RunTimeOption> options;
  uint16_t variableOffsetShift = 0;
};
std::optional<LegacyDeviceOptionList> LegacyDeviceOptions(efi::HiiHandle handle, uint16_t slot);

// Forgets the string ids the boot and driver lists keep (the tables were loaded again).
void OptionListNamesForget();

}  // namespace vorn::engine
