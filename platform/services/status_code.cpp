#include "platform/services/status_code.h"

#include <cstring>

#include "platform/base/bytes.h"
#include "platform/services/firmware.h"

namespace vorn {

efi::StatusCodeStringData DebugStringData(const char* text, uint16_t declaredSize) {
  efi::StatusCodeStringData data{};
  data.header.headerSize = sizeof(efi::StatusCodeData);
  data.header.size = declaredSize;
  data.header.type = efi::kStatusCodeDataTypeStringGuid;
  data.stringType = efi::StringType::Ascii;
  data.string.ascii = text;
  return data;
}

Result<void> ReportDebugData(const efi::StatusCodeData& data) {
  auto* statusCode = TRY(fw::LocateProtocol<efi::StatusCodeRuntimeProtocol>(efi::kStatusCodeRuntimeProtocolGuid));
  return Check(statusCode->ReportStatusCode(efi::status_code::kDebugCode, efi::status_code::kSoftwareUnspecified, 0,
                                            nullptr, &data));
}

Result<void> ReportDebugText(const char* text) {
  const efi::StatusCodeStringData data = DebugStringData(text);
  return ReportDebugData(data.header);
}

Result<void> ReportStatusCode(uint32_t type, uint32_t value) {
  auto* statusCode = TRY(fw::LocateProtocol<efi::StatusCodeRuntimeProtocol>(efi::kStatusCodeRuntimeProtocolGuid));
  return Check(statusCode->ReportStatusCode(type, value, 0, nullptr, nullptr));
}

namespace {

// The header first, and the payload only when the header says it is there. The payload's own
// size is not trusted beyond that: some reporters count their whole text buffer in it.
Result<std::string_view> AsciiTextOf(const efi::StatusCodeData* data, size_t limit) {
  ByteReader header(AsBytes(data, sizeof(efi::StatusCodeData)));
  const uint16_t headerSize = TRY(header.U16());
  const uint16_t payloadSize = TRY(header.U16());
  const efi::Guid dataType = TRY(header.Guid());
  if (headerSize != sizeof(efi::StatusCodeData) || payloadSize < kDebugStringPayloadSize ||
      !(dataType == efi::kStatusCodeDataTypeStringGuid))
    return Fail(status::kUnsupported);
  ByteReader payload(AsBytes(reinterpret_cast<const uint8_t*>(data) + headerSize, kDebugStringPayloadSize));
  const auto stringType = efi::StringType(TRY(payload.U32()));
  const auto* text = reinterpret_cast<const char*>(uintptr_t(TRY(payload.U64())));
  if (stringType != efi::StringType::Ascii || text == nullptr) return Fail(status::kUnsupported);
  return std::string_view(text, strnlen(text, limit));
}

}  // namespace

std::optional<std::string_view> DebugTextOf(uint32_t type, const efi::StatusCodeData* data, size_t limit) {
  if ((type & efi::status_code::kTypeMask) != efi::status_code::kDebugCode || data == nullptr) return std::nullopt;
  auto text = AsciiTextOf(data, limit);
  if (!text) return std::nullopt;
  return *text;
}

}  // namespace vorn
