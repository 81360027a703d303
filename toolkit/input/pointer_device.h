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
  // What the device reports: its position and one button code.
  struct Sample {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t button = efi::pointer_button::kNone;
    bool operator==(const Sample&) const = default;
  };

  explicit GuiPointerDevice(efi::PointerDeviceProtocol* protocol) : protocol_(protocol) {}

  // EFI_NOT_FOUND without a protocol.
  efi::Status Read(PointerState& state) override;
  void Refresh() override;
  efi::PointerDeviceProtocol* Protocol() const { return protocol_; }

  // Read in two steps, for a source that looks at the sample before it counts: the device's
  // sample now; then EFI_NOT_READY when it is the one last remembered, else it is remembered
  // and reported.
  efi::Status Poll(Sample& sample) const;
  efi::Status Report(const Sample& sample, PointerState& state);
  // Takes the sample as the last one without reporting it.
  void Remember(const Sample& sample);
  static PointerState StateOf(const Sample& sample);

 private:
  efi::PointerDeviceProtocol* protocol_;
  Sample last_;
  bool readOnce_ = false;
};

}  // namespace vorn::toolkit
