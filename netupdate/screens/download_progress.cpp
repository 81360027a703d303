#include "netupdate/screens/download_progress.h"

#include "netupdate/client/http_client.h"
#include "platform/uefi/protocols/post_services.h"

namespace vorn::net {
namespace {

constexpr uint64_t kTick100ns = 1'000'000;  // 0.1 s
constexpr uintptr_t kWhole = 100;

Result<efi::PostServicesProtocol*> PostServices() {
  return fw::LocateProtocol<efi::PostServicesProtocol>(efi::kPostServicesProtocolGuid);
}

efi::Status ShowBox(efi::PostServicesProtocol& post, uintptr_t operation, const std::u16string& title,
                    const std::u16string& message, uintptr_t percentage) {
  void* box = nullptr;
  return post.PostShowProgressBox(operation, title.c_str(), message.c_str(), nullptr, percentage, &box, nullptr);
}

}  // namespace

efi::Status DownloadProgressBox::Show(bool open, std::u16string_view title, std::u16string_view message) {
  namespace operation = efi::post_progress_operation;
  if (open && !open_) {
    auto post = PostServices();
    if (!post) return post.status();
    title_ = title;
    message_ = message;
    percentage_ = 0;
    ShowBox(**post, operation::kOpen, title_, message_, percentage_);
    auto timer =
        fw::CreateEvent(efi::event_type::kTimer | efi::event_type::kNotifySignal, efi::tpl::kCallback, MarkDue, this);
    if (!timer) return timer.status();
    timer_ = std::move(*timer);
    const efi::Status set = fw::Boot().SetTimer(timer_.get(), efi::TimerDelay::Periodic, kTick100ns);
    SetDownloadObserver(DrawIfDue, this);
    open_ = true;
    return set;
  }
  if (!open && open_) {
    SetDownloadObserver(nullptr, nullptr);
    timer_ = {};
    if (auto post = PostServices()) ShowBox(**post, operation::kClose, title_, message_, percentage_);
    open_ = false;
    return status::kSuccess;
  }
  return status::kInvalidParameter;
}

void EFIAPI DownloadProgressBox::MarkDue(efi::Event, void* context) {
  static_cast<DownloadProgressBox*>(context)->due_ = true;
}

void DownloadProgressBox::DrawIfDue(void* context) {
  auto& self = *static_cast<DownloadProgressBox*>(context);
  if (!self.due_) return;
  self.due_ = false;
  const DownloadProgress progress = CurrentDownloadProgress();
  if (progress.total != 0) self.percentage_ = uintptr_t(progress.received * kWhole / progress.total);
  if (auto post = PostServices())
    ShowBox(**post, efi::post_progress_operation::kUpdate, self.title_, self.message_, self.percentage_);
}

}  // namespace vorn::net
