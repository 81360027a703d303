#include "board/pointer_tracker.h"

#include "board/board_settings.h"
#include "platform/uefi/protocols/pointer_device.h"

namespace vorn::board {

namespace button = efi::pointer_button;

PointerTracker::PointerTracker()
    : range_{0, 0, kPointerRangeWidth, kPointerRangeHeight},
      reports_(efi::pointer_reports::kPosition | efi::pointer_reports::kButtons),
      x_(Map(axisX_, range_.left, range_.right)),
      y_(Map(axisY_, range_.top, range_.bottom)) {}

void PointerTracker::Report(const TabletReport& report) {
  activity_.any = true;
  activity_.x = report.x;
  activity_.y = report.y;
  activity_.pressed |= report.buttons & ~activity_.held;
  activity_.held = report.buttons;
  activity_.wheel += report.wheel;
}

void PointerTracker::Refresh() {
  if (!activity_.any) return;
  if (reports_ & efi::pointer_reports::kPosition) {
    axisX_ = activity_.x;
    axisY_ = activity_.y;
    x_ = Map(axisX_, range_.left, range_.right);
    y_ = Map(axisY_, range_.top, range_.bottom);
  }
  if (reports_ & efi::pointer_reports::kButtons) {
    held_ = activity_.held;
    unread_ |= activity_.pressed;
    wheelPending_ += activity_.wheel;
  }
  wheelTotal_ += activity_.wheel;
  activity_.any = false;
  activity_.pressed = 0;
  activity_.wheel = 0;
}

void PointerTracker::SetRange(uint32_t left, uint32_t top, uint32_t right, uint32_t bottom) {
  range_ = {left, top, right, bottom};
  x_ = Map(axisX_, range_.left, range_.right);
  y_ = Map(axisY_, range_.top, range_.bottom);
}

void PointerTracker::Reset() {
  activity_.pressed = 0;
  activity_.wheel = 0;
  unread_ = 0;
  wheelPending_ = 0;
  lastReadWasWheel_ = false;
}

uint32_t PointerTracker::TakeButtonCode() {
  if (wheelPending_ != 0 && !lastReadWasWheel_) {
    const bool up = wheelPending_ > 0;
    wheelPending_ += up ? -1 : 1;
    lastReadWasWheel_ = true;
    return up ? button::kWheelUp : button::kWheelDown;
  }
  lastReadWasWheel_ = false;
  const uint8_t down = held_ | unread_;
  unread_ = 0;
  if (down & tablet_button::kLeft) return button::kLeft;
  if (down & tablet_button::kRight) return button::kRight;
  if (down & tablet_button::kMiddle) return button::kMiddle;
  return button::kNone;
}

// The axis spans the range's pixels end to end, rounded to the nearest.
uint32_t PointerTracker::Map(uint16_t axis, uint32_t low, uint32_t high) {
  if (high <= low + 1) return low;
  const uint64_t span = high - low - 1;
  return low + static_cast<uint32_t>((axis * span + kTabletAxisMax / 2) / kTabletAxisMax);
}

}  // namespace vorn::board
