#include "pages/events/engine_commit.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/boot/option_delete.h"
#include "core/hii/hii_protocols.h"
#include "core/variables/setup_variable.h"
#include "core/variables/var_cache.h"
#include "core/variables/var_cache_state.h"
#include "core/variables/variable_records.h"
#include "forms/logic/driver_callback.h"
#include "forms/records/ifr_accessors.h"
#include "forms/values/date_time.h"
#include "pages/tree/page_item.h"
#include "platform/uefi/ifr.h"
#include "platform/uefi/protocols/hii.h"

namespace vorn::pages {
namespace {

using engine::ControlRecord;
using engine::EngineControlType;
using engine::SetupVariable;

constexpr uint32_t kLanguageVariable = engine::Index(SetupVariable::PlatformLanguage);
constexpr uint32_t kBootOptionDelete = engine::Index(SetupVariable::BootOptionDelete);
constexpr uint32_t kDriverOptionDelete = engine::Index(SetupVariable::DriverOptionDelete);
// The option of a delete question that deletes nothing.
constexpr uint32_t kKeepAllOptions = 0;
// The language variable holds the chosen language's position, two bytes at offset 0.
constexpr size_t kLanguageIndexBytes = 2;

bool Interactive(const ControlRecord& control) { return (control.flags & engine::control_flag::kInteractive) != 0; }

uint16_t StorageWidth(const ControlRecord& control) {
  return engine::IfrGetStorageWidth(engine::ControlOpcode(control));
}

Result<void> WriteValue(ControlRecord& control, Bytes value) {
  engine::CallbackSaveOldValue(&control);
  return engine::VarCacheSetValue(control.variableIndex, engine::IfrGetVarOffset(control), value);
}

Result<void> CallDriver(ControlRecord& control) {
  if (!Interactive(control)) return Ok();
  return engine::ControlInvokeCallback(control, control.questionId, efi::browser_action::kChanging);
}

bool StoredInVariable(const ControlRecord& control) {
  const engine::IfrOp op = engine::ControlOpcode(control);
  if (!op) return false;
  namespace dt = efi::ifr::date_time_flag;
  return (op.Read<uint8_t>(offsetof(efi::ifr::Date, flags)) & dt::kStorageMask) == dt::kStorageNormal;
}

// Questions that need a reset to take effect make the front end reset the system at its end.
void MarkResetDue(const ControlRecord& control) {
  if ((control.flags & engine::control_flag::kResetRequired) != 0) engine::EngineVariables().setupChangedFlag = true;
}

// A number in its storage width, little-endian as the variable holds it.
std::vector<uint8_t> NumberBytes(uint64_t value, uint16_t width) {
  std::vector<uint8_t> bytes(std::min<size_t>(width, sizeof value));
  std::memcpy(bytes.data(), &value, bytes.size());
  return bytes;
}

Result<void> WriteAndTell(ControlRecord& control, Bytes value) {
  TRY(WriteValue(control, value));
  TRY(CallDriver(control));
  MarkResetDue(control);
  return Ok();
}

// The language the cache now holds, taken over when it changed: every text is then fetched in it.
bool TakeOverLanguage(uint32_t chosen) {
  const uint16_t index = uint16_t(chosen);
  (void)engine::VarCacheSetValueQuiet(kLanguageVariable, 0, AsBytes(&index, kLanguageIndexBytes));
  if (engine::VariableCount() <= 1) return false;
  auto copy = engine::VarCacheCopyOut(kLanguageVariable);
  if (!copy || !copy->HasData()) return false;
  const Bytes bytes = copy->View();
  const size_t length = size_t(std::find(bytes.begin(), bytes.end(), uint8_t{0}) - bytes.begin());
  const std::string_view code(reinterpret_cast<const char*>(bytes.data()), length);
  if (code == engine::CachedPlatformLanguage()) return false;
  engine::SetCachedPlatformLanguage(code);
  return true;
}

bool DeleteChosenOption(uint32_t variable, uint64_t value) {
  const uint16_t number = uint16_t(value);
  if (variable == kBootOptionDelete) return !efi::IsError(engine::BootOptionDelete(number));
  return !efi::IsError(engine::DriverOptionDelete(number));
}

}  // namespace

Result<CommitEffects> CommitOneOf(ControlRecord& control, const OptionList& options, uint32_t chosen) {
  if (chosen >= options.entries.size()) return Fail(status::kInvalidParameter);
  const uint64_t value = options.entries[chosen].value;
  const std::vector<uint8_t> bytes = NumberBytes(value, StorageWidth(control));
  TRY(WriteAndTell(control, AsBytes(bytes.data(), bytes.size())));

  CommitEffects effects;
  if (control.variableIndex == kLanguageVariable) effects.languageChanged = TakeOverLanguage(chosen);
  const bool deleteQuestion =
      control.variableIndex == kBootOptionDelete || control.variableIndex == kDriverOptionDelete;
  if (deleteQuestion && chosen != kKeepAllOptions)
    effects.optionDeleted = DeleteChosenOption(control.variableIndex, value);
  return effects;
}

Result<void> CommitCheckBox(ControlRecord& control, uint8_t value) {
  return WriteAndTell(control, AsBytes(&value, sizeof value));
}

Result<void> CommitNumber(ControlRecord& control, uint64_t value) {
  const std::vector<uint8_t> bytes = NumberBytes(value, StorageWidth(control));
  return WriteAndTell(control, AsBytes(bytes.data(), bytes.size()));
}

Result<void> CommitText(ControlRecord& control, std::u16string_view text) {
  // The whole storage width is written, so that a shorter text leaves no tail of the old one.
  std::vector<uint8_t> bytes(StorageWidth(control), 0);
  std::memcpy(bytes.data(), text.data(), std::min(bytes.size(), text.size() * sizeof(char16_t)));
  engine::CallbackSaveNewText(&control, text);
  return WriteAndTell(control, AsBytes(bytes.data(), bytes.size()));
}

Result<void> CommitDateTime(ControlRecord& control, const efi::Time& edited) {
  efi::Time time{};
  TRY(engine::DateTimeControlRead(control, time));
  if (control.Type() == EngineControlType::Date) {
    time.year = edited.year;
    time.month = edited.month;
    time.day = edited.day;
  } else {
    time.hour = edited.hour;
    time.minute = edited.minute;
    time.second = edited.second;
  }
  engine::CallbackSaveOldValue(&control);
  TRY(engine::DateTimeControlWrite(control, time));
  // A driver hears only of a value kept in its variable; the clocks are nobody's store.
  return StoredInVariable(control) ? CallDriver(control) : Ok();
}

}  // namespace vorn::pages
