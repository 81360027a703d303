#include "forms/expr/question_storage.h"

#include <algorithm>
#include <cstring>

#include "core/variables/var_cache.h"
#include "forms/records/ifr_accessors.h"
#include "forms/values/date_time.h"

namespace vorn::engine {
namespace {

uint8_t NumberType(IfrOp op) { return op.Read<uint8_t>(ifr::kNumericFlagsOffset) & ifr::numeric_flag::kSizeMask; }

Result<VarCacheEntry> StoredBytes(const ControlRecord& control, size_t width) {
  VarCacheEntry bytes = TRY(VarCacheEntry::Zeroed(width));
  if (width != 0) TRY(VarCacheGetValue(control.variableIndex, IfrGetVarOffset(control), bytes.Span()));
  return bytes;
}

std::u16string TextOf(const VarCacheEntry& bytes) {
  std::u16string text(bytes.Size() / sizeof(char16_t), u'\0');
  if (!text.empty()) std::memcpy(text.data(), bytes.Data(), text.size() * sizeof(char16_t));
  text.resize(std::find(text.begin(), text.end(), u'\0') - text.begin());
  return text;
}

Result<ExprAnswer> DateTimeValue(const ControlRecord& control, bool date) {
  efi::Time time{};
  TRY(DateTimeControlRead(control, time));
  if (date) {
    const efi::HiiDate value{time.year, time.month, time.day};
    return ExprAnswer{ExprValue::FromBytes(value_type::kDate, AsBytes(&value, ifr::kDateBytes)), {}};
  }
  const efi::HiiTime value{time.hour, time.minute, time.second};
  return ExprAnswer{ExprValue::FromBytes(value_type::kTime, AsBytes(&value, ifr::kTimeBytes)), {}};
}

}  // namespace

Result<ExprAnswer> ControlValueRead(const ControlRecord& control) {
  const IfrOp op = ControlOpcode(control);
  if (!op || !HasStoredValue(op.Code())) return ExprAnswer{ExprValue::U64(0), {}};
  switch (op.Code()) {
    case Opcode::OneOf:
    case Opcode::Numeric: {
      const VarCacheEntry bytes = TRY(StoredBytes(control, IfrGetStorageWidth(op)));
      return ExprAnswer{ExprValue::FromBytes(NumberType(op), bytes.View()), {}};
    }
    case Opcode::Checkbox: {
      const VarCacheEntry bytes = TRY(StoredBytes(control, IfrGetStorageWidth(op)));
      return ExprAnswer{ExprValue::Boolean(bytes.Data()[0] != 0), {}};
    }
    case Opcode::String:
    case Opcode::Password: {
      const VarCacheEntry bytes = TRY(StoredBytes(control, IfrGetStorageWidth(op)));
      return ExprAnswer{ExprValue::String(0, StringOrigin::Hii), TextOf(bytes)};
    }
    case Opcode::Date: return DateTimeValue(control, true);
    case Opcode::Time: return DateTimeValue(control, false);
    default: {
      const VarCacheEntry bytes = TRY(StoredBytes(control, QuestionStorageWidth(op)));
      return ExprAnswer{ExprValue::FromBytes(value_type::kBuffer, bytes.View()), {}};
    }
  }
}

Result<VarCacheEntry> ExprValueToStorage(const ControlRecord& control, const ExprValue& value,
                                         const std::optional<std::u16string>& text) {
  const IfrOp op = ControlOpcode(control);
  if (!op || value.IsUndefined()) return Fail(status::kInvalidParameter);
  const size_t width = QuestionStorageWidth(op);
  VarCacheEntry out = TRY(VarCacheEntry::Zeroed(width));
  if (op.Is(Opcode::String) || op.Is(Opcode::Password)) {
    if (!value.IsString() || !text) return Fail(status::kInvalidParameter);
    const size_t units = std::min(text->size(), width / sizeof(char16_t));
    if (units != 0) std::memcpy(out.Data(), text->data(), units * sizeof(char16_t));
    return out;
  }
  if (value.IsString()) return Fail(status::kInvalidParameter);
  if (op.Is(Opcode::Checkbox)) {
    if (width != 0) out.Data()[0] = value.Bits() != 0 ? 1 : 0;
    return out;
  }
  if (width != 0) std::memcpy(out.Data(), value.bytes.data(), std::min(width, value.bytes.size()));
  return out;
}

Result<void> ControlValueWrite(const ControlRecord& control, const ExprValue& value,
                               const std::optional<std::u16string>& text, bool quiet) {
  const IfrOp op = ControlOpcode(control);
  // A date or time may live in a clock rather than the variable.
  if ((op.Is(Opcode::Date) || op.Is(Opcode::Time)) && !value.IsUndefined() && !value.IsString()) {
    // The fields the value does not carry stay as they are.
    efi::Time time{};
    static_cast<void>(DateTimeControlRead(control, time));
    if (op.Is(Opcode::Date)) {
      efi::HiiDate date;
      std::memcpy(&date, value.bytes.data(), sizeof date);
      time.year = date.year;
      time.month = date.month;
      time.day = date.day;
    } else {
      efi::HiiTime clock;
      std::memcpy(&clock, value.bytes.data(), sizeof clock);
      time.hour = clock.hour;
      time.minute = clock.minute;
      time.second = clock.second;
    }
    return DateTimeControlWrite(control, time);
  }
  const VarCacheEntry bytes = TRY(ExprValueToStorage(control, value, text));
  if (bytes.Size() == 0) return Ok();
  const uint16_t offset = IfrGetVarOffset(control);
  return quiet ? VarCacheSetValueQuiet(control.variableIndex, offset, bytes.View())
               : VarCacheSetValue(control.variableIndex, offset, bytes.View());
}

}  // namespace vorn::engine
