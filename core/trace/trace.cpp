#include "core/trace/trace.h"

#include <cstring>

#include "platform/services/firmware.h"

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

  auto protocol = fw::LocateProtocol<efi::StatusCodeRuntimeProtocol>(efi::kStatusCodeRuntimeProtocolGuid);
  if (!protocol) return protocol.status();

  record.data.header.headerSize = sizeof(efi::StatusCodeData);
  record.data.header.size = kTraceDataSize;
  record.data.header.type = efi::kStatusCodeDataTypeStringGuid;
  record.data.stringType = efi::StringType::Ascii;
  record.data.string.ascii = record.message;
  return (*protocol)->ReportStatusCode(efi::status_code::kDebugCode, efi::status_code::kSoftwareUnspecified, 0, nullptr,
                                       &record.data.header);
}

}  // namespace vorn::engine
