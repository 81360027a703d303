#include "core/defaults/user_defaults.h"

#include <cstring>
#include <limits>
#include <optional>

#include "core/hooks/hook_table.h"
#include "core/variables/setup_variable.h"
#include "core/variables/var_cache.h"
#include "core/variables/var_cache_state.h"
#include "core/variables/variable_records.h"

namespace vorn::engine {
namespace {

constexpr uint32_t kUserDefaults = Index(SetupVariable::UserDefaults);
constexpr size_t kCountSize = sizeof(uint32_t);
constexpr size_t kRecordNameCapacity = sizeof(UserDefaultsRecordHeader::name) / sizeof(char16_t);
static_assert(kRecordNameCapacity == kVariableNameCapacity);

// A value too large for the record's size field cannot be kept.
bool Packable(uint32_t index, const VarCacheEntry& entry) {
  return !IsLeftOutOfUserDefaults(index) && entry.Size() <= std::numeric_limits<uint16_t>::max();
}

UserDefaultsRecordHeader HeaderFor(uint32_t index, const VariableRecord& record, size_t valueSize) {
  UserDefaultsRecordHeader header{};
  header.variableIndex = index;
  header.valueSize = uint16_t(valueSize);
  header.guid = record.guid;
  const std::u16string name = VariableName(record);
  std::memcpy(&header.name, name.data(), std::min(name.size(), kRecordNameCapacity - 1) * sizeof(char16_t));
  return header;
}

bool SameVariable(const VariableRecord& record, const UserDefaultsRecordHeader& header) {
  char16_t name[kRecordNameCapacity];
  std::memcpy(name, &header.name, sizeof name);
  size_t length = 0;
  while (length < kRecordNameCapacity && name[length] != 0) ++length;
  return record.guid == header.guid && VariableName(record) == std::u16string_view(name, length);
}

// The variable a record belongs to: its own index while that still holds the same variable with a
// value of the same size, else the first variable of that GUID, name and declared size.
std::optional<uint32_t> TargetOf(const UserDefaultsRecordHeader& header) {
  const uint32_t count = VariableCount();
  const VarCacheEntry* entry = EngineVariables().working.At(header.variableIndex);
  if (header.variableIndex < count && entry != nullptr && entry->Size() == header.valueSize &&
      SameVariable(**VariableRecordAt(header.variableIndex), header))
    return header.variableIndex;
  for (uint32_t index = 0; index < count; ++index) {
    const VariableRecord& record = **VariableRecordAt(index);
    if (record.size == header.valueSize && SameVariable(record, header)) return index;
  }
  return std::nullopt;
}

}  // namespace

bool IsLeftOutOfUserDefaults(uint32_t index) {
  switch (SetupVariable(index)) {
    case SetupVariable::UserDefaults:
    case SetupVariable::EntryList:
    case SetupVariable::BootOrder:
    case SetupVariable::LegacyDeviceOrder:
    case SetupVariable::BootOptionCount:
    case SetupVariable::BootNowCount: return true;
    default: return false;
  }
}

namespace {

// The user defaults saved before, out of the cache while the new ones are packed; they come back
// unless the new ones were stored (a successful write reads the variable into the cache again).
class KeptUserDefaults {
 public:
  explicit KeptUserDefaults(VarCacheArray& working) : working_(working) {
    if (VarCacheEntry* own = working_.At(kUserDefaults)) std::swap(kept_, *own);
  }
  ~KeptUserDefaults() {
    if (stored_) return;
    if (VarCacheEntry* own = working_.At(kUserDefaults)) std::swap(kept_, *own);
  }
  KeptUserDefaults(const KeptUserDefaults&) = delete;
  KeptUserDefaults& operator=(const KeptUserDefaults&) = delete;
  void Stored() { stored_ = true; }

 private:
  VarCacheArray& working_;
  VarCacheEntry kept_;
  bool stored_ = false;
};

}  // namespace

Result<void> UserDefaultsSave() {
  VariableCacheState& state = EngineVariables();
  KeptUserDefaults kept(state.working);

  const uint32_t count = std::min(VariableCount(), state.working.Count());
  size_t size = kCountSize;
  uint32_t records = 0;
  for (uint32_t index = 0; index < count; ++index) {
    const VarCacheEntry& entry = *state.working.At(index);
    if (!Packable(index, entry)) continue;
    size += sizeof(UserDefaultsRecordHeader) + entry.Size();
    ++records;
  }

  VarCacheEntry packed = TRY(VarCacheEntry::Zeroed(size));
  uint8_t* out = packed.Data();
  std::memcpy(out, &records, kCountSize);
  out += kCountSize;
  for (uint32_t index = 0; index < count; ++index) {
    const VarCacheEntry& entry = *state.working.At(index);
    if (!Packable(index, entry)) continue;
    const UserDefaultsRecordHeader header = HeaderFor(index, **VariableRecordAt(index), entry.Size());
    std::memcpy(out, &header, sizeof header);
    out += sizeof header;
    if (entry.HasData()) std::memcpy(out, entry.Data(), entry.Size());
    out += entry.Size();
  }
  TRY(VarWriteByIndex(kUserDefaults, packed.View()));
  kept.Stored();
  return Ok();
}

void UserDefaultsRestore() {
  VariableCacheState& state = EngineVariables();
  const VarCacheEntry* own = state.working.At(kUserDefaults);
  if (own == nullptr || !own->HasData()) return;
  // Restoring writes into the working cache, which holds the records too.
  auto packed = own->Clone();
  if (!packed) return;

  ByteReader in(packed->View());
  const uint32_t records = in.U32().value_or(0);
  for (uint32_t i = 0; i < records; ++i) {
    const auto header = in.Struct<UserDefaultsRecordHeader>();
    if (!header) break;
    const auto value = in.Take(header->valueSize);
    if (!value) break;
    const auto target = TargetOf(*header);
    if (!target || IsLeftOutOfUserDefaults(*target) || value->empty()) continue;
    static_cast<void>(VarBufferWrite(state.working, *target, 0, *value));
  }
  HookDispatch(HookId::HOOK_USER_DEFAULTS_AFTER, HookStub);
  state.setupChangedFlag = true;
}

}  // namespace vorn::engine
