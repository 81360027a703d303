#include "core/variables/var_storage.h"

#include "core/variables/var_cache.h"
#include "core/variables/var_cache_state.h"
#include "core/variables/variable_records.h"
#include "forms/config/config_variable.h"
#include "platform/services/variables.h"

namespace vorn::engine {
namespace {

Result<VarCacheEntry> ReadCacheOnly(uint32_t index) {
  const VarCacheEntry* entry = EngineVariables().working.At(index);
  if (entry == nullptr || entry->Size() == 0) return Fail(status::kNotFound);
  return entry->Clone();
}

Result<VarCacheEntry> ReadNvram(VariableRecord& record) {
  if (record.attributes == 0) record.attributes = kDefaultVariableAttributes;
  const std::u16string name = VariableName(record);
  fw::VariableData value = TRY(fw::VariableReadAlloc(name.c_str(), record.guid));
  // Written back later with the attributes the variable has.
  record.attributes = value.attributes;
  return VarCacheEntry::Adopt(std::move(value.data), value.size);
}

Result<void> WriteNvram(const VariableRecord& record, Bytes data) {
  const std::u16string name = VariableName(record);
  return fw::VariableWrite(name.c_str(), record.guid, VariableAttributes(record), data);
}

}  // namespace

Result<VarCacheEntry> VarReadByIndex(uint32_t index) {
  VariableRecord* record = TRY(VariableRecordAt(index));
  if ((record->flags & variable_flag::kCacheOnly) != 0) return ReadCacheOnly(index);
  if (VarIsNvramBacked(index, *record)) return ReadNvram(*record);
  return ConfigVarExtract(*record, 0, record->size);
}

Result<void> VarWriteByIndex(uint32_t index, Bytes data) {
  if (data.data() == nullptr) return Fail(status::kInvalidParameter);
  VariableRecord* record = TRY(VariableRecordAt(index));
  if ((record->flags & variable_flag::kReadOnly) == 0) {
    if (VarIsNvramBacked(index, *record))
      TRY(WriteNvram(*record, data));
    else
      TRY(ConfigVarRoute(*record, data));
  }
  VarCacheRefreshIndex(index);
  return Ok();
}

}  // namespace vorn::engine
