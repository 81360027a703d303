#include "platform/services/status_code.h"

#include <cstring>

#include "platform/base/bytes.h"
#include "platform/services/firmware.h"

namespace vorn {

Result<void> ReportDebugText(const char* text) {
  auto* statusCode = TRY(fw::LocateProtocol<efi::StatusCodeRuntimeProtocol>(efi::kStatusCodeRuntimeProtocolGuid));
  efi::StatusCodeStringData data{};
  data.header.headerSize = sizeof(efi::StatusCodeData);
  data.header.size = sizeof(data) - sizeof(efi::StatusCodeData);
  data.header.type = efi::kStatusCodeDataTypeStringGuid;
  data.stringType = efi::StringType::Ascii;
  data.string.ascii = text;
  return Check(statusCode->ReportStatusCode(efi::status_code::kDebugCode, efi::status_code::kSoftwareUnspecified, 0,
                                            nullptr, &data.header));
}

Result<void> ReportStatusCode(uint32_t type, uint32_t value) {
  auto* statusCode = TRY(fw::LocateProtocol<efi::StatusCodeRuntimeProtocol>(efi::kStatusCodeRuntimeProtocolGuid));
  return Check(statusCode->ReportStatusCode(type, value, 0, nullptr, nullptr));
}

namespace {

constexpr size_t kStringPayloadSize = sizeof(efi::StatusCodeStringData) - sizeof(efi::StatusCodeData);

// Only the fixed part is read: the size field of some reporters counts their whole text buffer.
Result<std::string_view> AsciiTextOf(const efi::StatusCodeData* data, size_t limit) {
  ByteReader in(AsBytes(data, sizeof(efi::StatusCodeStringData)));
  const uint16_t headerSize = TRY(in.U16());
  const uint16_t payloadSize = TRY(in.U16());
  const efi::Guid dataType = TRY(in.Guid());
  const auto stringType = efi::StringType(TRY(in.U32()));
  const auto* text = reinterpret_cast<const char*>(uintptr_t(TRY(in.U64())));
  if (headerSize != sizeof(efi::StatusCodeData) || payloadSize < kStringPayloadSize ||
      !(dataType == efi::kStatusCodeDataTypeStringGuid) || stringType != efi::StringType::Ascii || text == nullptr)
    return Fail(status::kUnsupported);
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
