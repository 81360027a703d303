// Driver health: the lines of the driver-health page (one a driver with the Driver Health
// protocol, then one a controller and child of the chosen driver, each with its status) and the
// action taken on a chosen controller (repair, configure, show messages, reconnect, reboot).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/setup_data/records.h"
#include "platform/base/result.h"
#include "platform/uefi/protocols/driver_health.h"
#include "platform/uefi/setup_variables.h"

namespace vorn::engine {

// The variable that tells the page how many controller lines the chosen driver has.
inline constexpr const efi::Guid& kDriverHealthCountGuid = efi::kHealthControllersStoreGuid;
inline constexpr char16_t kDriverHealthCountName[] = u"DrvHealthCtrlCnt";

// At most this many of a driver's messages are shown together.
inline constexpr size_t kDriverHealthMessageLimit = 15;

struct DriverHealthNode {
  efi::Handle controller = nullptr;
  efi::Handle child = nullptr;  // null for the controller itself
  uint32_t status = 0;          // as the driver reported it
};

// The chosen driver and its controllers, in the order they were found.
struct DriverHealthState {
  efi::Handle driver = nullptr;
  efi::DriverHealthProtocol* protocol = nullptr;
  std::vector<DriverHealthNode> controllers;
};
DriverHealthState& EngineDriverHealth();

// The status's text; nothing for a status no driver may report.
std::optional<std::u16string_view> DriverHealthStatusText(uint32_t status);

// "name     status" of the index-th driver with the protocol; the name alone when its status
// cannot be had or is not one of the known ones. Nothing when there is no such driver.
std::optional<std::u16string> DriverHealthDriverText(uint32_t index);

// Makes the index-th driver the chosen one and lists its controllers and their children; the
// count of lines (0 when there is no such driver).
uint16_t DriverHealthControllerListBuild(uint32_t index);
// Rebuilds the list and stores its count for the page; the variable write's result.
Result<void> DriverHealthControllersBuild(uint32_t index);

// "name     status" of a controller line, with the status asked for again and kept in the node;
// nothing when the driver gives no status.
std::optional<std::u16string> DriverHealthControllerText(DriverHealthNode& node);

// The texts of a message list up to its end (a null HII handle), at most the limit, each
// followed by a line feed; shown in the front end's message box.
std::u16string DriverHealthMessagesJoin(const efi::DriverHealthHiiMessage* list);
void DriverHealthMessagesShow(const efi::DriverHealthHiiMessage* list);

// Acts on the index-th controller line by its status; `control` is the page's line, which leads to
// the driver's configuration form when the driver asks for one.
void DriverHealthControllerProcess(ControlRecord& control, uint32_t index);

// Forgets the chosen driver and its list.
void DriverHealthRelease();

}  // namespace vorn::engine
