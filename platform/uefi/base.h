// The UEFI base types, written for this driver: status codes, GUIDs, handles, task priorities, the
// calling convention of every firmware call, and the table header shared by the service tables.
#pragma once

#include <cstddef>
#include <cstdint>

#define EFIAPI __attribute__((ms_abi))

namespace efi {

using Char16 = char16_t;
using Boolean = uint8_t;
using Handle = void*;
using Event = void*;
using Tpl = uintptr_t;
using Lba = uint64_t;
using PhysicalAddress = uint64_t;
using VirtualAddress = uint64_t;

// EFI_STATUS: the top bit marks an error, values without it are success or warnings.
enum class Status : uintptr_t {};

constexpr uintptr_t kErrorBit = uintptr_t{1} << 63;
constexpr Status Error(uintptr_t code) { return Status(kErrorBit | code); }
constexpr Status Warning(uintptr_t code) { return Status(code); }

namespace status {
inline constexpr Status kSuccess = Status(0);
inline constexpr Status kLoadError = Error(1);
inline constexpr Status kInvalidParameter = Error(2);
inline constexpr Status kUnsupported = Error(3);
inline constexpr Status kBadBufferSize = Error(4);
inline constexpr Status kBufferTooSmall = Error(5);
inline constexpr Status kNotReady = Error(6);
inline constexpr Status kDeviceError = Error(7);
inline constexpr Status kWriteProtected = Error(8);
inline constexpr Status kOutOfResources = Error(9);
inline constexpr Status kVolumeCorrupted = Error(10);
inline constexpr Status kVolumeFull = Error(11);
inline constexpr Status kNoMedia = Error(12);
inline constexpr Status kMediaChanged = Error(13);
inline constexpr Status kNotFound = Error(14);
inline constexpr Status kAccessDenied = Error(15);
inline constexpr Status kNoResponse = Error(16);
inline constexpr Status kNoMapping = Error(17);
inline constexpr Status kTimeout = Error(18);
inline constexpr Status kNotStarted = Error(19);
inline constexpr Status kAlreadyStarted = Error(20);
inline constexpr Status kAborted = Error(21);
inline constexpr Status kIcmpError = Error(22);
inline constexpr Status kTftpError = Error(23);
inline constexpr Status kProtocolError = Error(24);
inline constexpr Status kIncompatibleVersion = Error(25);
inline constexpr Status kSecurityViolation = Error(26);
inline constexpr Status kCrcError = Error(27);
inline constexpr Status kEndOfMedia = Error(28);
inline constexpr Status kEndOfFile = Error(31);
inline constexpr Status kInvalidLanguage = Error(32);
inline constexpr Status kCompromisedData = Error(33);
inline constexpr Status kHttpError = Error(35);

inline constexpr Status kWarnUnknownGlyph = Warning(1);
inline constexpr Status kWarnDeleteFailure = Warning(2);
inline constexpr Status kWarnWriteFailure = Warning(3);
inline constexpr Status kWarnBufferTooSmall = Warning(4);
inline constexpr Status kWarnStaleData = Warning(5);
}  // namespace status

constexpr bool IsError(Status s) { return (uintptr_t(s) & kErrorBit) != 0; }
constexpr uintptr_t Code(Status s) { return uintptr_t(s) & ~kErrorBit; }

struct Guid {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];

  friend constexpr bool operator==(const Guid& a, const Guid& b) {
    if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3) return false;
    for (int i = 0; i < 8; ++i)
      if (a.data4[i] != b.data4[i]) return false;
    return true;
  }
};
static_assert(sizeof(Guid) == 16);

struct Time {
  uint16_t year;
  uint8_t month;
  uint8_t day;
  uint8_t hour;
  uint8_t minute;
  uint8_t second;
  uint8_t pad1;
  uint32_t nanosecond;
  int16_t timeZone;
  uint8_t daylight;
  uint8_t pad2;
};
static_assert(sizeof(Time) == 16);

struct TimeCapabilities {
  uint32_t resolution;
  uint32_t accuracy;
  Boolean setsToZero;
};

struct TableHeader {
  uint64_t signature;
  uint32_t revision;
  uint32_t headerSize;
  uint32_t crc32;
  uint32_t reserved;
};
static_assert(sizeof(TableHeader) == 24);

namespace tpl {
inline constexpr Tpl kApplication = 4;
inline constexpr Tpl kCallback = 8;
inline constexpr Tpl kNotify = 16;
inline constexpr Tpl kHighLevel = 31;
}  // namespace tpl

}  // namespace efi
