#include "board/trace_route.h"

#include <utility>

#include "board/board_settings.h"
#include "platform/hw/hardware.h"
#include "platform/services/firmware.h"
#include "platform/services/status_code.h"
#include "platform/uefi/system_table.h"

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

// What the route holds in the firmware, and the notification that lets go of it when boot services end.
struct TraceRoute::Listening {
  efi::RscHandlerProtocol* router = nullptr;  // the router the board listens on
  efi::Handle ownProtocol = nullptr;          // or the handle of the board's own protocol
  fw::EventHandle exitBootServices;

  void Stop() {
    if (router != nullptr) std::exchange(router, nullptr)->Unregister(OnStatusCode);
    if (ownProtocol != nullptr)
      fw::Boot().UninstallProtocolInterface(std::exchange(ownProtocol, nullptr), &efi::kStatusCodeRuntimeProtocolGuid,
                                            &ownStatusCode);
  }

  static void EFIAPI OnExitBootServices(efi::Event, void* context) { static_cast<Listening*>(context)->Stop(); }
};

void WriteDebugConsole(std::string_view text) {
  auto& hardware = hw::Current();
  for (char c : text) hardware.Out8(kDebugConsolePort, uint8_t(c));
}

Result<TraceRoute> RouteTraceToDebugConsole() {
  auto listening = std::make_unique<TraceRoute::Listening>();
  listening->exitBootServices = TRY(fw::CreateEventInGroup(efi::event_type::kNotifySignal, efi::tpl::kNotify,
                                                           TraceRoute::Listening::OnExitBootServices,
                                                           efi::kEventGroupExitBootServicesGuid, listening.get()));
  if (auto router = fw::LocateProtocol<efi::RscHandlerProtocol>(efi::kRscHandlerProtocolGuid)) {
    // At the highest priority the router calls back at once, while the reporter's text still lives.
    WriteDebugConsole("vorn-board: trace through the status code router\n");
    TRY_STATUS((*router)->Register(OnStatusCode, efi::tpl::kHighLevel));
    listening->router = *router;
    return TraceRoute(std::move(listening));
  }
  if (fw::LocateProtocolRaw(efi::kStatusCodeRuntimeProtocolGuid)) return Fail(status::kAlreadyStarted);
  WriteDebugConsole("vorn-board: trace through the board's status code protocol\n");
  TRY_STATUS(fw::Boot().InstallProtocolInterface(&listening->ownProtocol, &efi::kStatusCodeRuntimeProtocolGuid,
                                                 efi::InterfaceType::Native, &ownStatusCode));
  return TraceRoute(std::move(listening));
}

TraceRoute::TraceRoute(std::unique_ptr<Listening> listening) : listening_(std::move(listening)) {}

TraceRoute::TraceRoute(TraceRoute&& other) noexcept : listening_(std::move(other.listening_)) {}

TraceRoute::~TraceRoute() {
  if (listening_ == nullptr) return;
  listening_->exitBootServices.Close();
  listening_->Stop();
}

}  // namespace vorn::board
