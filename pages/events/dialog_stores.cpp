#include "pages/events/dialog_stores.h"

#include <algorithm>

#include "pages/tree/node_data.h"

namespace vorn::pages {
namespace {

enum class Field : uint32_t { Year, Month, Day, Hour, Minute, Second };

constexpr uint16_t kFirstYear = 1998;
constexpr uint16_t kLastYear = 2097;
constexpr uint8_t kMonths = 12;
constexpr uint8_t kLastHour = 23;
constexpr uint8_t kLastMinute = 59;  // and second
uint8_t DaysIn(uint8_t month, uint16_t year) { return DaysInMonth(year, month); }

uint8_t LowByte(uint16_t number) { return uint8_t(number); }

// The octets whose value 224 and above would name a multicast or reserved network.
constexpr uint32_t kAddressFirst = 0, kGatewayFirst = 8, kNameServerFirst = 12;
constexpr uint8_t kLastUnicastFirstOctet = 223;
constexpr uint8_t kLastOctet = 255;

}  // namespace

DialogStores& GuiDialogStores() {
  static DialogStores stores;
  return stores;
}

void DateTimeFieldCommit(efi::Time& record, uint32_t field, uint16_t number) {
  // Out of range is judged on the whole number, so that 257 never passes for 1.
  const uint8_t low = LowByte(number);
  switch (Field(field)) {
    case Field::Year:
      record.year = std::clamp(number, kFirstYear, kLastYear);
      // 29 February of a year that has none would be an impossible date.
      record.day = std::min(record.day, DaysIn(record.month, record.year));
      break;
    case Field::Month:
      record.month = number > kMonths ? kMonths : std::max<uint8_t>(low, 1);
      record.day = std::min(record.day, DaysIn(record.month, record.year));
      break;
    case Field::Day: {
      const uint8_t days = DaysIn(record.month, record.year);
      record.day = number > days ? days : std::max<uint8_t>(low, 1);
      break;
    }
    case Field::Hour: record.hour = number > kLastHour ? 0 : low; break;
    case Field::Minute: record.minute = number > kLastMinute ? 0 : low; break;
    case Field::Second: record.second = number > kLastMinute ? 0 : low; break;
  }
}

uint8_t AddressOctetClamp(uint32_t octet, uint16_t number) {
  const bool firstOfAddress = octet == kAddressFirst || octet == kGatewayFirst || octet == kNameServerFirst;
  const uint16_t last = firstOfAddress ? kLastUnicastFirstOctet : kLastOctet;
  return uint8_t(std::min(number, last));
}

}  // namespace vorn::pages
