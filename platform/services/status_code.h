// Text reported as debug status codes through the Status Code Runtime protocol: the driver's trace
// route. The board forwards such texts to wherever its developers can read them.
#pragma once

#include <optional>
#include <string_view>

#include "platform/base/result.h"
#include "platform/uefi/protocols/misc.h"

namespace vorn {

// The bytes a string payload takes behind its data header.
inline constexpr uint16_t kDebugStringPayloadSize = sizeof(efi::StatusCodeStringData) - sizeof(efi::StatusCodeData);

// The data of a debug code that carries `text` (ASCII, null-terminated). The header declares
// `declaredSize` bytes behind it: a reporter that sends the data inside a larger record declares
// the record's size, and the reader copies that much.
efi::StatusCodeStringData DebugStringData(const char* text, uint16_t declaredSize = kDebugStringPayloadSize);

// Reports `data` as one EFI_DEBUG_CODE. Fails with the protocol's status, or EFI_NOT_FOUND when no
// Status Code Runtime protocol is installed.
Result<void> ReportDebugData(const efi::StatusCodeData& data);

// Reports `text` (ASCII, null-terminated) as one EFI_DEBUG_CODE with string data.
Result<void> ReportDebugText(const char* text);

// Reports a progress or error code without data (instance 0, no caller id).
Result<void> ReportStatusCode(uint32_t type, uint32_t value);

// The ASCII text a status code carries, when it is a debug code with ASCII string data; the view
// ends at the first zero byte or after `limit` bytes, whichever comes first.
std::optional<std::string_view> DebugTextOf(uint32_t type, const efi::StatusCodeData* data, size_t limit);

}  // namespace vorn
