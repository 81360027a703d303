#include "core/variables/var_cache.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "core/hii/language_list.h"
#include "core/hooks/hook_table.h"
#include "core/variables/setup_variable.h"
#include "core/variables/value_conversion.h"
#include "core/variables/var_cache_state.h"
#include "core/variables/variable_records.h"

namespace vorn::engine {
namespace {

constexpr uint32_t kPlatformLanguage = Index(SetupVariable::PlatformLanguage);

// The entry the copy works on, filled from storage when it has no value yet (a write into an
// empty entry starts from zeros instead).
Result<VarCacheEntry*> EntryForCopy(CopyDirection direction, VarCacheArray& array, uint32_t index, size_t end) {
  VarCacheEntry* entry = array.At(index);
  if (entry == nullptr || index >= VariableCount()) return Fail(status::kInvalidParameter);
  if (direction == CopyDirection::Write && !entry->HasData()) {
    if (auto zeroed = VarCacheEntry::Zeroed(end)) *entry = std::move(*zeroed);
  }
  if (entry->Size() == 0) {
    auto stored = VarReadByIndex(index);
    if (!stored || stored->Size() == 0) return Fail(status::kInvalidParameter);
    *entry = std::move(*stored);
  }
  return entry;
}

// The cached language code (up to its terminator) as a position in the language list.
std::optional<uint16_t> CachedLanguagePosition(const VarCacheArray& array) {
  const VarCacheEntry* entry = array.At(kPlatformLanguage);
  if (entry == nullptr || !entry->HasData()) return std::nullopt;
  const auto* text = reinterpret_cast<const char*>(entry->Data());
  return LanguagePosition(std::string_view(text, strnlen(text, entry->Size())));
}

Result<void> SetValue(uint32_t index, uint32_t offset, Bytes data, bool quiet) {
  auto converted = VarCacheConvertValue(index, offset, data);
  const Bytes value = converted ? converted->value.View() : data;
  if (converted) offset = converted->offset;

  Result<void> status = VarBufferWrite(EngineVariables().working, index, offset, value);
  if (!quiet && index == kPlatformLanguage && status) status = VarWriteByIndex(index, value);
  if (!quiet && !IsEngineInternal(index)) {
    HookDispatch(HookId::HOOK_VARIABLE_SET_AFTER, HookStub);
    EngineVariables().settingChangedFlag = true;
  }
  return status;
}

}  // namespace

Result<void> VarBufferCopyRange(CopyDirection direction, VarCacheArray& array, uint32_t index, uint32_t offset,
                                MutableBytes data) {
  if (data.empty() || data.data() == nullptr) return Fail(status::kInvalidParameter);
  const size_t end = size_t{offset} + data.size();
  // A failed read leaves the caller's bytes as they were: some callers keep a fallback there.
  VarCacheEntry* entry = TRY(EntryForCopy(direction, array, index, end));
  // A read gives zeros wherever the value has no bytes.
  if (direction == CopyDirection::Read) std::memset(data.data(), 0, data.size());

  if (direction == CopyDirection::Write) {
    if (!entry->GrowTo(end)) return Fail(status::kInvalidParameter);
    std::memcpy(entry->Data() + offset, data.data(), data.size());
    return Ok();
  }
  if (offset >= entry->Size()) return Ok();
  std::memcpy(data.data(), entry->Data() + offset, std::min(data.size(), entry->Size() - offset));
  return Ok();
}

Result<void> VarBufferRead(VarCacheArray& array, uint32_t index, uint32_t offset, MutableBytes out) {
  return VarBufferCopyRange(CopyDirection::Read, array, index, offset, out);
}

Result<void> VarBufferWrite(VarCacheArray& array, uint32_t index, uint32_t offset, Bytes data) {
  // The write direction only reads `data`.
  return VarBufferCopyRange(CopyDirection::Write, array, index, offset,
                            MutableBytes(const_cast<uint8_t*>(data.data()), data.size()));
}

Result<void> VarCacheGetValue(uint32_t index, uint32_t offset, MutableBytes out, bool fromDefaults) {
  VariableCacheState& state = EngineVariables();
  VarCacheArray& source = fromDefaults || !state.working.Present() ? state.standard : state.working;
  TRY(VarBufferRead(source, index, offset, out));
  if (index != kPlatformLanguage) return Ok();
  if (const auto position = CachedLanguagePosition(source)) {
    std::memset(out.data(), 0, out.size());
    std::memcpy(out.data(), &*position, std::min(out.size(), sizeof *position));
  }
  return Ok();
}

Result<void> VarCacheSetValue(uint32_t index, uint32_t offset, Bytes data) {
  return SetValue(index, offset, data, false);
}

Result<void> VarCacheSetValueQuiet(uint32_t index, uint32_t offset, Bytes data) {
  return SetValue(index, offset, data, true);
}

Result<VarCacheEntry> VarCacheCopyOut(uint32_t index, size_t size) {
  VariableCacheState& state = EngineVariables();
  if (!state.working.Present()) return Fail(status::kNotReady);
  const VarCacheEntry* entry = state.working.At(index);
  if (entry == nullptr) return Fail(status::kInvalidParameter);
  if (!entry->HasData()) return Fail(status::kNotFound);
  if (size == 0 || size > entry->Size()) size = entry->Size();
  return VarCacheEntry::CopyOf(entry->View().first(size));
}

Result<VarCacheEntry> VarCacheOrStoreRead(uint32_t index) {
  if (index < VariableCount()) {
    if (auto cached = VarCacheCopyOut(index)) return cached;
  }
  return VarReadByIndex(index);
}

void VarCacheRefreshIndex(uint32_t index) {
  VariableCacheState& state = EngineVariables();
  if (!state.working.Present() && !VarCacheLoad()) return;
  if (VarCacheEntry* entry = state.working.At(index)) VarCacheEntryReload(*entry, index);
}

void VarCacheEntryReload(VarCacheEntry& entry, uint32_t index) {
  if (auto stored = VarReadByIndex(index)) entry = std::move(*stored);
}

}  // namespace vorn::engine
