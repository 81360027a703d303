// Text reported as debug status codes through the Status Code Runtime protocol: the driver's trace
// route. The board forwards such texts to wherever its developers can read them.
#pragma once

#include <optional>
#include <string_view>

#include "platform/base/result.h"
#include "platform/uefi/protocols/misc.h"

namespace vorn {

// Reports `text` (ASCII, null-terminated) as one EFI_DEBUG_CODE with string data. Fails with the
// protocol's status, or EFI_NOT_FOUND when no Status Code Runtime protocol is installed.
Result<void> ReportDebugText(const char* text);

// Reports a progress or error code without data (instance 0, no caller id).
Result<void> ReportStatusCode(uint32_t type, uint32_t value);

// The ASCII text a status code carries, when it is a debug code with ASCII string data; the view
// ends at the first zero byte or after `limit` bytes, whichever comes first.
std::optional<std::string_view> DebugTextOf(uint32_t type, const efi::StatusCodeData* data, size_t limit);

}  // namespace vorn
