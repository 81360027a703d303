// The smaller services of the in-memory firmware: the wall clock behind GetTime and SetTime,
// recorded resets, status-code reports and controller connections, the watchdog, the monotonic
// count and the configuration table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/uefi/protocols/misc.h"
#include "platform/uefi/system_table.h"

namespace vorn::testfw {

class EventQueue;

// A recorded ResetSystem call; the machine does not restart by itself.
struct ResetRecord {
  efi::ResetType type;
  efi::Status status;
  std::vector<uint8_t> data;  // the reset data (a string, then optional bytes), copied
};

struct StatusCodeRecord {
  uint32_t type;
  uint32_t value;
  uint32_t instance;
  std::vector<uint8_t> data;  // the data header and its payload, copied
};

struct ConnectRecord {
  efi::Handle controller;
  bool recursive;
};

class SystemServices {
 public:
  explicit SystemServices(EventQueue& events);
  ~SystemServices();
  SystemServices(const SystemServices&) = delete;
  SystemServices& operator=(const SystemServices&) = delete;

  // ---- The services ----------------------------------------------------------------------------
  efi::Status GetTime(efi::Time* time, efi::TimeCapabilities* capabilities) const;
  efi::Status SetTime(const efi::Time* time);
  void Reset(efi::ResetType type, efi::Status status, size_t dataSize, const void* data);
  efi::Status ReportStatusCode(uint32_t type, uint32_t value, uint32_t instance, const efi::StatusCodeData* data);
  efi::Status SetWatchdog(size_t timeoutSeconds);
  efi::Status Connect(efi::Handle controller, bool recursive);
  uint64_t NextMonotonicCount() { return ++monotonic_; }
  efi::Status InstallConfigurationTable(const efi::Guid* guid, void* table, efi::SystemTable& system);
  efi::StatusCodeRuntimeProtocol* StatusCodeProtocol() { return &statusCode_; }

  // ---- For tests -------------------------------------------------------------------------------
  // The wall clock at virtual time 0; GetTime adds the virtual clock to it.
  void SetWallClock(const efi::Time& atZero);
  const std::vector<ResetRecord>& Resets() const { return resets_; }
  const std::vector<StatusCodeRecord>& StatusCodes() const { return statusCodes_; }
  const std::vector<ConnectRecord>& Connections() const { return connections_; }
  // The armed watchdog's time-out in seconds, if one is armed. When it runs out, a cold reset is
  // recorded with EFI_TIMEOUT, as the watchdog would reset the machine.
  std::optional<size_t> Watchdog() const { return watchdogSeconds_; }
  void ReleaseInternalEvents();

 private:
  static void EFIAPI WatchdogExpired(efi::Event event, void* context);
  void Publish(efi::SystemTable& system);

  EventQueue& events_;
  int64_t wallSecondsAtZero_;  // seconds since 1970-01-01, local to the time zone below
  int16_t timeZone_ = 0x7FF;   // unspecified
  uint8_t daylight_ = 0;
  std::vector<ResetRecord> resets_;
  std::vector<StatusCodeRecord> statusCodes_;
  std::vector<ConnectRecord> connections_;
  std::optional<size_t> watchdogSeconds_;
  efi::Event watchdogTimer_ = nullptr;
  uint64_t monotonic_ = 0;
  std::vector<efi::ConfigurationTable> configuration_;
  efi::StatusCodeRuntimeProtocol statusCode_;
};

}  // namespace vorn::testfw
