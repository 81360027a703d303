#include "core/passwords/drive_security.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "core/hii/hii_protocols.h"
#include "core/hii/hii_strings.h"
#include "core/hii/languages.h"
#include "core/passwords/secret_buffer.h"
#include "core/post/post_links.h"
#include "core/variables/board_item_control.h"
#include "core/variables/setup_variable.h"
#include "core/variables/var_cache.h"
#include "core/variables/variable_records.h"
#include "forms/records/ifr_accessors.h"
#include "forms/text/text_application.h"
#include "forms/text/ui_action.h"
#include "platform/base/format.h"
#include "platform/services/device_path.h"
#include "platform/services/variables.h"
#include "platform/uefi/protocols/disk_info.h"
#include "resources/string_tokens.h"

namespace vorn::engine {
namespace {

namespace drive_status = efi::hdd_security_status;
namespace password_flag = efi::hdd_password_flag;

constexpr uint32_t kStatusRecordAttributes = efi::variable_attribute::kBootServiceAccess;
constexpr uint32_t kStatusRecordIndex = Index(SetupVariable::DriveSecurity);
// The status fields before the password questions.
constexpr size_t kStatusFieldsSize = offsetof(DriveSecurityVariable, userPassword);

// A display name is cut to this many characters.
constexpr size_t kDisplayNameCharacters = 59;
constexpr std::u16string_view kPortPrefix = u"P";

constexpr char16_t UpperCase(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c; }

uint16_t Bit(uint32_t value, uint32_t mask) { return (value & mask) != 0 ? 1 : 0; }

bool Contains(const fw::HandleBuffer& handles, efi::Handle handle) {
  return std::find(handles.begin(), handles.end(), handle) != handles.end();
}

std::optional<std::u16string> ModelName(const efi::HddSecurityProtocol& security) {
  if (security.modelName == nullptr) return std::nullopt;
  std::u16string model(security.modelName, efi::kHddModelNameCharacters);
  model.resize(std::min(model.find(u'\0'), model.size()));
  while (!model.empty() && model.back() == u' ') model.pop_back();
  if (model.empty()) return std::nullopt;
  return model;
}

std::u16string DisplayName(const efi::HddSecurityProtocol& security, const std::u16string& model, size_t number) {
  const DriveSecurityState& state = EngineDriveSecurity();
  std::u16string name;
  if (security.busType == efi::hdd_bus_type::kNvme)
    name = model;
  else if (state.portKnown)
    name = WideFormat(u"%s%d:%s", kPortPrefix, state.port, model);
  else
    name = WideFormat(u"%s%d:%s", HiiStringGet(EnginePackage(), strings::kDriveLabel).value_or(u""), number, model);
  if (name.size() > kDisplayNameCharacters) name.resize(kDisplayNameCharacters);
  return name;
}

// A record for a drive not seen before; nothing when a protocol or the status cannot be had.
std::optional<HddSecDrive> DriveRecordMake(efi::Handle handle, size_t number) {
  DriveSecurityState& state = EngineDriveSecurity();
  auto security = fw::HandleProtocol<efi::HddSecurityProtocol>(handle, efi::kHddSecurityProtocolGuid);
  if (!security) return std::nullopt;
  // The drive-security driver may read the engine's table through these.
  (*security)->engineDriveCount = &state.driveCount;
  (*security)->engineDriveTable = &state.driveTable;

  efi::DiskInfoProtocol* diskInfo = nullptr;
  if ((*security)->busType == efi::hdd_bus_type::kAtaIde) {
    auto info = fw::HandleProtocol<efi::DiskInfoProtocol>(handle, efi::kDiskInfoProtocolGuid);
    if (!info) return std::nullopt;
    diskInfo = *info;
  }
  auto path = fw::HandleProtocol<efi::DevicePathProtocol>(handle, efi::kDevicePathProtocolGuid);
  if (!path) return std::nullopt;
  auto nodes = fw::DevicePathView::Of(*path);
  if (!nodes) return std::nullopt;
  bool onPci = false;
  for (const fw::DevicePathNode& node : *nodes)
    if (node.Is(efi::device_path::kHardware, efi::device_path::kHardwarePci)) onPci = true;
  if (!onPci) return std::nullopt;
  if (diskInfo != nullptr) {
    uint32_t channel = 0;
    uint32_t device = 0;
    if (efi::IsError(diskInfo->WhichIde(diskInfo, &channel, &device))) return std::nullopt;
    state.portKnown = true;
    state.port = channel;
  }
  uint16_t status = 0;
  if (efi::IsError((*security)->GetSecurityStatus(*security, &status))) return std::nullopt;

  HddSecDrive drive;
  drive.security = *security;
  drive.hiiHandle = EnginePackage();
  drive.handle = handle;
  drive.locked = (status & drive_status::kLocked) != 0;
  if (const auto model = ModelName(**security)) {
    drive.modelToken = HddSecStringAdd(*model);
    drive.nameToken = HddSecStringAdd(DisplayName(**security, *model, number));
  }
  return drive;
}

const HddSecDrive* RememberedDrive(const DriveSecurityState& state, efi::Handle handle) {
  for (const HddSecDrive& drive : state.drives)
    if (drive.handle == handle) return &drive;
  return nullptr;
}

// Whether the table is still the one for the drives there are; gone handles are forgotten.
bool TableCurrent(DriveSecurityState& state, const fw::HandleBuffer& handles) {
  if (state.drives.empty()) return false;
  bool allThere = true;
  for (efi::Handle& remembered : state.handles) {
    if (remembered != nullptr && !Contains(handles, remembered)) {
      remembered = nullptr;
      allThere = false;
    }
  }
  return allThere && handles.size() == state.driveCount;
}

void TableSet(DriveSecurityState& state, std::vector<HddSecDrive> drives) {
  state.drives = std::move(drives);
  state.driveCount = uint16_t(state.drives.size());
  state.driveTable = state.drives.empty() ? nullptr : state.drives.data();
}

Result<fw::VariableData> StatusRecordRead() { return fw::VariableReadAlloc(kStatusRecordName, kStatusRecordGuid); }

void StatusRecordWrite(Bytes value) {
  static_cast<void>(fw::VariableWrite(kStatusRecordName, kStatusRecordGuid, kStatusRecordAttributes, value));
}

bool AnyLockedAndNotPrompted() {
  const auto& drives = EngineDriveSecurity().drives;
  return std::any_of(drives.begin(), drives.end(), [](const HddSecDrive& d) { return d.locked && !d.prompted; });
}

std::vector<efi::Handle> ArrivedHandles(DriveSecurityState& state) {
  std::vector<efi::Handle> found;
  if (state.firstRun) {
    state.firstRun = false;
    if (auto all = fw::LocateHandles(efi::kHddSecurityReadyProtocolGuid)) found.assign(all->begin(), all->end());
    return found;
  }
  for (;;) {
    efi::Handle handle = nullptr;
    uintptr_t size = sizeof handle;
    if (efi::IsError(fw::Boot().LocateHandle(efi::LocateSearchType::ByRegisterNotify, nullptr,
                                             state.arrivalRegistration, &size, &handle)))
      return found;
    found.push_back(handle);
  }
}

void InstallNullInterface(efi::Handle& handle, const efi::Guid& protocol) {
  fw::Boot().InstallProtocolInterface(&handle, &protocol, efi::InterfaceType::Native, nullptr);
}

// Tells the drive-security driver that the drives it announced have been dealt with.
void DrivesHandledAnnounce(std::vector<efi::Handle>& arrived) {
  for (efi::Handle& handle : arrived) InstallNullInterface(handle, efi::kHddSecurityPromptedProtocolGuid);
  auto done = fw::LocateHandles(efi::kHddSecurityDoneProtocolGuid);
  if (done && done->size() != 0) {
    fw::Boot().ReinstallProtocolInterface((*done)[0], &efi::kHddSecurityDoneProtocolGuid, nullptr, nullptr);
    return;
  }
  efi::Handle handle = nullptr;
  InstallNullInterface(handle, efi::kHddSecurityDoneProtocolGuid);
}

void EFIAPI HddSecProtocolNotify(efi::Event, void*) {
  DriveSecurityState& state = EngineDriveSecurity();
  if (!StatusRecordRead()) {
    const DriveSecurityVariable empty{};
    StatusRecordWrite(AsBytes(&empty, sizeof empty));
  }
  std::vector<efi::Handle> arrived = ArrivedHandles(state);
  if (arrived.empty()) return;

  HddSecTableBuild();
  if (AnyLockedAndNotPrompted())
    HddSecPromptLockedDrives();
  else
    HddSecStatusRecordReset();
  for (const HddSecDrive& drive : state.drives) fw::Boot().ConnectController(drive.handle, nullptr, nullptr, true);
  DrivesHandledAnnounce(arrived);
}

void EFIAPI BootServicesEnding(efi::Event, void*) { HddSecPasswordsWipe(); }

// The question's field of the status record decides which password it is.
bool IsUserPasswordQuestion(const ControlRecord& control) {
  return IfrGetVarOffset(control) == kUserPasswordQuestionOffset;
}

std::optional<DriveSecurityVariable> CachedStatusRecord() {
  if (VariableCount() <= kStatusRecordIndex) return std::nullopt;
  auto cached = VarCacheCopyOut(kStatusRecordIndex);
  if (!cached || cached->Size() < kStatusFieldsSize) return std::nullopt;
  DriveSecurityVariable record{};
  std::memcpy(&record, cached->Data(), std::min(cached->Size(), sizeof record));
  return record;
}

// The password call for a drive that is unlocked: set a new one, or clear it with the one kept.
efi::Status PasswordWrite(uint16_t index, std::u16string_view text, bool user) {
  HddSecDrive* drive = HddSecDriveGet(index);
  if (drive == nullptr) {
    const std::u16string message =
        HiiStringGet(EnginePackage(), strings::kDrivePasswordUnsupported).value_or(std::u16string());
    EnginePostLinks().messageBoxRun(u"", message.c_str(), 1, nullptr);
    return status::kNotFound;
  }
  uint16_t driveStatus = 0;
  if (efi::IsError(drive->security->GetSecurityStatus(drive->security, &driveStatus)) ||
      (driveStatus & drive_status::kLocked) != 0)
    return status::kAccessDenied;
  const uint8_t type = user ? efi::hdd_password_type::kUser : efi::hdd_password_type::kMaster;
  const DrivePassword password = DrivePassword::From(text);
  const efi::Status written = password.Empty()
                                  ? drive->security->DisablePassword(drive->security, type, drive->password.Data())
                                  : drive->security->SetPassword(drive->security, type, password.Data(), 0);
  // EFI_UNSUPPORTED would say that the question is no drive password.
  return written == status::kUnsupported ? status::kAccessDenied : written;
}

}  // namespace

DrivePassword DrivePassword::From(std::u16string_view text) {
  DrivePassword password;
  const size_t characters = std::min(text.size(), efi::kHddPasswordCharacters);
  for (size_t i = 0; i < characters; ++i) password.bytes_[i] = uint8_t(UpperCase(text[i]));
  return password;
}

void DrivePassword::Wipe() { SecureZero(bytes_.data(), bytes_.size()); }

DriveSecurityState& EngineDriveSecurity() {
  static DriveSecurityState state;
  return state;
}

uint64_t HddSecInit() {
  DriveSecurityState& state = EngineDriveSecurity();
  if (state.arrival) return 0;
  auto arrival = fw::CreateEvent(efi::event_type::kNotifySignal, efi::tpl::kCallback, HddSecProtocolNotify, nullptr);
  if (!arrival) return 0;
  state.arrival = std::move(*arrival);
  if (efi::IsError(fw::Boot().RegisterProtocolNotify(&efi::kHddSecurityReadyProtocolGuid, state.arrival.get(),
                                                     &state.arrivalRegistration))) {
    state.arrival.Close();
    return 0;
  }
  if (auto ending = fw::CreateEventInGroup(efi::event_type::kNotifySignal, efi::tpl::kCallback, BootServicesEnding,
                                           efi::kEventGroupExitBootServicesGuid))
    state.exitBootServices = std::move(*ending);
  state.firstRun = true;
  fw::Boot().SignalEvent(state.arrival.get());
  return 0;
}

HddSecDrive* HddSecDriveGet(size_t index) {
  DriveSecurityState& state = EngineDriveSecurity();
  if (state.drives.empty()) HddSecTableBuild();
  return index < state.drives.size() ? &state.drives[index] : nullptr;
}

uint16_t HddSecTableBuild() {
  DriveSecurityState& state = EngineDriveSecurity();
  auto located = fw::LocateHandles(efi::kHddSecurityProtocolGuid);
  const fw::HandleBuffer handles = located ? std::move(*located) : fw::HandleBuffer();
  if (TableCurrent(state, handles)) return state.driveCount;

  std::vector<HddSecDrive> drives;
  drives.reserve(handles.size());
  for (efi::Handle handle : handles) {
    if (const HddSecDrive* known = RememberedDrive(state, handle)) {
      drives.push_back(*known);
    } else if (auto made = DriveRecordMake(handle, drives.size())) {
      drives.push_back(std::move(*made));
    }
  }
  state.handles.assign(handles.begin(), handles.end());
  TableSet(state, std::move(drives));
  return state.driveCount;
}

void HddSecGetStatus(DriveSecurityVariable& record, size_t index) {
  DriveSecurityState& state = EngineDriveSecurity();
  state.current = uint16_t(index);
  HddSecDrive* drive = HddSecDriveGet(index);
  if (drive == nullptr) return;
  efi::HddSecurityProtocol* security = drive->security;
  const auto statusBit = [security](uint16_t mask) -> uint16_t {
    uint16_t status = 0;
    if (efi::IsError(security->GetSecurityStatus(security, &status))) return 0;
    return Bit(status, mask);
  };
  record.supported = statusBit(drive_status::kSupported);
  record.enabled = statusBit(drive_status::kEnabled);
  record.locked = statusBit(drive_status::kLocked);
  record.frozen = statusBit(drive_status::kFrozen);
  uint32_t flags = 0;
  if (efi::IsError(security->GetPasswordFlags(security, &flags))) return;
  record.masterPasswordSet = Bit(flags, password_flag::kMasterSet);
  record.userPasswordSet = Bit(flags, password_flag::kUserSet);
  record.userPasswordUnavailable =
      record.locked != 0 || drive->masterUnlocked || (flags & password_flag::kUserSet) == 0 ? 1 : 0;
  const auto board = BoardItemControlRead();
  if (board && board->masterPasswordStateShown == 1) record.masterPasswordShown = record.masterPasswordSet != 0;
}

efi::StringId HddSecSelectDrive(uint16_t index) {
  if (auto stored = StatusRecordRead(); stored && stored->size >= kStatusFieldsSize) {
    DriveSecurityVariable record{};
    std::memcpy(&record, stored->data.get(), std::min(stored->size, sizeof record));
    HddSecGetStatus(record, index);
    std::memcpy(stored->data.get(), &record, std::min(stored->size, sizeof record));
    StatusRecordWrite(stored->bytes());
  } else {
    EngineDriveSecurity().current = index;
  }
  const HddSecDrive* drive = HddSecDriveGet(index);
  return drive == nullptr ? 0 : drive->nameToken;
}

void HddSecRefreshStatus() { HddSecRefreshStatus(EngineDriveSecurity().current); }

void HddSecRefreshStatus(size_t index) {
  if (VariableCount() <= kStatusRecordIndex) return;
  auto copy = VarCacheCopyOut(kStatusRecordIndex);
  if (!copy || copy->Size() < kStatusFieldsSize) return;
  DriveSecurityVariable record{};
  std::memcpy(&record, copy->Data(), std::min(copy->Size(), sizeof record));
  HddSecGetStatus(record, index);
  std::memcpy(copy->Data(), &record, std::min(copy->Size(), sizeof record));
  static_cast<void>(VarCacheSetValue(kStatusRecordIndex, 0, copy->View()));
  // A running text browser shows the refreshed state.
  if (ui::UiApplicationInstance() != nullptr) ui::EngineTextLoop().redrawRequested = true;
}

efi::Status HddSecCheckPassword(const ControlRecord& control, std::u16string_view text, bool verify) {
  const auto record = CachedStatusRecord();
  if (!record) return status::kNotFound;
  if (record->enabled == 0) return status::kUnsupported;
  const bool user = IsUserPasswordQuestion(control);
  if (!user && record->masterPasswordSet == 0) return status::kUnsupported;
  if (!verify) return status::kSuccess;
  HddSecDrive* drive = HddSecDriveGet(EngineDriveSecurity().current);
  if (drive == nullptr || efi::IsError(HddSecUnlock(text, *drive, user))) return status::kUnsupported;
  return status::kSuccess;
}

efi::Status HddSecChangePassword(const ControlRecord& control, std::u16string_view text) {
  if (control.variableIndex != kStatusRecordIndex) return status::kUnsupported;
  return PasswordWrite(EngineDriveSecurity().current, text, IsUserPasswordQuestion(control));
}

bool HddSecSetPassword(uint16_t index, std::u16string_view text, bool user) {
  return PasswordWrite(index, text, user) == status::kSuccess;
}

efi::Status HddSecUnlock(std::u16string_view text, HddSecDrive& drive, bool user) {
  const DrivePassword password = DrivePassword::From(text);
  const uint8_t type = user ? efi::hdd_password_type::kUser : efi::hdd_password_type::kMaster;
  if (efi::IsError(drive.security->Unlock(drive.security, type, password.Data()))) return status::kAccessDenied;
  drive.password = password;
  drive.locked = false;
  if (!user) drive.masterUnlocked = true;
  return status::kSuccess;
}

void HddSecFreezeAll() {
  DriveSecurityState& state = EngineDriveSecurity();
  if (state.frozen) return;
  auto handles = fw::LocateHandles(efi::kHddSecurityProtocolGuid);
  if (!handles) return;
  for (efi::Handle handle : *handles) {
    auto security = fw::HandleProtocol<efi::HddSecurityProtocol>(handle, efi::kHddSecurityProtocolGuid);
    if (security && !efi::IsError((*security)->FreezeLock(*security))) state.frozen = true;
  }
  // A frozen drive takes no password until it is powered off: the kept ones have served.
  if (state.frozen) HddSecPasswordsWipe();
}

efi::StringId HddSecStringAdd(std::u16string_view text) {
  DriveSecurityState& state = EngineDriveSecurity();
  if (state.languages.empty()) {
    const std::string list = HiiGetPackageLanguages(ResolveHiiHandle(EnginePackage())).value_or(std::string());
    for (size_t start = 0; start < list.size();) {
      const size_t end = std::min(list.find(';', start), list.size());
      if (end > start) state.languages.push_back(list.substr(start, end - start));
      start = end + 1;
    }
  }
  const efi::StringId token = HiiAddStringAllLanguages(EnginePackage(), text, state.languages);
  return token == kNoStringToken ? 0 : token;
}

void HddSecStatusRecordReset() {
  DriveSecurityVariable record{};
  record.driveCount = EngineDriveSecurity().driveCount;
  StatusRecordWrite(AsBytes(&record, sizeof record));
}

void HddSecPasswordsWipe() {
  for (HddSecDrive& drive : EngineDriveSecurity().drives) drive.password.Wipe();
}

void DriveSecurityRelease() {
  DriveSecurityState& state = EngineDriveSecurity();
  HddSecPasswordsWipe();
  state = DriveSecurityState();
}

}  // namespace vorn::engine
