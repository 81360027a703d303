#include "core/variables/variable_records.h"

#include "forms/records/form_tables.h"

namespace vorn::engine {
namespace {

// Indexes whose variables the engine stores itself whatever their records say: the fixed
// variables of the POST, boot and language flows.
constexpr bool IsEngineStoredIndex(uint32_t index) {
  return (index >= 1 && index <= 15) || (index >= 22 && index <= 25) || (index >= 47 && index <= 54);
}

}  // namespace

uint32_t VariableCount() { return Forms().VariableCount(); }

Result<VariableRecord*> VariableRecordAt(uint32_t index) {
  if (index >= VariableCount()) return Fail(status::kInvalidParameter);
  return Forms().Variable(index);
}

std::u16string VariableName(const VariableRecord& record) {
  size_t length = 0;
  while (length < kVariableNameCapacity && record.name[length] != 0) ++length;
  return std::u16string(record.name, length);
}

uint32_t VariableAttributes(const VariableRecord& record) {
  return record.attributes == 0 ? kDefaultVariableAttributes : record.attributes;
}

bool VarIsNvramBacked(uint32_t index, const VariableRecord& record) {
  return (record.flags & variable_flag::kEfiStore) != 0 || IsEngineStoredIndex(index);
}

std::optional<FoundVariable> VarFindByStoreId() {
  const uint32_t count = VariableCount();
  for (uint32_t index = 0; index < count; ++index) {
    const auto found = VariableRecordAt(index);
    if (!found) continue;
    VariableRecord* record = *found;
    if (record->varStoreId == kSetupChangedStoreId) return FoundVariable{record, index};
  }
  return std::nullopt;
}

}  // namespace vorn::engine
