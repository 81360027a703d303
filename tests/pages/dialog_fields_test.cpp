// The dialogs' number fields as the page event callback commits them: dates kept to the calendar
// and addresses kept to what a host may be given.
#include <gtest/gtest.h>

#include "pages/events/dialog_stores.h"

namespace vorn::pages {
namespace {

enum Field : uint32_t { kYear, kMonth, kDay, kHour, kMinute, kSecond };

efi::Time Date(uint16_t year, uint8_t month, uint8_t day) {
  efi::Time time{};
  time.year = year;
  time.month = month;
  time.day = day;
  time.hour = 12;
  return time;
}

TEST(DateTimeFields, AreKeptToTheCalendar) {
  struct Case {
    efi::Time before;
    Field field;
    uint16_t number;
    uint16_t year;
    uint8_t month, day, hour;
  };
  const Case cases[] = {
      {Date(2024, 2, 15), kDay, 31, 2024, 2, 29, 12},  // a leap February
      {Date(2023, 1, 31), kMonth, 2, 2023, 2, 28, 12},
      {Date(2000, 2, 10), kDay, 30, 2000, 2, 29, 12},     // divisible by 400
      {Date(2024, 2, 29), kYear, 2023, 2023, 2, 28, 12},  // no 29 February in 2023
      {Date(2024, 5, 5), kYear, 2200, 2097, 5, 5, 12},
      {Date(2024, 5, 5), kYear, 1990, 1998, 5, 5, 12},
      {Date(2024, 5, 5), kMonth, 13, 2024, 12, 5, 12},
      {Date(2024, 5, 5), kMonth, 0, 2024, 1, 5, 12},
      {Date(2024, 5, 5), kDay, 0, 2024, 5, 1, 12},
      {Date(2024, 5, 5), kHour, 24, 2024, 5, 5, 0},
      {Date(2024, 5, 5), kHour, 23, 2024, 5, 5, 23},
      // Numbers past a byte are out of range, not wrapped into it.
      {Date(2024, 5, 5), kMonth, 256, 2024, 12, 5, 12},
      {Date(2024, 5, 5), kDay, 257, 2024, 5, 31, 12},
      {Date(2024, 5, 5), kHour, 257, 2024, 5, 5, 0},
  };
  for (const Case& c : cases) {
    efi::Time record = c.before;
    DateTimeFieldCommit(record, c.field, c.number);
    EXPECT_EQ(record.year, c.year) << c.field << " " << c.number;
    EXPECT_EQ(record.month, c.month) << c.field << " " << c.number;
    EXPECT_EQ(record.day, c.day) << c.field << " " << c.number;
    EXPECT_EQ(record.hour, c.hour) << c.field << " " << c.number;
  }
  efi::Time record = Date(2024, 5, 5);
  DateTimeFieldCommit(record, kMinute, 60);
  DateTimeFieldCommit(record, kSecond, 59);
  EXPECT_EQ(record.minute, 0);
  EXPECT_EQ(record.second, 59);
}

TEST(AddressOctets, TheFirstOctetOfAHostAddressStaysBelowMulticast) {
  constexpr uint32_t kAddress = 0, kMask = 4, kGateway = 8, kNameServer = 12;
  EXPECT_EQ(AddressOctetClamp(kMask, 250), 250);
  EXPECT_EQ(AddressOctetClamp(kAddress, 250), 223);
  EXPECT_EQ(AddressOctetClamp(kGateway, 250), 223);
  EXPECT_EQ(AddressOctetClamp(kNameServer, 250), 223);
  EXPECT_EQ(AddressOctetClamp(kAddress + 1, 300), 255);
  EXPECT_EQ(AddressOctetClamp(kAddress, 192), 192);
}

}  // namespace
}  // namespace vorn::pages
