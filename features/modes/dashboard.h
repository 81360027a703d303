// The dashboard: the one-screen view of the board beside the Advanced mode (F7 switches between
// them). It shows the board and processor, the memory modules and storage ports, the processor
// temperature with its history, voltages, the fans spinning at their speeds and the processor
// fan's curve, the system-tuning dial, the memory profile, and the boot priority list that the
// user reorders by dragging. Its tree is built once a front-end run and refreshed at each show.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pages/tree/page_item.h"
#include "pages/widgets/controls/chart_control.h"

namespace vorn::features {

namespace dash_node {
inline constexpr pages::NodeId kRoot{47104};
inline constexpr pages::NodeId kWaveBottom{47110};
inline constexpr pages::NodeId kWaveTop{47111};
inline constexpr pages::NodeId kLanguageButton{47122};
inline constexpr pages::NodeId kTemperatureBox{47137};
inline constexpr pages::NodeId kHistoryChart{47139};
inline constexpr pages::NodeId kTemperatureText{47140};
inline constexpr pages::NodeId kVoltageBox{47141};
inline constexpr pages::NodeId kMemoryProfileList{47162};
inline constexpr pages::NodeId kMemoryProfileText{47163};
inline constexpr pages::NodeId kFanRows{47180};
inline constexpr pages::NodeId kFanRow{47181};
inline constexpr pages::NodeId kFanPicture{47182};
inline constexpr pages::NodeId kFanName{47183};
inline constexpr pages::NodeId kFanSpeed{47184};
inline constexpr pages::NodeId kFanChart{47187};
inline constexpr pages::NodeId kTuningPanel{47192};
inline constexpr pages::NodeId kBigDial{47195};
inline constexpr pages::NodeId kSmallDial{47199};
inline constexpr pages::NodeId kTuningLabel{47209};
inline constexpr pages::NodeId kBootPanel{47212};
inline constexpr pages::NodeId kBootList{47216};
inline constexpr pages::NodeId kBootItem{47228};  // + the option's icon index
}  // namespace dash_node

// What the dashboard keeps between events; reset when it is released.
struct DashState {
  static constexpr uint8_t kNoMode = 0xFF;
  static constexpr size_t kFanItems = 6;  // board items 16-21

  pages::PageItemPtr root;      // JxRoot
  pages::PageItemPtr faqPopup;  // JxFaqPopup
  uint8_t tuningMode = 0;       // JxTuningMode
  uint8_t tuningModeCount = 0;  // JxTuningModeCount
  uint8_t tuningSelected = kNoMode;
  uint8_t tuningShown = kNoMode;
  std::array<uint64_t, kFanItems> fanSpeeds{};
  bool bootListExpanded = false;
  bool pageBuilt = false;
  const pages::ItemDescriptor* savedFocus = nullptr;
  uint32_t infoIndex = 0;
  uint32_t animationFrame = 0;
  // The option numbers the boot list shows, in the order it was built from the cached "BootOrder".
  std::vector<uint16_t> bootListShown;
  // The charts read these through their attributes while the tree lives.
  pages::ChartCurveHeader historyStyle{.curveMode = false, .maximum = 100};
  pages::ChartCurveHeader fanChartStyle{.curveMode = true, .maximum = 100};
  pages::ChartCurveBlock fanCurve;
};
DashState& Dash();

// Builds the tree, its FAQ popup and fan rows and fills the run-time texts (once a run).
void DashboardInit();
// Shows the dashboard (F7 from the Advanced frame, its "JxMode(F7)" button, a start there).
void DashboardShow();
// Back to the Advanced frame: the dragged boot order and the tuning mode are taken over.
void DashboardLeave();
// F7: from the Advanced frame to the dashboard and back, the focus each had kept.
void DashboardToggleKey();
// The page's timer: one reading a tick, the fans and the temperature history every fourth.
void DashboardInfoTick(pages::ItemDescriptor& descriptor);
// Takes the order the boot list was dragged into over into the cached "BootOrder" (saved with the
// other settings); the options the list does not show keep their places.
void DashboardCommitBootOrder();
// A save while the dashboard is the main page: its dragged boot order and its tuning mode are
// taken over into the values that are written.
void DashboardTakeOver();
// The boot list made again from the cached "BootOrder".
void DashboardBuildBootList();
void DashboardTuningRead();
void DashboardTuningRefresh();
void DashboardMemoryProfileRefresh(bool forceDisabled);
// The processor fan's chart made again from its current record (the fan page changed it).
void DashboardFanChartRefresh();
void DashboardRelease();

// The tuning dial's steps: the next and previous mode of `mode` among `count`, by the platform's
// type and flag (the last mode, "Customized", is never chosen on the dial).
struct TuningPlatform {
  uint8_t type = 0;
  uint8_t flag = 0;
  bool signatureMatch = false;
};
// The board's type and flag (none when they cannot be read) and the processor's family.
TuningPlatform TuningPlatformOfBoard();
uint8_t TuningNext(uint8_t mode, uint8_t count, const TuningPlatform& platform);
uint8_t TuningPrev(uint8_t mode, uint8_t count, const TuningPlatform& platform);

}  // namespace vorn::features
