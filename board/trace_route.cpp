#include "board/trace_route.h"

#include <utility>

#include "board/board_settings.h"
#include "platform/hw/hardware.h"
#include "platform/services/firmware.h"
#include "platform/services/status_code.h"

namespace vorn::board {
namespace {

// Longer texts are cut: a reporter's buffer is trusted no further than this.
constexpr size_t kLongestText = 4096;

// Both the router's listener and the board's own ReportStatusCode.
efi::Status EFIAPI OnStatusCode(uint32_t type, uint32_t, uint32_t, const efi::Guid*, const efi::StatusCodeData* data) {
  if (auto text = DebugTextOf(type, data, kLongestText)) WriteDebugConsole(*text);
  return efi::status::kSuccess;
}

efi::StatusCodeRuntimeProtocol ownStatusCode = {OnStatusCode};

}  // namespace

void WriteDebugConsole(std::string_view text) {
  auto& hardware = hw::Current();
  for (char c : text) hardware.Out8(kDebugConsolePort, uint8_t(c));
}

Result<TraceRoute> RouteTraceToDebugConsole() {
  if (auto router = fw::LocateProtocol<efi::RscHandlerProtocol>(efi::kRscHandlerProtocolGuid)) {
    // At the highest priority the router calls back at once, while the reporter's text still lives.
    WriteDebugConsole("vorn-board: trace through the status code router\n");
    TRY_STATUS((*router)->Register(OnStatusCode, efi::tpl::kHighLevel));
    return TraceRoute(*router, nullptr);
  }
  if (fw::LocateProtocolRaw(efi::kStatusCodeRuntimeProtocolGuid)) return Fail(status::kAlreadyStarted);
  WriteDebugConsole("vorn-board: trace through the board's status code protocol\n");
  efi::Handle handle = nullptr;
  TRY_STATUS(fw::Boot().InstallProtocolInterface(&handle, &efi::kStatusCodeRuntimeProtocolGuid,
                                                 efi::InterfaceType::Native, &ownStatusCode));
  return TraceRoute(nullptr, handle);
}

TraceRoute::TraceRoute(TraceRoute&& other) noexcept
    : router_(std::exchange(other.router_, nullptr)), ownProtocol_(std::exchange(other.ownProtocol_, nullptr)) {}

TraceRoute::~TraceRoute() {
  if (router_ != nullptr) router_->Unregister(OnStatusCode);
  if (ownProtocol_ != nullptr)
    fw::Boot().UninstallProtocolInterface(ownProtocol_, &efi::kStatusCodeRuntimeProtocolGuid, &ownStatusCode);
}

}  // namespace vorn::board
