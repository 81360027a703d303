#include "toolkit/input/pointer_device.h"

#include <algorithm>
#include <limits>

namespace vorn::toolkit {
namespace {

namespace button = efi::pointer_button;

int32_t AsCoordinate(uint32_t value) {
  return static_cast<int32_t>(std::min<uint32_t>(value, std::numeric_limits<int32_t>::max()));
}

}  // namespace

efi::Status GuiPointerDevice::Read(PointerState& state) {
  if (protocol_ == nullptr) return efi::status::kNotFound;
  uint32_t x = 0, y = 0, z = 0, code = button::kNone;
  if (const efi::Status s = protocol_->GetPosition(protocol_, &x, &y, &z); efi::IsError(s)) return s;
  if (const efi::Status s = protocol_->GetButtonState(protocol_, &code); efi::IsError(s)) return s;
  if (readOnce_ && x == lastX_ && y == lastY_ && code == lastButton_) return efi::status::kNotReady;
  readOnce_ = true;
  lastX_ = x;
  lastY_ = y;
  lastButton_ = code;
  state = PointerState{.x = AsCoordinate(x),
                       .y = AsCoordinate(y),
                       .left = code == button::kLeft,
                       .right = code == button::kRight,
                       .middle = code == button::kMiddle,
                       .wheelUp = code == button::kWheelUp,
                       .wheelDown = code == button::kWheelDown};
  return efi::status::kSuccess;
}

void GuiPointerDevice::Refresh() {
  if (protocol_ != nullptr) protocol_->Refresh(protocol_);
}

}  // namespace vorn::toolkit
