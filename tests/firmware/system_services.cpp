/*
 * Runs the clock, watchdog, records and configuration table of a simulated firmware. Time is a
 * stored offset in seconds plus the event queue's virtual clock, so GetTime and SetTime work on
 * one number while the time zone and daylight bits are kept beside it. Resets, status codes and
 * connect requests only append to lists that tests read back. The watchdog is a timer on the same
 * queue, created at the first SetWatchdog call and closed by ReleaseInternalEvents. Each change to
 * the configuration table is published into the system table, whose header is then sealed again.
 */
#include "tests/firmware/system_services.h"

#include <cstring>

#include "tests/firmware/event_queue.h"
#include "tests/firmware/fault.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/service_tables.h"

namespace vorn::testfw {
namespace {

constexpr uint64_t k100nsPerSecond = 10'000'000;
constexpr int64_t kSecondsPerDay = 86'400;
constexpr int16_t kUnspecifiedTimeZone = 0x07FF;
constexpr int16_t kMaximumTimeZoneMinutes = 1440;
constexpr uint8_t kDaylightBits = 0x03;
constexpr uint32_t kNanosecondsPerSecond = 1'000'000'000;
// The real-time clock ticks in seconds and drifts like a cheap crystal: 50 ppm, in parts per 10^12.
constexpr uint32_t kClockResolutionHz = 1;
constexpr uint32_t kClockAccuracy = 50'000'000;

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day) {
  // January and February count as the end of the year before, which puts the leap day last in the
  // counted year.
  year -= month <= 2;
  // An era is 400 years; subtracting 399 first makes the division round down for negative years.
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const unsigned yearOfEra = unsigned(year - era * 400);
  // Months count from March, and (153 * m + 2) / 5 gives the days before month m. January is month
  // 10, so 306 days precede it.
  const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // An era has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For 2025-01-01
  // this is 5 * 146097 + 9072 - 719468 = 20089.
  return era * 146097 + int64_t(dayOfEra) - 719468;
}

// The inverse of DaysFromCivil, with the same eras and years that start in March.
void CivilFromDays(int64_t days, uint16_t& year, uint8_t& month, uint8_t& day) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned dayOfEra = unsigned(days - era * 146097);
  // Taking out the leap days first makes 365 a true divisor. Day 1460 is the leap day ending the
  // fourth year: (1460 - 1) / 365 is 3, where 1460 / 365 would give 4.
  const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
  day = uint8_t(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  month = uint8_t(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  // Undoes the shift: January and February go back to the following calendar year.
  year = uint16_t(int64_t(yearOfEra) + era * 400 + (month <= 2));
}

bool IsLeapYear(unsigned year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, because it indexes the table unchecked.
unsigned DaysInMonth(unsigned year, unsigned month) {
  constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsValidTime(const efi::Time& time) {
  // The month is checked before the day, since DaysInMonth relies on it.
  if (time.year < 1900 || time.year > 9999 || time.month < 1 || time.month > 12) return false;
  if (time.day < 1 || time.day > DaysInMonth(time.year, time.month)) return false;
  if (time.hour > 23 || time.minute > 59 || time.second > 59 || time.nanosecond >= kNanosecondsPerSecond) return false;
  // The unspecified value, 2047, lies outside the range of 1440 minutes either way, so it needs
  // its own test.
  if (time.timeZone != kUnspecifiedTimeZone &&
      (time.timeZone < -kMaximumTimeZoneMinutes || time.timeZone > kMaximumTimeZoneMinutes))
    return false;
  return (time.daylight & ~kDaylightBits) == 0;
}

// Counts in local time: the time zone and daylight fields do not enter the sum, and nanoseconds
// are dropped.
int64_t SecondsOf(const efi::Time& time) {
  return DaysFromCivil(time.year, time.month, time.day) * kSecondsPerDay + time.hour * 3600 + time.minute * 60 +
         time.second;
}

// The protocol function gets no self pointer, so it reaches the services through the current
// machine. The caller's GUID is not recorded.
efi::Status EFIAPI ReportStatusCodeService(uint32_t type, uint32_t value, uint32_t instance, const efi::Guid*,
                                           const efi::StatusCodeData* data) {
  return CurrentMachine().Services().ReportStatusCode(type, value, instance, data);
}

}  // namespace

SystemServices::SystemServices(EventQueue& events) : events_(events) {
  // A fixed start, so a test that sets no clock begins at noon on 1 January 2025.
  SetWallClock(efi::Time{2025, 1, 1, 12, 0, 0, 0, 0, kUnspecifiedTimeZone, 0, 0});
  statusCode_.ReportStatusCode = ReportStatusCodeService;
}

SystemServices::~SystemServices() = default;

// The destructor does not close the timer; this call does. Clearing the pointer makes a second
// call harmless and lets SetWatchdog create a new timer.
void SystemServices::ReleaseInternalEvents() {
  if (watchdogTimer_ != nullptr) events_.Close(watchdogTimer_);
  watchdogTimer_ = nullptr;
}

void SystemServices::SetWallClock(const efi::Time& atZero) {
  wallSecondsAtZero_ = SecondsOf(atZero);
  timeZone_ = atZero.timeZone;
  daylight_ = atZero.daylight;
}

efi::Status SystemServices::GetTime(efi::Time* time, efi::TimeCapabilities* capabilities) const {
  if (time == nullptr) return efi::status::kInvalidParameter;
  // The virtual clock counts units of 100 ns, and part seconds are cut off: 25,000,000 units add 2
  // seconds.
  const int64_t seconds = wallSecondsAtZero_ + int64_t(events_.Now() / k100nsPerSecond);
  efi::Time now{};
  CivilFromDays(seconds / kSecondsPerDay, now.year, now.month, now.day);
  const int64_t ofDay = seconds % kSecondsPerDay;
  now.hour = uint8_t(ofDay / 3600);
  now.minute = uint8_t(ofDay / 60 % 60);
  now.second = uint8_t(ofDay % 60);
  now.timeZone = timeZone_;
  now.daylight = daylight_;
  *time = now;
  if (capabilities != nullptr) *capabilities = efi::TimeCapabilities{kClockResolutionHz, kClockAccuracy, 0};
  return efi::status::kSuccess;
}

efi::Status SystemServices::SetTime(const efi::Time* time) {
  if (time == nullptr || !IsValidTime(*time)) return efi::status::kInvalidParameter;
  // Taking off the virtual time already passed makes GetTime return the new time at once. At 90
  // virtual seconds, setting S stores S - 90.
  wallSecondsAtZero_ = SecondsOf(*time) - int64_t(events_.Now() / k100nsPerSecond);
  timeZone_ = time->timeZone;
  daylight_ = time->daylight;
  return efi::status::kSuccess;
}

// Returns to the caller after recording. Null data or a zero size leaves the record's data empty.
void SystemServices::Reset(efi::ResetType type, efi::Status status, size_t dataSize, const void* data) {
  ResetRecord record{type, status, {}};
  if (data != nullptr && dataSize != 0) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    record.data.assign(bytes, bytes + dataSize);
  }
  resets_.push_back(std::move(record));
}

efi::Status SystemServices::ReportStatusCode(uint32_t type, uint32_t value, uint32_t instance,
                                             const efi::StatusCodeData* data) {
  StatusCodeRecord record{type, value, instance, {}};
  if (data != nullptr) {
    // The header counts itself in its size, so a value below the structure's size cannot be right.
    // A larger header is accepted.
    if (data->headerSize < sizeof(efi::StatusCodeData)) {
      Fault("ReportStatusCode: the data header declares " + std::to_string(data->headerSize) + " bytes");
      return efi::status::kInvalidParameter;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(data);
    // Header and payload are copied as one run: a header of 20 bytes with 12 bytes of payload
    // gives 32.
    record.data.assign(bytes, bytes + data->headerSize + data->size);
  }
  statusCodes_.push_back(std::move(record));
  return efi::status::kSuccess;
}

void EFIAPI SystemServices::WatchdogExpired(efi::Event, void* context) {
  auto& self = *static_cast<SystemServices*>(context);
  // Cleared so that Watchdog() reports none armed once the time has run out; the timer itself
  // stays for the next arming.
  self.watchdogSeconds_.reset();
  self.Reset(efi::ResetType::Cold, efi::status::kTimeout, 0, nullptr);
}

efi::Status SystemServices::SetWatchdog(size_t timeoutSeconds) {
  if (watchdogTimer_ == nullptr) {
    events_.Create(efi::event_type::kTimer | efi::event_type::kNotifySignal, efi::tpl::kNotify, WatchdogExpired, this,
                   nullptr, &watchdogTimer_);
    events_.MarkInternal(watchdogTimer_);
  }
  // Zero disarms the watchdog but keeps its timer for reuse.
  if (timeoutSeconds == 0) {
    watchdogSeconds_.reset();
    events_.SetTimer(watchdogTimer_, efi::TimerDelay::Cancel, 0);
  } else {
    watchdogSeconds_ = timeoutSeconds;
    // Widened before the multiplication, because 600 seconds are already 6,000,000,000 units, more
    // than 32 bits hold.
    events_.SetTimer(watchdogTimer_, efi::TimerDelay::Relative, uint64_t(timeoutSeconds) * k100nsPerSecond);
  }
  return efi::status::kSuccess;
}

// Only records the request and reports success; no driver is started here.
efi::Status SystemServices::Connect(efi::Handle controller, bool recursive) {
  connections_.push_back(ConnectRecord{controller, recursive});
  return efi::status::kSuccess;
}

// Must follow every change to the vector, since growth can move its storage and leave the system
// table with an old pointer.
void SystemServices::Publish(efi::SystemTable& system) {
  system.tableEntryCount = configuration_.size();
  system.configurationTable = configuration_.data();
  // The table changed, so its CRC is computed again, as the firmware does.
  SealTable(system.header, system.header.signature, sizeof system);
}

// A known GUID has its table replaced, or its entry removed when the table is null; an unknown
// GUID is appended. Removing an unknown one returns kNotFound and publishes nothing.
efi::Status SystemServices::InstallConfigurationTable(const efi::Guid* guid, void* table, efi::SystemTable& system) {
  if (guid == nullptr) return efi::status::kInvalidParameter;
  for (auto it = configuration_.begin(); it != configuration_.end(); ++it) {
    if (!(it->vendorGuid == *guid)) continue;
    if (table == nullptr) {
      // This ends the iterator's validity, so the loop must not go on; the return below sees to
      // that.
      configuration_.erase(it);
    } else {
      it->vendorTable = table;
    }
    Publish(system);
    return efi::status::kSuccess;
  }
  if (table == nullptr) return efi::status::kNotFound;
  configuration_.push_back(efi::ConfigurationTable{*guid, table});
  Publish(system);
  return efi::status::kSuccess;
}

}  // namespace vorn::testfw
