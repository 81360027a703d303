/*
 * Checks the arithmetic behind editing a date or time one field at a time: the weekday, moving
 * between fields, typing digits and stepping a value up or down. The steps read and write through
 * a clock that rejects impossible dates, so a step that lands on one has to find a day the clock
 * accepts. Each step also fills a digit buffer, and the tests compare it with the value that the
 * clock ended up holding. The cases sit in tables of a start, a field, a direction and the
 * expected result.
 */
#include "forms/values/date_time_fields.h"

#include <gtest/gtest.h>

#include <string>

namespace vorn::engine {
namespace {

// A clock that refuses dates that do not exist, as a real-time clock does.
class StrictClock final : public DateTimeStore {
 public:
  explicit StrictClock(efi::Time time) : time_(time) {}
  Result<void> Read(efi::Time& time) override {
    time = time_;
    return Ok();
  }
  // A refused write leaves the stored time as it was, so Now gives the last date that was
  // accepted.
  Result<void> Write(const efi::Time& time) override {
    ++writes;
    // The month is checked before DaysIn runs, since that indexes a table of twelve with month -
    // 1.
    if (time.month < 1 || time.month > 12 || time.day < 1 || time.day > DaysIn(time.year, time.month))
      return Fail(status::kInvalidParameter);
    time_ = time;
    return Ok();
  }
  const efi::Time& Now() const { return time_; }
  int writes = 0;

