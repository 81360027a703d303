// The box that follows a download: opened with a title and a message, it shows the share of the
// archive received. A timer marks every tenth of a second as due; the download's receive loop
// draws when it is, so that no drawing happens inside a timer notification, where it would starve
// the network stack.
#pragma once

#include <string>

#include "platform/services/firmware.h"

namespace vorn::net {

class DownloadProgressBox {
 public:
  DownloadProgressBox() = default;
  ~DownloadProgressBox() { Show(false, title_, message_); }
  DownloadProgressBox(const DownloadProgressBox&) = delete;
  DownloadProgressBox& operator=(const DownloadProgressBox&) = delete;

  // Opens (open true, none open) or closes (open false, one open) the box; any other call is
  // EFI_INVALID_PARAMETER.
  efi::Status Show(bool open, std::u16string_view title, std::u16string_view message);
  uintptr_t Percentage() const { return percentage_; }

 private:
  static void EFIAPI MarkDue(efi::Event, void* context);
  static void DrawIfDue(void* context);

  bool open_ = false;
  volatile bool due_ = false;
  uintptr_t percentage_ = 0;
  std::u16string title_, message_;
  fw::EventHandle timer_;
};

}  // namespace vorn::net
