#include "board/flash/flash_update_service.h"

#include <cstdio>
#include <cstring>

#include "board/board_settings.h"
#include "board/flash/flash_part.h"
#include "platform/services/firmware.h"

namespace vorn::board {
namespace {

// What the driver answers the check and the write.
constexpr uint32_t kAccepted = 0;
constexpr uint32_t kRefused = 1;

struct FlashService {
  efi::FlashUpdateProtocol protocol{};
  efi::FlashInfoBlock info{};
  efi::Handle handle = nullptr;
  FirmwareIdentity running;
  FirmwareIdentity shown;  // the texts the information block points at
  uint32_t modeWord = 0;
  uint32_t progress = kFlashProgressSteps;
  char errorText[80] = "";
};

FlashService& Service() {
  static FlashService service;
  return service;
}

void Show(const FirmwareIdentity& identity) {
  FlashService& service = Service();
  service.shown = identity;
  service.info.model = service.shown.model;
  service.info.versionHigh = service.shown.versionHigh;
  service.info.versionLow = service.shown.versionLow;
  service.info.date = service.shown.date;
}

void SetError(const char* text) { snprintf(Service().errorText, sizeof Service().errorText, "%s", text); }

const char* FaultText(ImageFault fault) {
  switch (fault) {
    case ImageFault::None: return "";
    case ImageFault::NotAnImage: return "Not a firmware image of this board.";
    case ImageFault::Truncated: return "The image is incomplete.";
    case ImageFault::Altered: return "The image does not match its digest.";
    case ImageFault::WrongModel: return "The image is for another model.";
  }
  return "";
}

// The caller hands a bare pointer: the capsule header says how many bytes follow, and the caller
// has made sure the buffer holds them (it refuses a file shorter than its header claims).
ImageCheck CheckImage(const void* image) {
  ImageCheck check;
  if (image == nullptr) return check;
  const size_t claimed = ClaimedImageSize(image);
  if (claimed == 0) return check;
  return CheckFirmwareImage(AsBytes(image, claimed), Service().running.model);
}

uint32_t EFIAPI Check(const void* image, efi::FlashProgressCallback, uint64_t) {
  const ImageCheck check = CheckImage(image);
  Service().progress = kFlashProgressSteps;
  if (check.fault != ImageFault::None) {
    SetError(FaultText(check.fault));
    return kRefused;
  }
  Show(check.identity);
  return kAccepted;
}

uint32_t EFIAPI Write(const void* image, efi::FlashProgressCallback progress, uint64_t) {
  FlashService& service = Service();
  const ImageCheck check = CheckImage(image);
  if (check.fault != ImageFault::None) {
    SetError(FaultText(check.fault));
    return kRefused;
  }
  for (service.progress = kFlashProgressSteps; service.progress > 0;) {
    fw::Stall(kFlashStepMicroseconds);
    --service.progress;
    if (progress != nullptr) progress();
  }
  if (!FlashPartWrite(check.identity)) {
    SetError("The flash part could not be programmed.");
    return kRefused;
  }
  service.running = check.identity;
  return kAccepted;
}

}  // namespace

Result<void> FlashUpdateInstall(const FirmwareIdentity& running) {
  FlashService& service = Service();
  service.running = running;
  Show(running);
  service.info.modeWord = &service.modeWord;
  service.info.progress = &service.progress;
  service.info.errorText = service.errorText;
  service.protocol = {.reserved = 0, .info = &service.info, .Write = Write, .Check = Check};
  service.handle = nullptr;
  return Result<void>::FromStatus(fw::Boot().InstallProtocolInterface(&service.handle, &efi::kFlashUpdateProtocolGuid,
                                                                      efi::InterfaceType::Native, &service.protocol));
}

void FlashUpdateUninstall() {
  FlashService& service = Service();
  if (service.handle == nullptr) return;
  (void)fw::Boot().UninstallProtocolInterface(service.handle, &efi::kFlashUpdateProtocolGuid, &service.protocol);
  service.handle = nullptr;
}

efi::FlashUpdateProtocol& FlashUpdateInterface() { return Service().protocol; }

}  // namespace vorn::board
