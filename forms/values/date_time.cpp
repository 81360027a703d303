#include "forms/values/date_time.h"

#include "core/variables/var_cache.h"
#include "forms/records/ifr_accessors.h"
#include "platform/services/firmware.h"

namespace vorn::engine {
namespace {

namespace dt = ifr::date_time_flag;
constexpr uint8_t kStorageUnsupported = 0x30;

constexpr uint8_t kLastMonth = 12;
constexpr uint8_t kLastDay = 31;
constexpr uint8_t kLastHour = 23;
constexpr uint8_t kLastMinute = 59;  // and second
constexpr uint8_t kFirstMonthOrDay = 1;

// The storage bits: the flags of a DATE or TIME, the question flags of anything else.
uint8_t StorageOf(IfrOp op) {
  if (op.Is(Opcode::Date) || op.Is(Opcode::Time))
    return op.Read<uint8_t>(offsetof(ifr::Date, flags)) & dt::kStorageMask;
  return op.Read<uint8_t>(ifr::kQuestionFlagsOffset) & dt::kStorageMask;
}

bool IsDate(const ControlRecord& control) { return control.Type() == EngineControlType::Date; }

uint8_t Within(uint8_t wanted, uint8_t stored, uint8_t last, uint8_t first) {
  if (wanted <= last) return wanted;
  return stored <= last ? stored : first;
}

}  // namespace

Result<void> DateTimeControlRead(const ControlRecord& control, efi::Time& time) {
  const IfrOp op = ControlOpcode(control);
  const uint8_t storage = op ? StorageOf(op) : dt::kStorageTime;
  efi::RuntimeServices& runtime = fw::Runtime();
  switch (storage) {
    case dt::kStorageTime: return Check(runtime.GetTime(&time, nullptr));
    case dt::kStorageWakeup: {
      if (runtime.GetWakeupTime == nullptr) return Fail(status::kUnsupported);
      efi::Boolean enabled = 0;
      efi::Boolean pending = 0;
      return Check(runtime.GetWakeupTime(&enabled, &pending, &time));
    }
    case kStorageUnsupported: return Fail(status::kUnsupported);
    default: break;
  }
  const uint16_t offset = IfrGetVarOffset(control);
  if (IsDate(control)) {
    efi::HiiDate date{};
    TRY(VarCacheGetValue(control.variableIndex, offset,
                         MutableBytes(reinterpret_cast<uint8_t*>(&date), ifr::kDateBytes)));
    time.year = date.year;
    time.month = date.month;
    time.day = date.day;
  } else {
    efi::HiiTime clock{};
    TRY(VarCacheGetValue(control.variableIndex, offset,
                         MutableBytes(reinterpret_cast<uint8_t*>(&clock), ifr::kTimeBytes)));
    time.hour = clock.hour;
    time.minute = clock.minute;
    time.second = clock.second;
  }
  return Ok();
}

Result<void> DateTimeControlWrite(const ControlRecord& control, const efi::Time& time) {
  const IfrOp op = ControlOpcode(control);
  const uint8_t storage = op ? StorageOf(op) : dt::kStorageTime;
  efi::RuntimeServices& runtime = fw::Runtime();
  switch (storage) {
    case dt::kStorageTime: return Check(runtime.SetTime(&time));
    case dt::kStorageWakeup:
      if (runtime.SetWakeupTime == nullptr) return Fail(status::kUnsupported);
      return Check(runtime.SetWakeupTime(1, &time));
    case kStorageUnsupported: return Fail(status::kUnsupported);
    default: break;
  }
  efi::Time stored{};
  // A value that cannot be read keeps nothing: its fields count as out of range.
  if (!DateTimeControlRead(control, stored)) stored = efi::Time{0xFFFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  const uint16_t offset = IfrGetVarOffset(control);
  if (IsDate(control)) {
    const efi::HiiDate date{time.year, Within(time.month, stored.month, kLastMonth, kFirstMonthOrDay),
                            Within(time.day, stored.day, kLastDay, kFirstMonthOrDay)};
    return VarCacheSetValue(control.variableIndex, offset,
                            Bytes(reinterpret_cast<const uint8_t*>(&date), ifr::kDateBytes));
  }
  const efi::HiiTime clock{Within(time.hour, stored.hour, kLastHour, 0),
                           Within(time.minute, stored.minute, kLastMinute, 0),
                           Within(time.second, stored.second, kLastMinute, 0)};
  return VarCacheSetValue(control.variableIndex, offset,
                          Bytes(reinterpret_cast<const uint8_t*>(&clock), ifr::kTimeBytes));
}

}  // namespace vorn::engine
