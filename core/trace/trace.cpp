#include "core/trace/trace.h"

#include <cstring>

#include "platform/services/firmware.h"
#include "platform/services/status_code.h"

namespace vorn::engine {

efi::Status TraceDebugMessageArgs(uintptr_t, std::string_view format, FormatArgs args) {
  auto allocated = fw::PoolNew<TraceRecord>(sizeof(TraceRecord));
  if (!allocated) return allocated.status();
  TraceRecord& record = **allocated;

  const size_t length = detail::AsciiFormatIntoArgs(record.message, format, args);
  if (length >= kTraceBufferSize - 1) {
    std::memcpy(record.message + kTraceOverflowAt, kTraceOverflowText.data(), kTraceOverflowText.size());
    record.message[kTraceBufferSize - 1] = 0;
  }

  record.data = DebugStringData(record.message, kTraceDataSize);
  const auto reported = ReportDebugData(record.data.header);
  return reported ? status::kSuccess : reported.status();
}

}  // namespace vorn::engine
