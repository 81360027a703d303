// The standard defaults ("Load Optimized Defaults") and the manufacturing defaults, one cache array
// each, built from three sources in rising priority: the stored values, the defaults that every
// control's IFR carries, and the firmware's default stores. The default boot, driver and legacy
// orders come from variables of their own.
#pragma once

#include <cstdint>

#include "core/defaults/nvar_store.h"
#include "core/setup_data/records.h"
#include "core/variables/var_cache_entry.h"

namespace vorn::engine {

inline constexpr efi::Guid kDefaultStoreGuid = {
    0x4599D26F, 0x1A11, 0x49B8, {0xB9, 0x1F, 0x85, 0x87, 0x45, 0xCF, 0xF8, 0x24}};
inline constexpr const char16_t* kStandardDefaultsName = u"StdDefaults";
inline constexpr const char16_t* kManufacturingDefaultsName = u"MfgDefaults";

inline constexpr efi::Guid kDefaultBootOrderGuid = {
    0x45CF35F6, 0x0D6E, 0x4D04, {0x85, 0x6A, 0x03, 0x70, 0xA5, 0xB1, 0x6F, 0x53}};
inline constexpr efi::Guid kDefaultDriverOrderGuid = {
    0xDE788BED, 0xB6E2, 0x4290, {0xBD, 0xC8, 0x2A, 0xBB, 0x65, 0xD6, 0x21, 0x78}};
inline constexpr efi::Guid kDefaultLegacyDevOrderGuid = {
    0x3C4EAD08, 0x45AE, 0x4315, {0x8D, 0x15, 0xA6, 0x0E, 0xAA, 0x8C, 0xAF, 0x69}};

// Bytes 0-79 of the engine's own variable hold the two setup passwords.
inline constexpr size_t kPasswordFieldsSize = 80;

// Rebuilds both default arrays, then the default orders, and keeps the platform language for a
// later discard. EFI_OUT_OF_RESOURCES when the arrays cannot be had.
Result<void> DefaultsLoad();

// Both arrays from the stored values, the controls' defaults and the default stores. A default
// store that is missing or damaged leaves the values of the earlier sources.
Result<void> DefaultsFromStore();

// Lays the store's value of the variable over `entry`: a longer value replaces it, a shorter one
// overwrites its first bytes. The passwords of the engine's own variable never come from a store.
void DefaultFromStoreApply(uint32_t index, const NvarStore& store, VarCacheEntry& entry);

// The defaults of the controls of a page added at run time; variables above `firstNewIndex` are
// new and take the standard default in the working cache too.
void PageDefaultsApply(const PageRecord& page, uint32_t firstNewIndex);

// Before booting with an engine variable too short for the quiet-boot mode: parse the forms again,
// load the defaults, rebuild the cache over them and store the engine variable at its full size.
Result<void> SetupDataPrepare();

}  // namespace vorn::engine
