// One input report of the emulator's USB tablet, read from the bytes of an interrupt transfer.
#pragma once

#include <cstdint>

#include "platform/base/bytes.h"
#include "platform/base/result.h"

namespace vorn::board {

namespace tablet_button {
inline constexpr uint8_t kLeft = 0x1;
inline constexpr uint8_t kRight = 0x2;
inline constexpr uint8_t kMiddle = 0x4;
inline constexpr uint8_t kAll = kLeft | kRight | kMiddle;
}  // namespace tablet_button

struct TabletReport {
  uint8_t buttons = 0;  // tablet_button bits
  uint16_t x = 0;       // 0 to kTabletAxisMax
  uint16_t y = 0;
  int8_t wheel = 0;  // turns since the last report, up positive
};

// Fails for a report too short; axis values past the maximum are held at it and
// unknown button bits are dropped.
Result<TabletReport> ParseTabletReport(Bytes raw);

}  // namespace vorn::board
