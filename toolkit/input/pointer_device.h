// The application's pointer input: a source that reports the pointer's position and buttons, and
// GuiPointerDevice, the source over the board's pointer device protocol. The front end may make
// its own source on top of it (one that also knows a pointer overlay).
#pragma once

#include <cstdint>

#include "platform/uefi/base.h"
#include "platform/uefi/protocols/pointer_device.h"

namespace vorn::toolkit {

struct PointerState {
  int32_t x = 0;
  int32_t y = 0;
  bool left = false;
  bool right = false;
  bool middle = false;
  bool wheelUp = false;
  bool wheelDown = false;
};

class PointerSource {
 public:
  // EFI_SUCCESS with the state filled; EFI_NOT_READY when nothing changed since the last read.
  virtual efi::Status Read(PointerState& state) = 0;
  // Once per main-loop pass: the device takes in what its hardware reported.
  virtual void Refresh() = 0;

 protected:
  ~PointerSource() = default;
};

class GuiPointerDevice : public PointerSource {
 public:
  explicit GuiPointerDevice(efi::PointerDeviceProtocol* protocol) : protocol_(protocol) {}

  // EFI_NOT_FOUND without a protocol.
  efi::Status Read(PointerState& state) override;
  void Refresh() override;
  efi::PointerDeviceProtocol* Protocol() const { return protocol_; }

 private:
  efi::PointerDeviceProtocol* protocol_;
  uint32_t lastX_ = 0;
  uint32_t lastY_ = 0;
  uint32_t lastButton_ = efi::pointer_button::kNone;
  bool readOnce_ = false;
};

}  // namespace vorn::toolkit
