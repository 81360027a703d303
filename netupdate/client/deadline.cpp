#include "netupdate/client/deadline.h"

namespace vorn::net {
namespace {

void EFIAPI MarkExpired(efi::Event, void* context) { *static_cast<volatile bool*>(context) = true; }

}  // namespace

Result<Deadline> Deadline::Create() {
  Deadline deadline;
  deadline.expired_ = std::make_unique<volatile bool>(false);
  deadline.timer_ = TRY(fw::CreateEvent(efi::event_type::kTimer | efi::event_type::kNotifySignal, efi::tpl::kCallback,
                                        MarkExpired, const_cast<bool*>(deadline.expired_.get())));
  return deadline;
}

Result<void> Deadline::Arm(uint64_t after100ns) {
  *expired_ = false;
  return Check(fw::Boot().SetTimer(timer_.get(), efi::TimerDelay::Relative, after100ns));
}

}  // namespace vorn::net
