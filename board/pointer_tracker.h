// What the pointer device reports, worked out from the tablet's reports: the position mapped to
// the reader's screen range, and one button code per read. Reports arrive in a notification and
// are only folded together there; Refresh (on the reader's side) makes them what it sees.
//
// A reader polls once per pass of its loop, and reports come faster: a press released before the
// next read is still read once as held, and each turn of the wheel is read once, with the button
// code of the held buttons in between, so that a reader that acts on changes sees every turn.
#pragma once

#include <cstdint>

#include "board/board_settings.h"
#include "board/tablet_report.h"

namespace vorn::board {

class PointerTracker {
 public:
  PointerTracker();

  // Notification side: one more report.
  void Report(const TabletReport& report);
  // Reader side: takes in the reports since the last refresh.
  void Refresh();

  void SetRange(uint32_t left, uint32_t top, uint32_t right, uint32_t bottom);
  // pointer_reports bits.
  void SetReporting(uint32_t reports) { reports_ = reports; }
  // Forgets presses and wheel turns not yet read.
  void Reset();

  uint32_t X() const { return x_; }
  uint32_t Y() const { return y_; }
  // Turns of the wheel so far, up positive.
  uint32_t Z() const { return static_cast<uint32_t>(wheelTotal_); }
  // The next button code (efi::pointer_button).
  uint32_t TakeButtonCode();

 private:
  struct Range {
    uint32_t left, top, right, bottom;
  };
  // Reports folded since the last refresh.
  struct Activity {
    bool any = false;
    uint16_t x = 0;
    uint16_t y = 0;
    uint8_t held = 0;
    uint8_t pressed = 0;
    int32_t wheel = 0;
  };

  static uint32_t Map(uint16_t axis, uint32_t low, uint32_t high);

  Range range_;
  uint32_t reports_;
  Activity activity_;
  // Until the tablet's first report the pointer stands in the middle of the screen, not in a corner.
  uint16_t axisX_ = kTabletAxisMax / 2;
  uint16_t axisY_ = kTabletAxisMax / 2;
  uint32_t x_ = 0;
  uint32_t y_ = 0;
  uint8_t held_ = 0;
  uint8_t unread_ = 0;  // pressed since the last read
  int32_t wheelPending_ = 0;
  int32_t wheelTotal_ = 0;
  bool lastReadWasWheel_ = false;
};

}  // namespace vorn::board
