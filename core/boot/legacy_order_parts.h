// Pieces the legacy-order modules share: the groups of a "LegacyDevOrder" value as far as they are
// well formed, their entries, the BBS device type of an option and the stored variables they read.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/boot/boot_options.h"
#include "core/boot/legacy_groups.h"
#include "platform/services/variables.h"

namespace vorn::engine {

inline bool IsDisabledEntry(uint16_t entry) { return entry >= kLegacyDisabledEntries; }
// The BBS table index an entry names (a disabled entry carries it in its low byte).
inline uint16_t EntryBbsIndex(uint16_t entry) { return entry & 0x00FF; }

// The groups of the value in order; nothing when one of them is malformed (its length is too
// small or runs past the end), as then the rest of the value cannot be walked.
std::optional<std::vector<LegacyGroupView>> LegacyGroupsOf(Bytes order);
std::vector<uint16_t> GroupEntries(Bytes order, const LegacyGroupView& group);
// The value's group at the option's place in it; nothing when no whole group is there.
std::optional<LegacyGroupView> OptionGroup(Bytes order, const BootOptionRecord& option);

// The BBS device type of a BBS option (the first field of its BBS node).
std::optional<uint16_t> BbsDeviceTypeOf(const BootOptionRecord& option);

std::optional<fw::VariableData> StoredLegacyDevOrder();
// The stored "BootOrder" as option numbers (an odd last byte is dropped).
std::optional<std::vector<uint16_t>> StoredBootOrder();

}  // namespace vorn::engine
