#include "features/usb/flash_update.h"

#include <vector>

#include "features/usb/flash_image.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/console.h"
#include "platform/uefi/system_table.h"

namespace vorn::features {
namespace {

// The driver's own message when it leaves none.
constexpr char kUpdatingFailed[] = "Updating failed!";
constexpr uint64_t kSettleMicroseconds = 500'000;

struct InstalledInterface {
  efi::Handle handle;
  void* interface;
};

// What the progress callback, which has no context, works from while a write runs.
struct FlashProgress {
  const uint32_t* counter = nullptr;
  uint32_t start = 0;
  FlashProgressShow show = nullptr;
};
FlashProgress gProgress;

void EFIAPI IgnoreProgress() {}

void EFIAPI JxFlashProgress() {
  if (gProgress.counter == nullptr || gProgress.show == nullptr) return;
  const uint32_t counter = *gProgress.counter;
  if (counter > gProgress.start) return;
  gProgress.show(gProgress.start - counter);
}

std::vector<InstalledInterface> RunningInterfaces() {
  std::vector<InstalledInterface> running;
  auto handles = fw::LocateHandles(efi::kFlashUpdateProtocolGuid);
  if (!handles) return running;
  for (const efi::Handle handle : *handles)
    if (auto interface = fw::HandleProtocolRaw(handle, efi::kFlashUpdateProtocolGuid))
      running.push_back({handle, *interface});
  return running;
}

// A handle that lost its only interface is gone; the interface then goes on a new one.
void Reinstall(const std::vector<InstalledInterface>& removed) {
  for (InstalledInterface entry : removed) {
    if (!efi::IsError(fw::Boot().InstallProtocolInterface(&entry.handle, &efi::kFlashUpdateProtocolGuid,
                                                          efi::InterfaceType::Native, entry.interface)))
      continue;
    efi::Handle fresh = nullptr;
    fw::Boot().InstallProtocolInterface(&fresh, &efi::kFlashUpdateProtocolGuid, efi::InterfaceType::Native,
                                        entry.interface);
  }
}

void SetMode(efi::FlashUpdateProtocol& flash) {
  if (flash.info != nullptr && flash.info->modeWord != nullptr) *flash.info->modeWord = efi::kFlashModeUpdate;
}

void NotifyPlatform() {
  if (auto notify = fw::LocateProtocol<efi::FlashNotifyProtocol>(efi::kFlashNotifyProtocolGuid))
    (*notify)->Notify(*notify, kFlashToolName);
}

}  // namespace

Result<void> JxFlashStartImageDriver(Bytes file) {
  ImageSearch search;
  const FoundSection driver = TRY(search.FindSection(CapsuleImage(file), kFlashDriverFileGuid, section_type::kPe32));
  efi::Handle image = nullptr;
  const efi::Status loaded = fw::Boot().LoadImage(false, fw::ImageHandle(), nullptr,
                                                  const_cast<uint8_t*>(driver.data.data()), driver.data.size(), &image);
  if (efi::IsError(loaded)) {
    // A security violation still hands back a loaded image, which must not stay behind.
    if (image != nullptr) fw::Boot().UnloadImage(image);
    return Fail(loaded);
  }
  std::vector<InstalledInterface> removed;
  for (const InstalledInterface& entry : RunningInterfaces()) {
    const efi::Status status =
        fw::Boot().UninstallProtocolInterface(entry.handle, &efi::kFlashUpdateProtocolGuid, entry.interface);
    if (efi::IsError(status)) {
      Reinstall(removed);
      fw::Boot().UnloadImage(image);
      return Fail(status);
    }
    removed.push_back(entry);
  }
  const efi::Status started = fw::Boot().StartImage(image, nullptr, nullptr);
  if (efi::IsError(started) || RunningInterfaces().empty()) {
    Reinstall(removed);
    return Fail(efi::IsError(started) ? started : efi::status::kNotFound);
  }
  return Ok();
}

Result<efi::FlashUpdateProtocol*> FlashUpdateLocate() {
  return fw::LocateProtocol<efi::FlashUpdateProtocol>(efi::kFlashUpdateProtocolGuid);
}

Result<void> JxFlashCheckImage(efi::FlashUpdateProtocol& flash, Bytes file) {
  if (CapsuleClaimsMore(file)) return Fail(efi::status::kUnsupported);
  SetMode(flash);
  if (flash.Check(file.data(), IgnoreProgress, efi::kFlashWholeImage) != 0) return Fail(efi::status::kUnsupported);
  return Ok();
}

Result<void> JxFlashWriteImage(Bytes file, std::string& message, FlashProgressShow show) {
  auto located = FlashUpdateLocate();
  if (!located) {
    message = kUpdatingFailed;
    return Fail(located.status());
  }
  efi::FlashUpdateProtocol& flash = **located;
  if (CapsuleClaimsMore(file)) {
    message = kUpdatingFailed;
    return Fail(efi::status::kUnsupported);
  }
  NotifyPlatform();
  efi::SimpleTextInputProtocol* input = fw::System().conIn;
  if (input != nullptr) input->Reset(input, false);
  gProgress = FlashProgress{};
  if (flash.info != nullptr && flash.info->progress != nullptr) {
    gProgress.counter = flash.info->progress;
    gProgress.start = *flash.info->progress;
    gProgress.show = show;
  }
  SetMode(flash);
  const uint32_t answer = flash.Write(file.data(), JxFlashProgress, efi::kFlashWholeImage);
  gProgress = FlashProgress{};
  if (answer != 0) {
    const char* text = flash.info != nullptr ? flash.info->errorText : nullptr;
    message = text != nullptr ? text : kUpdatingFailed;
    return Fail(efi::status::kUnsupported);
  }
  fw::Stall(kSettleMicroseconds);
  return Ok();
}

}  // namespace vorn::features
