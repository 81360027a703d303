// The debug trace: a formatted ASCII message reported as a debug status code through the Status
// Code Runtime protocol, where the firmware's debug port (and the host tests) pick it up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/base/format.h"
#include "platform/uefi/protocols/misc.h"

namespace vorn::engine {

// Error levels callers give their messages, as the firmware's debug library names them.
namespace trace_level {
inline constexpr uintptr_t kInfo = 0x00000040;
inline constexpr uintptr_t kError = 0x80000000;
}  // namespace trace_level

// The message buffer: at most this many bytes, the terminator included.
inline constexpr size_t kTraceBufferSize = 2008;
// A message that fills the buffer ends with this notice, terminator included, from kTraceOverflowAt on.
inline constexpr std::string_view kTraceOverflowText = "... DEBUG BUFFER OVERFLOW!!!\n";
inline constexpr size_t kTraceOverflowAt = kTraceBufferSize - (kTraceOverflowText.size() + 1);
static_assert(kTraceOverflowAt == 1978);

// The data size the record declares behind its header; the record is allocated at its full size.
inline constexpr uint16_t kTraceDataSize = 0x0814;

// The whole record, declared size included; the message lives inside it, so that every byte the
// header declares belongs to the record.
struct TraceRecord {
  efi::StatusCodeStringData data;
  char message[kTraceBufferSize];
  uint8_t tail[sizeof(efi::StatusCodeData) + kTraceDataSize - sizeof(efi::StatusCodeStringData) - kTraceBufferSize];
};
static_assert(sizeof(TraceRecord) == sizeof(efi::StatusCodeData) + kTraceDataSize);

// The error level is kept for the callers' sake and not used. Returns the report's status, or
// the failure to find the protocol.
efi::Status TraceDebugMessageArgs(uintptr_t errorLevel, std::string_view format, FormatArgs args);

template <typename... Args>
efi::Status TraceDebugMessage(uintptr_t errorLevel, std::string_view format, const Args&... args) {
  const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
  return TraceDebugMessageArgs(errorLevel, format, FormatArgs(list, sizeof...(Args)));
}

}  // namespace vorn::engine