 private:
  static uint8_t DaysIn(uint16_t year, uint8_t month) {
    static constexpr uint8_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Years divisible by 100 are leap years only if 400 divides them too: 2000 and 0 are, 1900 is
    // not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
  }
  efi::Time time_;
};

efi::Time Date(uint16_t year, uint8_t month, uint8_t day) { return efi::Time{year, month, day}; }
// The date is fixed and valid, so StrictClock never refuses a step of the time.
efi::Time Clock(uint8_t hour, uint8_t minute, uint8_t second) { return efi::Time{2024, 1, 1, hour, minute, second}; }

TEST(DateDayOfWeek, KnownDates) {
  EXPECT_EQ(DateDayOfWeek(Date(2024, 1, 1)), 1);   // Monday
  EXPECT_EQ(DateDayOfWeek(Date(2000, 2, 29)), 2);  // Tuesday
  EXPECT_EQ(DateDayOfWeek(Date(1970, 1, 1)), 4);   // Thursday
  EXPECT_EQ(DateDayOfWeek(Date(2026, 12, 29)), 2);
  // For year 0 only the range is checked: the result must still be a weekday index from 0, Sunday,
  // to 6.
  EXPECT_LT(DateDayOfWeek(Date(0, 1, 1)), 7);
}

TEST(DateTimeFields, FieldMovesWrap) {
  EXPECT_EQ(FieldNext(2), 0);
  EXPECT_EQ(FieldNext(0), 1);
  EXPECT_EQ(FieldPrevious(0), 2);
}

// Typing pushes the oldest digit out on the left: 7 starts as "07" and typing 1, 2, 3 gives "71",
// "12" and "23". The buffer does not check ranges, so a month may read 25 while it is typed.
TEST(DateTimeFields, DigitsKeepTheLastTwoOrFourTyped) {
  struct Case {
    uint32_t start;
    bool year;
    std::u16string typed;
    std::u16string text;
  };
  const Case cases[] = {
      {12, false, u"5", u"25"},                                   // month 12, then 5
      {3, false, u"5", u"35"},                                    // month 3, then 5
      {2024, true, u"5", u"0245"},                                // a year shifts through four digits
      {2024, true, u"1999", u"1999"}, {7, false, u"123", u"23"},  // hour
      {0, false, u"5", u"05"},
  };
  for (const Case& c : cases) {
    FieldDigits digits;
    digits.Start(c.start, c.year);
    for (char16_t d : c.typed) digits.Type(d, c.year);
    EXPECT_EQ(std::u16string(digits.Text()), c.text) << c.start;
  }
  FieldDigits year;
  year.Start(5, true);
  EXPECT_EQ(std::u16string(year.Text()), u"0005");
  EXPECT_EQ(year.Value(), 5u);
}

TEST(DateTimeFields, DateStepsWrapAndCorrectRefusedDays) {
  struct Case {
    efi::Time start;
    DateField field;
    bool up;
    efi::Time result;
    std::u16string digits;
  };
  // A refused day is corrected by direction. Stepping down tries the next lower day, so March 31
  // minus a month tries February 31 and 30 and settles on 29; stepping up restarts at 1.
  const Case cases[] = {
      {Date(2024, 4, 1), DateField::Day, false, Date(2024, 4, 30), u"30"},     // 31 refused, 30 taken
      {Date(2023, 2, 28), DateField::Day, true, Date(2023, 2, 1), u"01"},      // 29 refused, restart at 1
      {Date(2024, 3, 31), DateField::Month, false, Date(2024, 2, 29), u"02"},  // the day walks down
      {Date(9999, 5, 5), DateField::Year, true, Date(0, 5, 5), u"0000"},
      {Date(0, 5, 5), DateField::Year, false, Date(9999, 5, 5), u"9999"},
      {Date(2024, 12, 5), DateField::Month, true, Date(2024, 1, 5), u"01"},
      {Date(2024, 1, 5), DateField::Month, false, Date(2024, 12, 5), u"12"},
  };
  for (const Case& c : cases) {
    StrictClock clock(c.start);
    FieldDigits digits;
    if (c.up)
      DateFieldIncrement(clock, c.field, digits);
    else
      DateFieldDecrement(clock, c.field, digits);
    EXPECT_EQ(clock.Now().year, c.result.year);
    EXPECT_EQ(clock.Now().month, c.result.month);
    EXPECT_EQ(clock.Now().day, c.result.day) << c.start.month << "/" << c.start.day;
    // The digits show the field that was stepped, even when the day was corrected as well.
    EXPECT_EQ(std::u16string(digits.Text()), c.digits);
  }
}

TEST(DateTimeFields, LeapDayStepsIntoAYearWithoutOne) {
  // February 29, year + 1: the refused day restarts at 1, which exists.
  StrictClock clock(Date(2024, 2, 29));
  FieldDigits digits;
  DateFieldIncrement(clock, DateField::Year, digits);
  EXPECT_EQ(clock.Now().year, 2025);
  EXPECT_EQ(clock.Now().day, 1);
  // The digits hold the year although the day changed too.
  EXPECT_EQ(std::u16string(digits.Text()), u"2025");
}

TEST(DateTimeFields, TimeStepsWrapAtTheirEnds) {
  struct Case {
    efi::Time start;
    TimeField field;
    bool up;
    // Used only when stepping down. Minute 10 goes to 9 with a bound of 0, but to 59 with a bound
    // of 10.
    uint16_t lowerBound;
    uint32_t value;
  };
  const Case cases[] = {
      {Clock(23, 0, 0), TimeField::Hour, true, 0, 0},
      {Clock(0, 0, 0), TimeField::Hour, false, 0, 23},
      {Clock(0, 59, 0), TimeField::Minute, true, 0, 0},
      {Clock(0, 0, 0), TimeField::Second, false, 0, 59},
      {Clock(0, 10, 0), TimeField::Minute, false, 0, 9},
      {Clock(0, 10, 0), TimeField::Minute, false, 10, 59},  // at the lower bound it wraps
  };
  for (const Case& c : cases) {
    StrictClock clock(c.start);
    FieldDigits digits;
    if (c.up)
      TimeFieldIncrement(clock, c.field, digits);
    else
      TimeFieldDecrement(clock, c.field, c.lowerBound, digits);
    EXPECT_EQ(TimeFieldValue(clock.Now(), c.field), c.value);
    EXPECT_EQ(digits.Value(), c.value);
  }
}

}  // namespace
}  // namespace vorn::engine
