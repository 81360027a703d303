// Editing the three fields of a date (month, day, year) or a time (hour, minute, second): the day
// of the week, moving between fields, stepping one field up or down, and typing digits into a
// field. The text controls and the graphical date and time editors share these, so both behave
// alike; a value lives wherever its DateTimeStore keeps it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/setup_data/records.h"
#include "platform/base/result.h"
#include "platform/uefi/base.h"

namespace vorn::engine {

enum class DateField : uint8_t { Month = 0, Day = 1, Year = 2 };
enum class TimeField : uint8_t { Hour = 0, Minute = 1, Second = 2 };
inline constexpr uint8_t kDateTimeFieldCount = 3;

// The field after or before `field`, wrapping within the three.
constexpr uint8_t FieldNext(uint8_t field) { return field + 1 < kDateTimeFieldCount ? field + 1 : 0; }
constexpr uint8_t FieldPrevious(uint8_t field) { return field > 0 ? field - 1 : kDateTimeFieldCount - 1; }

// 0 = Sunday ... 6 = Saturday, from the year, month and day.
uint8_t DateDayOfWeek(const efi::Time& time);

// The digits typed into one field. Starting an entry shows the field's value; every digit typed
// then enters at the right, so a month, day, hour, minute or second keeps the last two digits
// typed and a year the last four.
class FieldDigits {
 public:
  static constexpr size_t kYearDigits = 4;
  static constexpr size_t kFieldDigits = 2;

  // The field's value as the entry's first text: a year with four digits, others as they are.
  void Start(uint32_t value, bool year);
  // A field's new value after a step: two digits at least, a year four.
  void Show(uint32_t value, bool year);
  void Type(char16_t digit, bool year);
  void Clear() { chars_.fill(0); }

  std::u16string_view Text() const;
  uint32_t Value() const;

 private:
  void Assign(std::u16string_view text);
  std::array<char16_t, kYearDigits + 1> chars_{};
};

// Where a date or time value is read and written. A write may refuse a value (a real-time clock
// refuses an impossible date).
class DateTimeStore {
 public:
  virtual Result<void> Read(efi::Time& time) = 0;
  virtual Result<void> Write(const efi::Time& time) = 0;

 protected:
  ~DateTimeStore() = default;
};

// The store of a DATE or TIME question: its variable, the real-time clock or the wake-up timer.
class ControlDateTimeStore final : public DateTimeStore {
 public:
  explicit ControlDateTimeStore(const ControlRecord& control) : control_(control) {}
  Result<void> Read(efi::Time& time) override;
  Result<void> Write(const efi::Time& time) override;

 private:
  const ControlRecord& control_;
};

// Steps a date field by one, wrapping (month 12 -> 1, day 31 -> 1, year 9999 -> 0 and back). When
// the store refuses the new date, a stepped-down day is lowered until the date is taken (April 31
// becomes April 30), a stepped-up day restarts at 1; a date still refused then gets the year moved
// the other way once. `digits` shows the field's new text, and the day's after a correction when
// the day is the selected field.
void DateFieldIncrement(DateTimeStore& store, DateField field, FieldDigits& digits);
void DateFieldDecrement(DateTimeStore& store, DateField field, FieldDigits& digits);

// Steps a time field by one, wrapping at 0 and at its maximum (hour 23, minute and second 59). A
// decrement wraps also at `lowerBound` and below; `digits` shows the new value.
void TimeFieldIncrement(DateTimeStore& store, TimeField field, FieldDigits& digits);
void TimeFieldDecrement(DateTimeStore& store, TimeField field, uint16_t lowerBound, FieldDigits& digits);

// The field's value in a time, and a time with the field set.
uint32_t DateFieldValue(const efi::Time& time, DateField field);
uint32_t TimeFieldValue(const efi::Time& time, TimeField field);
void DateFieldSet(efi::Time& time, DateField field, uint32_t value);
void TimeFieldSet(efi::Time& time, TimeField field, uint32_t value);

}  // namespace vorn::engine
