#include "core/variables/variable_records.h"

#include "forms/records/form_tables.h"

namespace vorn::engine {
uint32_t VariableCount() { return Forms().VariableCount(); }

Result<VariableRecord*> VariableRecordAt(uint32_t index) {
  if (index >= VariableCount()) return Fail(status::kInvalidParameter);
  return Forms().Variable(index);
}

uint32_t VariableAttributes(const VariableRecord& record) {
  return record.attributes == 0 ? kDefaultVariableAttributes : record.attributes;
}

std::optional<FoundVariable> VarFindByStoreId() {
  const uint32_t count = VariableCount();
  for (uint32_t index = 0; index < count; ++index) {
    VariableRecord* record = *VariableRecordAt(index);
    if (record->varStoreId == kSetupChangedStoreId) return FoundVariable{record, index};
  }
  return std::nullopt;
}

}  // namespace vorn::engine
