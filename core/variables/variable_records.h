// The setup variables' records in the engine's current variable list: lookup by index, their
// names, and where each one is stored, in NVRAM by the engine itself or behind a driver's HII
// Config Access.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/setup_data/records.h"
#include "platform/base/result.h"

namespace vorn::engine {

// Non-volatile, boot-service and runtime access: what a record's attributes of 0 stand for.
inline constexpr uint32_t kDefaultVariableAttributes = 7;

// The number of variables of the current variable list; 0 before the setup data is read.
uint32_t VariableCount();

// EFI_INVALID_PARAMETER at or beyond the count.
Result<VariableRecord*> VariableRecordAt(uint32_t index);

// The record's name up to its terminator, at most its field's capacity.
std::u16string VariableName(const VariableRecord& record);

// The attributes the variable is written with.
uint32_t VariableAttributes(const VariableRecord& record);

// True when the engine reads and writes the variable itself with the runtime variable services;
// otherwise the variable belongs to a driver and goes through HII Config Access.
bool VarIsNvramBacked(uint32_t index, const VariableRecord& record);

// The varstore id that marks the variable whose first u16 says that setup changed something.
inline constexpr uint32_t kSetupChangedStoreId = 0xF017;

struct FoundVariable {
  VariableRecord* record;
  uint32_t index;
};
// The first variable whose varstore id is kSetupChangedStoreId.
std::optional<FoundVariable> VarFindByStoreId();

}  // namespace vorn::engine
