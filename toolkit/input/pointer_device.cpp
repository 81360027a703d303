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
  Sample sample;
  if (const efi::Status s = Poll(sample); efi::IsError(s)) return s;
  return Report(sample, state);
}

efi::Status GuiPointerDevice::Poll(Sample& sample) const {
  if (protocol_ == nullptr) return efi::status::kNotFound;
  uint32_t z = 0;
  if (const efi::Status s = protocol_->GetPosition(protocol_, &sample.x, &sample.y, &z); efi::IsError(s)) return s;
  return protocol_->GetButtonState(protocol_, &sample.button);
}

efi::Status GuiPointerDevice::Report(const Sample& sample, PointerState& state) {
  if (readOnce_ && sample == last_) return efi::status::kNotReady;
  Remember(sample);
  state = StateOf(sample);
  return efi::status::kSuccess;
}

void GuiPointerDevice::Remember(const Sample& sample) {
  readOnce_ = true;
  last_ = sample;
}

PointerState GuiPointerDevice::StateOf(const Sample& sample) {
  return PointerState{.x = AsCoordinate(sample.x),
                      .y = AsCoordinate(sample.y),
                      .left = sample.button == button::kLeft,
                      .right = sample.button == button::kRight,
                      .middle = sample.button == button::kMiddle,
                      .wheelUp = sample.button == button::kWheelUp,
                      .wheelDown = sample.button == button::kWheelDown};
}

void GuiPointerDevice::Refresh() {
  if (protocol_ != nullptr) protocol_->Refresh(protocol_);
}

}  // namespace vorn::toolkit
