#include "forms/values/date_time_fields.h"

#include "core/util/text.h"
#include "forms/values/date_time.h"
#include "platform/base/format.h"

namespace vorn::engine {
namespace {

constexpr uint8_t kLastMonth = 12;
constexpr uint8_t kLastDay = 31;
constexpr uint16_t kLastYear = 9999;
constexpr uint8_t kLastHour = 23;
constexpr uint8_t kLastMinuteOrSecond = 59;
// A day from which a refused date is walked down towards the month's real end.
constexpr uint8_t kFirstDayThatMayNotExist = 29;
constexpr unsigned kDecimal = 10;

uint32_t TimeFieldMaximum(TimeField field) { return field == TimeField::Hour ? kLastHour : kLastMinuteOrSecond; }

void ShowField(FieldDigits& digits, DateField field, const efi::Time& date) {
  digits.Show(DateFieldValue(date, field), field == DateField::Year);
}

// Lowers a refused day until the date is taken or the day surely exists; the year moves up once
// when even that is refused.
void DateWriteStepDown(DateTimeStore& store, efi::Time& date, DateField field, FieldDigits& digits) {
  bool written = bool(store.Write(date));
  while (!written && date.day >= kFirstDayThatMayNotExist) {
    --date.day;
    if (field == DateField::Day) ShowField(digits, field, date);
    written = bool(store.Write(date));
  }
  if (written) return;
  ++date.year;
  digits.Show(date.year, true);
  (void)store.Write(date);
}

void DateWriteStepUp(DateTimeStore& store, efi::Time& date, DateField field, FieldDigits& digits) {
  if (store.Write(date)) return;
  date.day = 1;
  if (field == DateField::Day) ShowField(digits, field, date);
  if (store.Write(date)) return;
  --date.year;
  digits.Show(date.year, true);
  (void)store.Write(date);
}

}  // namespace

uint8_t DateDayOfWeek(const efi::Time& time) {
  // Zeller's congruence with March as the first month, so that a leap day ends the year.
  int month = int(time.month) - 2;
  int year = time.year;
  if (month <= 0) {
    month += 12;
    year -= 1;
  }
  const int century = year / 100;
  const int yearOfCentury = year - 100 * century;
  const int day = int(time.day) + (13 * month - 1) / 5 + yearOfCentury + yearOfCentury / 4 + century / 4 + 5 * century;
  return uint8_t(((day % 7) + 7) % 7);
}

// ---- Digits -----------------------------------------------------------------------------------------

void FieldDigits::Assign(std::u16string_view text) {
  chars_.fill(0);
  for (size_t i = 0; i < text.size() && i < kYearDigits; ++i) chars_[i] = text[i];
}

void FieldDigits::Start(uint32_t value, bool year) {
  Assign(year ? WideFormat(u"%04d", value) : WideFormat(u"%d", value));
}

void FieldDigits::Show(uint32_t value, bool year) {
  Assign(year ? WideFormat(u"%04d", value) : FormatTwoDigits(value));
}

void FieldDigits::Type(char16_t digit, bool year) {
  const size_t length = Text().size();
  if (length == 0) {
    chars_[0] = digit;
    return;
  }
  if (length >= 2) chars_[0] = chars_[1];
  if (year) {
    chars_[1] = chars_[2];
    chars_[2] = chars_[3];
    chars_[3] = digit;
  } else {
    chars_[1] = digit;
  }
}

std::u16string_view FieldDigits::Text() const {
  size_t length = 0;
  while (length < kYearDigits && chars_[length] != 0) ++length;
  return {chars_.data(), length};
}

uint32_t FieldDigits::Value() const { return uint32_t(TextToNumber(Text(), kDecimal)); }

// ---- Stores and fields ------------------------------------------------------------------------------

Result<void> ControlDateTimeStore::Read(efi::Time& time) { return DateTimeControlRead(control_, time); }
Result<void> ControlDateTimeStore::Write(const efi::Time& time) { return DateTimeControlWrite(control_, time); }

uint32_t DateFieldValue(const efi::Time& time, DateField field) {
  switch (field) {
    case DateField::Month: return time.month;
    case DateField::Day: return time.day;
    case DateField::Year: return time.year;
  }
  return 0;
}

uint32_t TimeFieldValue(const efi::Time& time, TimeField field) {
  switch (field) {
    case TimeField::Hour: return time.hour;
    case TimeField::Minute: return time.minute;
    case TimeField::Second: return time.second;
  }
  return 0;
}

void DateFieldSet(efi::Time& time, DateField field, uint32_t value) {
  switch (field) {
    case DateField::Month: time.month = uint8_t(value); break;
    case DateField::Day: time.day = uint8_t(value); break;
    case DateField::Year: time.year = uint16_t(value); break;
  }
}

void TimeFieldSet(efi::Time& time, TimeField field, uint32_t value) {
  switch (field) {
    case TimeField::Hour: time.hour = uint8_t(value); break;
    case TimeField::Minute: time.minute = uint8_t(value); break;
    case TimeField::Second: time.second = uint8_t(value); break;
  }
}

void DateFieldIncrement(DateTimeStore& store, DateField field, FieldDigits& digits) {
  efi::Time date{};
  (void)store.Read(date);
  switch (field) {
    case DateField::Month: date.month = date.month >= kLastMonth ? 1 : date.month + 1; break;
    case DateField::Day: date.day = date.day >= kLastDay ? 1 : date.day + 1; break;
    case DateField::Year: date.year = date.year >= kLastYear ? 0 : date.year + 1; break;
  }
  ShowField(digits, field, date);
  DateWriteStepUp(store, date, field, digits);
}

void DateFieldDecrement(DateTimeStore& store, DateField field, FieldDigits& digits) {
  efi::Time date{};
  (void)store.Read(date);
  switch (field) {
    case DateField::Month: date.month = date.month <= 1 ? kLastMonth : date.month - 1; break;
    case DateField::Day: date.day = date.day <= 1 ? kLastDay : date.day - 1; break;
    case DateField::Year: date.year = date.year == 0 || date.year > kLastYear ? kLastYear : date.year - 1; break;
  }
  ShowField(digits, field, date);
  DateWriteStepDown(store, date, field, digits);
}

void TimeFieldIncrement(DateTimeStore& store, TimeField field, FieldDigits& digits) {
  efi::Time time{};
  (void)store.Read(time);
  const uint32_t value = TimeFieldValue(time, field);
  const uint32_t stepped = value < TimeFieldMaximum(field) ? value + 1 : 0;
  TimeFieldSet(time, field, stepped);
  digits.Show(stepped, false);
  (void)store.Write(time);
}

void TimeFieldDecrement(DateTimeStore& store, TimeField field, uint16_t lowerBound, FieldDigits& digits) {
  efi::Time time{};
  (void)store.Read(time);
  const uint32_t value = TimeFieldValue(time, field);
  const uint32_t stepped = value != 0 && value > lowerBound ? value - 1 : TimeFieldMaximum(field);
  TimeFieldSet(time, field, stepped);
  digits.Show(stepped, false);
  (void)store.Write(time);
}

}  // namespace vorn::engine
