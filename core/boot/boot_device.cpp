#include "core/boot/boot_device.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "core/boot/boot_neighbours.h"
#include "core/boot/boot_options.h"
#include "core/boot/device_health.h"
#include "core/hii/hii_strings.h"
#include "core/hooks/hook_table.h"
#include "core/post/post_flow.h"
#include "core/trace/stack_report.h"
#include "core/util/events.h"
#include "platform/services/status_code.h"
#include "platform/uefi/protocols/block_io.h"
#include "platform/uefi/protocols/console.h"
#include "platform/uefi/protocols/console_control.h"
#include "platform/uefi/protocols/file_system.h"
#include "platform/uefi/protocols/firmware_volume.h"
#include "platform/uefi/protocols/legacy_bios.h"
#include "platform/uefi/protocols/loaded_image.h"
#include "platform/uefi/protocols/misc.h"
#include "platform/uefi/protocols/post_services.h"
#include "platform/uefi/protocols/usb_io.h"
#include "resources/string_tokens.h"

namespace vorn::engine {
namespace {

namespace dp = efi::device_path;

// Status codes of the boot (DXE boot-service driver class).
constexpr uint32_t kReadyToBootCode = 0x03051001;
constexpr uint32_t kBootOptionLoadError = 0x03051002;
constexpr uint32_t kBootOptionFailed = 0x03051003;
constexpr uint32_t kMajorError = efi::status_code::kErrorCode | efi::status_code::kErrorMajor;

// The text screen a boot leaves behind, and the one the text console takes after a shell started.
constexpr uint32_t kBootScreenColumns = 100;
constexpr uint32_t kBootScreenRows = 31;
constexpr uint8_t kWhiteOnBlack = 0x0F;
constexpr uintptr_t kShellTextMode = 3;

// The "Secure Boot Violation" box: the security style with one custom button.
constexpr uint32_t kSecurityBoxStyle = 5;
constexpr uint32_t kBootCurrentAttributes =
    efi::variable_attribute::kBootServiceAccess | efi::variable_attribute::kRuntimeAccess;

// The hard-drive media node's fields after its header.
constexpr size_t kHardDrivePartitionNumber = 0;
constexpr size_t kHardDriveSignature = 20;
constexpr size_t kHardDriveSignatureType = 37;
constexpr size_t kHardDrivePayloadSize = 38;
constexpr size_t kSignatureSize = 16;

// A firmware without status codes boots all the same.
void Report(uint32_t type, uint32_t value) { static_cast<void>(ReportStatusCode(type, value)); }

void ReportError(bool report, uint32_t value) {
  if (report) Report(kMajorError, value);
}

bool FirstNodeIs(const efi::DevicePathProtocol* path, uint8_t type, uint8_t subType) {
  auto view = fw::DevicePathView::Of(path);
  if (!view) return false;
  const auto first = view->First();
  return first && first->Is(type, subType);
}

efi::SimpleTextOutputProtocol* ConsoleOut() { return fw::System().conOut; }

void EFIAPI EmptyNotify(efi::Event, void*) {}

Result<void> SignalReadyToBoot() {
  efi::Event event = nullptr;
  TRY_STATUS(fw::Boot().CreateEventEx(efi::event_type::kNotifySignal, efi::tpl::kCallback, EmptyNotify, nullptr,
                                      &efi::kEventReadyToBootGuid, &event));
  fw::EventHandle owned(event);
  fw::Boot().SignalEvent(event);
  return Ok();
}

// ---- Shell watch ----------------------------------------------------------------------------

void CloseShellNotifications() {
  for (auto& event : EngineBootState().shellNotify) event.Close();
}

// A shell started by the boot image takes the screen as a text console.
void EFIAPI ShellStartNotify(efi::Event, void*) {
  const BootNeighbours& neighbours = EngineBootNeighbours();
  neighbours.bgrtStatusClear();
  neighbours.gopClearScreen();
  efi::SimpleTextOutputProtocol* out = ConsoleOut();
  if (out != nullptr) out->ClearScreen(out);
  CloseShellNotifications();
  if (out != nullptr) {
    out->EnableCursor(out, true);
    out->SetMode(out, kShellTextMode);
  }
}

void ShellNotifyRegister() {
  const efi::Guid* shells[] = {&kShellInterfaceProtocolGuid, &kShellProtocolGuid};
  for (size_t i = 0; i < std::size(shells); ++i) {
    auto event = fw::CreateEvent(efi::event_type::kNotifySignal, efi::tpl::kCallback, ShellStartNotify);
    if (!event) continue;
    void* registration = nullptr;
    if (efi::IsError(fw::Boot().RegisterProtocolNotify(shells[i], event->get(), &registration))) continue;
    EngineBootState().shellNotify[i] = std::move(*event);
  }
}

// ---- Loading ----------------------------------------------------------------------------------

struct LoadResult {
  efi::Status status;
  efi::Handle image = nullptr;
};

LoadResult LoadBootImage(const efi::DevicePathProtocol* path) {
  efi::Handle image = nullptr;
  const efi::Status status =
      fw::Boot().LoadImage(true, fw::ImageHandle(), const_cast<efi::DevicePathProtocol*>(path), nullptr, 0, &image);
  // A security violation hands out an image that may not be started: it goes at once.
  if (efi::IsError(status) && image != nullptr) {
    fw::Boot().UnloadImage(image);
    image = nullptr;
  }
  return {status, image};
}

// Reads the first block, as a removable drive wants before its file system is trusted; only
// where the file system's handle has a block device.
void ProbeFirstBlock(efi::Handle fileSystem) {
  auto blocks = fw::HandleProtocol<efi::BlockIoProtocol>(fileSystem, efi::kBlockIoProtocolGuid);
  if (!blocks || (*blocks)->media == nullptr) return;
  const efi::BlockIoMedia& media = *(*blocks)->media;
  if (!media.mediaPresent || media.blockSize == 0) return;
  auto buffer = fw::PoolNew<uint8_t>(media.blockSize, false);
  if (!buffer) return;
  (*blocks)->ReadBlocks(*blocks, media.mediaId, 0, media.blockSize, buffer->get());
}

// The file system the removable-media file is looked for on: the device the whole path names.
efi::Handle RemovableMediaFileSystem(const efi::DevicePathProtocol* path) {
  if (FirstNodeIs(path, dp::kMessaging, dp::kMessagingUsbClass) ||
      FirstNodeIs(path, dp::kMessaging, dp::kMessagingUsbWwid))
    return UsbShortPathFindFileSystem(path);
  auto* remaining = const_cast<efi::DevicePathProtocol*>(path);
  efi::Handle fileSystem = nullptr;
  if (efi::IsError(fw::Boot().LocateDevicePath(&efi::kSimpleFileSystemProtocolGuid, &remaining, &fileSystem)))
    return nullptr;
  return fw::IsEndNode(*remaining) ? fileSystem : nullptr;
}

LoadResult LoadRemovableMediaFile(const efi::DevicePathProtocol* path) {
  const efi::Handle fileSystem = RemovableMediaFileSystem(path);
  if (fileSystem == nullptr) return {status::kNotFound};
  auto file = fw::FilePathDevicePath(fileSystem, kRemovableMediaBootFile);
  if (!file) return {file.status()};
  ProbeFirstBlock(fileSystem);
  LoadResult loaded = LoadBootImage(file->get());
  if (loaded.image == nullptr) BootSecurityMessage(loaded.status);
  return loaded;
}

// The path as given, then once more after a driver-health repair, then the removable-media file.
LoadResult LoadWithFallbacks(const efi::DevicePathProtocol* path) {
  LoadResult loaded = LoadBootImage(path);
  if (loaded.image != nullptr) return loaded;
  BootSecurityMessage(loaded.status);
  if (BootDeviceHealthRepair(path)) {
    loaded = LoadBootImage(path);
    if (loaded.image != nullptr) return loaded;
    BootSecurityMessage(loaded.status);
  }
  return LoadRemovableMediaFile(path);
}

// ---- Starting -------------------------------------------------------------------------------

efi::Status StartBootImage(efi::Handle image, Bytes optionData, bool report) {
  const BootNeighbours& neighbours = EngineBootNeighbours();
  if (efi::SimpleTextOutputProtocol* out = ConsoleOut()) out->EnableCursor(out, false);
  if (auto loadedImage = fw::HandleProtocol<efi::LoadedImageProtocol>(image, efi::kLoadedImageProtocolGuid)) {
    (*loadedImage)->loadOptions = optionData.empty() ? nullptr : const_cast<uint8_t*>(optionData.data());
    (*loadedImage)->loadOptionsSize = uint32_t(optionData.size());
  }
  HookDispatch(HookId::HOOK_EFI_BOOT_BEFORE, HookStub);
  neighbours.gopRestorePostResolution();
  SignalProtocolGuid(kBeforeEfiBootSignalGuid);
  ShellNotifyRegister();
  TraceStackDepth("the boot");
  const efi::Status status = fw::Boot().StartImage(image, nullptr, nullptr);
  CloseShellNotifications();
  HookDispatch(HookId::HOOK_EFI_BOOT_AFTER, HookStub);
  SignalProtocolGuid(kAfterBootSignalGuid);
  neighbours.gopClearScreen();

  if (efi::IsError(status)) {
    ReportError(report, kBootOptionFailed);
    neighbours.screenResetAfterFailedBoot();
    if (efi::SimpleTextOutputProtocol* out = ConsoleOut()) {
      out->EnableCursor(out, false);
      out->SetAttribute(out, kWhiteOnBlack);
      out->ClearScreen(out);
    }
  } else {
    neighbours.bgrtStatusClear();
  }
  return status;
}

efi::Status BootEfiPath(const efi::DevicePathProtocol* path, Bytes optionData, bool report) {
  fw::DevicePathPtr expanded;
  if (FirstNodeIs(path, dp::kMedia, dp::kMediaHardDrive)) {
    auto full = HardDriveShortPathExpand(path);
    if (!full) {
      ReportError(report, kBootOptionLoadError);
      return full.status();
    }
    expanded = std::move(*full);
    path = expanded.get();
  }
  const LoadResult loaded = LoadWithFallbacks(path);
  if (loaded.image == nullptr) {
    ReportError(report, kBootOptionLoadError);
    return loaded.status;
  }
  return StartBootImage(loaded.image, optionData, report);
}

efi::Status BootLegacyPath(const efi::DevicePathProtocol* path) {
  const BootNeighbours& neighbours = EngineBootNeighbours();
  if (auto control = fw::LocateProtocol<efi::ConsoleControlProtocol>(efi::kConsoleControlProtocolGuid)) {
    auto mode = efi::ConsoleControlScreenMode::Text;
    if (!efi::IsError((*control)->GetMode(*control, &mode, nullptr, nullptr)) &&
        mode != efi::ConsoleControlScreenMode::Text) {
      (*control)->SetMode(*control, efi::ConsoleControlScreenMode::Text);
      neighbours.bgrtStatusClear();
    }
  }
  HookDispatch(HookId::HOOK_LEGACY_BOOT_BEFORE, HookStub);
  neighbours.bgrtRemove();
  efi::Status status = status::kNotFound;
  if (auto legacy = fw::LocateProtocol<efi::LegacyBiosProtocol>(efi::kLegacyBiosProtocolGuid))
    status = (*legacy)->LegacyBoot(*legacy, const_cast<efi::DevicePathProtocol*>(path), 0, nullptr);
  else
    status = legacy.status();
  if (efi::IsError(status)) BootSecurityMessageLegacy(status);
  HookDispatch(HookId::HOOK_LEGACY_BOOT_AFTER, HookStub);
  return status;
}

efi::Status FastBoot(bool legacy) {
  const BootNeighbours& neighbours = EngineBootNeighbours();
  if (legacy) {
    HookDispatch(HookId::HOOK_LEGACY_BOOT_BEFORE, HookStub);
    neighbours.bgrtRemove();
  } else {
    HookDispatch(HookId::HOOK_EFI_BOOT_BEFORE, HookStub);
    CloseShellNotifications();
    neighbours.gopRestorePostResolution();
    SignalProtocolGuid(kBeforeEfiBootSignalGuid);
    ShellNotifyRegister();
  }
  auto fast = fw::LocateProtocol<FastBootProtocol>(kFastBootProtocolGuid);
  const efi::Status status = fast ? (*fast)->Boot() : status::kUnsupported;
  SignalProtocolGuid(kAfterBootSignalGuid);
  return status;
}

void ShowSecurityBox() {
  auto services = fw::LocateProtocol<efi::PostServicesProtocol>(efi::kPostServicesProtocolGuid);
  if (!services) return;
  const auto title = HiiStringGet(EnginePackage(), strings::kSecureBootViolationTitle).value_or(u"");
  const auto text = HiiStringGet(EnginePackage(), strings::kSecureBootViolationText).value_or(u"");
  const efi::StringId buttons[] = {strings::kButtonOk};
  uint8_t answer = 0;
  efi::PostHotKey key{};
  (*services)->PostShowCustomMessageBox(title.c_str(), text.c_str(), nullptr, kSecurityBoxStyle,
                                        efi::post_box_type::kCustomButtons, buttons, uint16_t(std::size(buttons)),
                                        nullptr, 0, &answer, &key);
}

// ---- Short forms ------------------------------------------------------------------------------

bool SameHardDriveNode(Bytes a, Bytes b) {
  if (a.size() < kHardDrivePayloadSize || b.size() < kHardDrivePayloadSize) return false;
  return std::memcmp(a.data() + kHardDrivePartitionNumber, b.data() + kHardDrivePartitionNumber, sizeof(uint32_t)) ==
             0 &&
         a[kHardDriveSignatureType] == b[kHardDriveSignatureType] &&
         std::memcmp(a.data() + kHardDriveSignature, b.data() + kHardDriveSignature, kSignatureSize) == 0;
}

// The serial number a USB device reports, in its first language; empty when it has none.
std::u16string UsbSerialNumber(efi::UsbIoProtocol& usb, uint8_t serialIndex) {
  if (serialIndex == 0) return {};
  uint16_t* languages = nullptr;
  uint16_t languagesSize = 0;
  if (efi::IsError(usb.UsbGetSupportedLanguages(&usb, &languages, &languagesSize)) || languages == nullptr ||
      languagesSize < sizeof(uint16_t))
    return {};
  efi::Char16* serial = nullptr;
  if (efi::IsError(usb.UsbGetStringDescriptor(&usb, languages[0], serialIndex, &serial)) || serial == nullptr)
    return {};
  fw::PoolPtr<efi::Char16> owned(serial);
  return std::u16string(serial);
}

bool UsbWwidMatches(efi::UsbIoProtocol& usb, const efi::UsbDeviceDescriptor& device, Bytes node) {
  ByteReader in(node);
  if (!in.Skip(sizeof(uint16_t))) return false;  // the interface number
  const auto vendor = in.U16();
  const auto product = in.U16();
  if (!vendor || !product || *vendor != device.idVendor || *product != device.idProduct) return false;
  std::u16string wanted;
  while (in.Remaining() >= sizeof(uint16_t)) {
    const char16_t c = char16_t(in.U16().value_or(0));
    if (c == 0) break;
    wanted.push_back(c);
  }
  return UsbSerialNumber(usb, device.serialNumberString) == wanted;
}

bool UsbClassMatches(const efi::UsbDeviceDescriptor& device, Bytes node) {
  constexpr uint16_t kAnyId = 0xFFFF;
  constexpr uint8_t kAnyClass = 0xFF;
  ByteReader in(node);
  const auto vendor = in.U16();
  const auto product = in.U16();
  const auto deviceClass = in.U8();
  const auto subClass = in.U8();
  const auto protocol = in.U8();
  if (!vendor || !product || !deviceClass || !subClass || !protocol) return false;
  return (*vendor == kAnyId || *vendor == device.idVendor) && (*product == kAnyId || *product == device.idProduct) &&
         (*deviceClass == kAnyClass || *deviceClass == device.deviceClass) &&
         (*subClass == kAnyClass || *subClass == device.deviceSubClass) &&
         (*protocol == kAnyClass || *protocol == device.deviceProtocol);
}

// The removable-media file loads from the controller's file system. The trial image is let go.
bool BootsFromRemovableMediaFile(efi::Handle controller) {
  if (!fw::HandleProtocolRaw(controller, efi::kSimpleFileSystemProtocolGuid)) return false;
  auto file = fw::FilePathDevicePath(controller, kRemovableMediaBootFile);
  if (!file) return false;
  const LoadResult loaded = LoadBootImage(file->get());
  if (loaded.image == nullptr) return false;
  fw::Boot().UnloadImage(loaded.image);
  return true;
}

// A controller that has the device's Disk IO open and boots from its file system.
efi::Handle DiskIoFileSystem(efi::Handle device) {
  if (!fw::HandleProtocolRaw(device, efi::kDiskIoProtocolGuid)) return nullptr;
  efi::OpenProtocolInformationEntry* entries = nullptr;
  uintptr_t count = 0;
  if (efi::IsError(fw::Boot().OpenProtocolInformation(device, &efi::kDiskIoProtocolGuid, &entries, &count)))
    return nullptr;
  fw::PoolPtr<efi::OpenProtocolInformationEntry> owned(entries);
  for (uintptr_t i = 0; i < count; ++i)
    if (entries[i].controllerHandle != nullptr && BootsFromRemovableMediaFile(entries[i].controllerHandle))
      return entries[i].controllerHandle;
  return nullptr;
}

}  // namespace

BootState& EngineBootState() {
  static BootState state;
  return state;
}

void BootStateRelease() {
  CloseShellNotifications();
  EngineBootState().keyOptionBootNumber = BootState::kNoKeyOption;
}

efi::Status BootDevicePath(const efi::DevicePathProtocol* path, Bytes optionData, bool report) {
  if (!fw::DevicePathView::Of(path)) return status::kInvalidParameter;
  PostFlowState& flow = EnginePostFlow();
  const PostStatus kept = flow.status;
  flow.status = PostStatus::Booting;
  if (auto ready = SignalReadyToBoot(); !ready) return ready.status();
  Report(efi::status_code::kProgressCode, kReadyToBootCode);
  const BootNeighbours& neighbours = EngineBootNeighbours();
  neighbours.hddSecFreezeAll();

  const bool legacy = FirstNodeIs(path, dp::kBbs, dp::kBbsBbs101);
  if (flow.bootFlowCode == kBootFlowFastBoot) return FastBoot(legacy);

  neighbours.screenSetSize(kBootScreenColumns, kBootScreenRows);
  if (legacy) {
    const efi::Status status = BootLegacyPath(path);
    flow.status = kept;
    SignalProtocolGuid(kAfterBootSignalGuid);
    return status;
  }

  // The boot runs at TPL_APPLICATION, whatever the caller had raised to.
  const efi::Tpl callerTpl = fw::Boot().RaiseTpl(efi::tpl::kHighLevel);
  fw::Boot().RestoreTpl(efi::tpl::kApplication);
  const efi::Status status = BootEfiPath(path, optionData, report);
  flow.status = kept;
  if (callerTpl > efi::tpl::kApplication) fw::Boot().RaiseTpl(callerTpl);
  return status;
}

efi::Status BootOptionBoot(uint16_t number, const uint16_t* list, uint16_t count) {
  const BootOptionRecord* option = BootOptionFind(number);
  if (option == nullptr) return status::kNotFound;
  fw::Runtime().SetVariable(u"BootCurrent", &efi::kGlobalVariableGuid, kBootCurrentAttributes, sizeof number, &number);
  if (EnginePostFlow().bootFlowCode != kBootFlowFastBoot)
    EngineBootNeighbours().bbsPrioritiesFromList(*option, list, list == nullptr ? 0 : count);
  // The record may go while the image runs (an option deleted from a shell): boot from copies.
  const std::vector<uint8_t> path = option->devicePath;
  const std::vector<uint8_t> data = option->optionalData;
  const efi::Status status = BootDevicePath(reinterpret_cast<const efi::DevicePathProtocol*>(path.data()),
                                            Bytes(data.data(), data.size()), true);
  fw::Runtime().SetVariable(u"BootCurrent", &efi::kGlobalVariableGuid, kBootCurrentAttributes, 0, nullptr);
  return status;
}

efi::Status KeyOptionBoot() {
  const uint64_t number = EngineBootState().keyOptionBootNumber;
  if (number == BootState::kNoKeyOption) return status::kNotFound;
  return BootOptionBoot(uint16_t(number), nullptr, 0);
}

efi::Status FastBootFlowSet() {
  EnginePostFlow().bootFlowCode = kBootFlowFastBoot;
  return status::kSuccess;
}

efi::Status BootFvFileByGuid(const efi::Guid& file) {
  auto volumes = fw::LocateHandles(efi::kFirmwareVolume2ProtocolGuid);
  if (!volumes) return status::kUnsupported;
  struct {
    efi::DevicePathProtocol header;
    efi::Guid name;
    efi::DevicePathProtocol end;
  } __attribute__((packed))
  node = {{dp::kMedia, dp::kMediaFirmwareFile, {uint8_t(sizeof(efi::DevicePathProtocol) + sizeof(efi::Guid)), 0}},
          file,
          {dp::kEnd, dp::kEndEntire, {uint8_t(sizeof(efi::DevicePathProtocol)), 0}}};
  efi::Status status = status::kUnsupported;
  for (efi::Handle volume : *volumes) {
    auto volumePath = fw::HandleProtocol<efi::DevicePathProtocol>(volume, efi::kDevicePathProtocolGuid);
    if (!volumePath) continue;
    auto path = fw::DevicePathAppend(*volumePath, &node.header);
    if (!path) continue;
    status = BootDevicePath(path->get(), {}, false);
    if (!efi::IsError(status)) break;
  }
  return status;
}

efi::Status BootFilePathOnAnyVolume(std::u16string_view filePath) {
  efi::Status status = status::kUnsupported;
  std::optional<efi::Handle> lastTried;
  for (;;) {
    // A boot that returns may have changed the volumes: the list is fetched again each time.
    auto volumes = fw::LocateHandles(efi::kSimpleFileSystemProtocolGuid);
    if (!volumes) return status;
    auto next = volumes->begin();
    if (lastTried) {
      const auto at = std::find(volumes->begin(), volumes->end(), *lastTried);
      if (at == volumes->end()) return status;
      next = at + 1;
    }
    if (next == volumes->end()) return status;
    lastTried = *next;
    auto path = fw::FilePathDevicePath(*next, filePath);
    if (!path) continue;
    status = BootDevicePath(path->get(), {}, false);
    if (!efi::IsError(status)) return status;
  }
}

Result<fw::DevicePathPtr> HardDriveShortPathExpand(const efi::DevicePathProtocol* shortPath) {
  const fw::DevicePathView wanted = TRY(fw::DevicePathView::Of(shortPath));
  const auto first = wanted.First();
  if (!first || !first->Is(dp::kMedia, dp::kMediaHardDrive)) return Fail(status::kNotFound);
  const auto* rest = reinterpret_cast<const efi::DevicePathProtocol*>(wanted.WithEnd().data() + first->whole.size());

  auto partitions = TRY(fw::LocateHandles(efi::kBlockIoProtocolGuid));
  for (efi::Handle handle : partitions) {
    auto blocks = fw::HandleProtocol<efi::BlockIoProtocol>(handle, efi::kBlockIoProtocolGuid);
    if (!blocks || (*blocks)->media == nullptr || !(*blocks)->media->logicalPartition) continue;
    auto path = fw::HandleProtocol<efi::DevicePathProtocol>(handle, efi::kDevicePathProtocolGuid);
    if (!path) continue;
    auto view = fw::DevicePathView::Of(*path);
    if (!view) continue;
    const auto last = view->Last();
    if (!last || !last->Is(dp::kMedia, dp::kMediaHardDrive) || !SameHardDriveNode(last->payload, first->payload))
      continue;
    return fw::DevicePathAppend(*path, rest);
  }
  return Fail(status::kNotFound);
}

efi::Handle UsbShortPathFindFileSystem(const efi::DevicePathProtocol* shortPath) {
  auto view = fw::DevicePathView::Of(shortPath);
  if (!view) return nullptr;
  const auto first = view->First();
  if (!first || first->type != dp::kMessaging) return nullptr;
  const bool wwid = first->subType == dp::kMessagingUsbWwid;
  if (!wwid && first->subType != dp::kMessagingUsbClass) return nullptr;

  auto devices = fw::LocateHandles(efi::kUsbIoProtocolGuid);
  if (!devices) return nullptr;
  for (efi::Handle device : *devices) {
    auto usb = fw::HandleProtocol<efi::UsbIoProtocol>(device, efi::kUsbIoProtocolGuid);
    if (!usb) continue;
    efi::UsbDeviceDescriptor descriptor{};
    if (efi::IsError((*usb)->UsbGetDeviceDescriptor(*usb, &descriptor))) continue;
    const bool matches =
        wwid ? UsbWwidMatches(**usb, descriptor, first->payload) : UsbClassMatches(descriptor, first->payload);
    if (!matches) continue;
    if (efi::Handle fileSystem = DiskIoFileSystem(device)) return fileSystem;
  }
  return nullptr;
}

void BootSecurityMessage(efi::Status status) {
  if (status != status::kSecurityViolation && status != status::kAccessDenied) return;
  PostFlowState& flow = EnginePostFlow();
  const PostStatus kept = flow.status;
  flow.status = PostStatus::FrontEndRunning;
  const BootNeighbours& neighbours = EngineBootNeighbours();
  neighbours.screenMatchTextMode();
  neighbours.screenClearAll();
  ShowSecurityBox();
  neighbours.bgrtStatusClear();
  flow.status = kept;
}

void BootSecurityMessageLegacy(efi::Status status) {
  if (status != status::kSecurityViolation) return;
  const BootNeighbours& neighbours = EngineBootNeighbours();
  neighbours.screenMatchTextMode();
  neighbours.screenClearAll();
  ShowSecurityBox();
}

}  // namespace vorn::engine
