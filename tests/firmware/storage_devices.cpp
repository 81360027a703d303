#include "tests/firmware/storage_devices.h"

#include <cstring>

#include "platform/uefi/protocols/misc.h"
#include "tests/firmware/machine.h"

namespace vorn::testfw {
namespace {

namespace drive_status = efi::hdd_security_status;

// A drive takes five wrong passwords until it is powered off.
constexpr unsigned kTriesUntilPowerOff = 5;

}  // namespace

// ---- Disk Info -------------------------------------------------------------------------------------

DiskInfoStandIn::DiskInfoStandIn(Machine& machine, efi::Handle handle, uint32_t channel, uint32_t device)
    : machine_(machine), handle_(handle), channel_(channel), device_(device) {
  face_.protocol.WhichIde = WhichIde;
  face_.owner = this;
  machine_.Install(&handle_, efi::kDiskInfoProtocolGuid, &face_.protocol);
}

DiskInfoStandIn::~DiskInfoStandIn() { machine_.Uninstall(handle_, efi::kDiskInfoProtocolGuid, &face_.protocol); }

efi::Status EFIAPI DiskInfoStandIn::WhichIde(efi::DiskInfoProtocol* self, uint32_t* channel, uint32_t* device) {
  DiskInfoStandIn& info = *reinterpret_cast<Face*>(self)->owner;
  *channel = info.channel_;
  *device = info.device_;
  return info.answer;
}

// ---- PCI function ----------------------------------------------------------------------------------

PciFunctionStandIn::PciFunctionStandIn(Machine& machine, DevicePathBytes path, uint8_t bus, uint8_t device,
                                       uint8_t function)
    : machine_(machine), path_(std::move(path)), bus_(bus), device_(device), function_(function) {
  face_.protocol.pci.Read = Read;
  face_.protocol.GetLocation = GetLocation;
  face_.owner = this;
  machine_.Install(&handle_, efi::kPciIoProtocolGuid, &face_.protocol);
  machine_.Install(&handle_, efi::kDevicePathProtocolGuid, path_.data());
}

PciFunctionStandIn::~PciFunctionStandIn() {
  machine_.Uninstall(handle_, efi::kDevicePathProtocolGuid, path_.data());
  machine_.Uninstall(handle_, efi::kPciIoProtocolGuid, &face_.protocol);
}

efi::Status EFIAPI PciFunctionStandIn::Read(efi::PciIoProtocol* self, efi::PciIoWidth width, uint32_t offset,
                                            uintptr_t count, void* buffer) {
  if (width != efi::PciIoWidth::Uint32 || count != 1 || offset % 4 != 0) return efi::status::kUnsupported;
  const auto& config = Of(self).config_;
  const auto found = config.find(offset);
  const uint32_t value = found == config.end() ? 0xFFFFFFFF : found->second;
  std::memcpy(buffer, &value, sizeof value);
  return efi::status::kSuccess;
}

efi::Status EFIAPI PciFunctionStandIn::GetLocation(efi::PciIoProtocol* self, uintptr_t* segment, uintptr_t* bus,
                                                   uintptr_t* device, uintptr_t* function) {
  const PciFunctionStandIn& pci = Of(self);
  *segment = 0;
  *bus = pci.bus_;
  *device = pci.device_;
  *function = pci.function_;
  return efi::status::kSuccess;
}

// ---- Drive with the security feature set -------------------------------------------------------------

SecureDriveStandIn::SecureDriveStandIn(Machine& machine, uint8_t port, const Options& options)
    : machine_(machine),
      path_(Path({PciNode(0x11, 0), SataNode(port)})),
      user_(options.userPassword),
      master_(options.masterPassword),
      locked_(options.locked),
      refusesChanges_(options.refusesChanges),
      wrongTries_(options.wrongTries) {
  model_.assign(efi::kHddModelNameCharacters, u' ');
  std::copy_n(options.model.begin(), std::min(options.model.size(), model_.size()), model_.begin());
  face_.protocol.GetSecurityStatus = GetSecurityStatus;
  face_.protocol.SetPassword = SetPassword;
  face_.protocol.Unlock = Unlock;
  face_.protocol.DisablePassword = DisablePassword;
  face_.protocol.FreezeLock = FreezeLock;
  face_.protocol.GetPasswordFlags = GetPasswordFlags;
  face_.protocol.busType = options.busType;
  face_.protocol.modelName = model_.data();
  face_.owner = this;
  machine_.Install(&handle_, efi::kHddSecurityProtocolGuid, &face_.protocol);
  machine_.Install(&handle_, efi::kDevicePathProtocolGuid, path_.data());
  if (options.busType == efi::hdd_bus_type::kAtaIde)
    diskInfo_ = std::make_unique<DiskInfoStandIn>(machine_, handle_, options.channel, 0);
}

SecureDriveStandIn::~SecureDriveStandIn() {
  diskInfo_.reset();
  machine_.Uninstall(handle_, efi::kDevicePathProtocolGuid, path_.data());
  machine_.Uninstall(handle_, efi::kHddSecurityProtocolGuid, &face_.protocol);
}

std::string SecureDriveStandIn::Text(const uint8_t* password) {
  std::string text;
  for (size_t i = 0; i < efi::kHddPasswordSize && password[i] != 0; ++i) text.push_back(char(password[i]));
  return text;
}

std::string SecureDriveStandIn::TypeName(uint8_t type) {
  return type == efi::hdd_password_type::kUser ? "user" : "master";
}

efi::Status EFIAPI SecureDriveStandIn::GetSecurityStatus(efi::HddSecurityProtocol* self, uint16_t* status) {
  const SecureDriveStandIn& drive = Of(self);
  uint16_t bits = drive_status::kSupported;
  if (!drive.user_.empty()) bits |= drive_status::kEnabled;
  if (drive.locked_) bits |= drive_status::kLocked;
  if (drive.frozen_) bits |= drive_status::kFrozen;
  if (drive.wrongTries_ >= kTriesUntilPowerOff) bits |= drive_status::kCountExpired;
  *status = bits;
  return efi::status::kSuccess;
}

efi::Status EFIAPI SecureDriveStandIn::SetPassword(efi::HddSecurityProtocol* self, uint8_t type,
                                                   const uint8_t* password, uintptr_t) {
  SecureDriveStandIn& drive = Of(self);
  drive.calls.push_back("set " + TypeName(type) + " " + Text(password));
  if (drive.refusesChanges_ || drive.locked_ || drive.frozen_) return efi::status::kDeviceError;
  (type == efi::hdd_password_type::kUser ? drive.user_ : drive.master_) = Text(password);
  return efi::status::kSuccess;
}

efi::Status EFIAPI SecureDriveStandIn::Unlock(efi::HddSecurityProtocol* self, uint8_t type, const uint8_t* password) {
  SecureDriveStandIn& drive = Of(self);
  drive.calls.push_back("unlock " + TypeName(type) + " " + Text(password));
  const std::string& wanted = type == efi::hdd_password_type::kUser ? drive.user_ : drive.master_;
  if (drive.wrongTries_ >= kTriesUntilPowerOff || wanted.empty() || wanted != Text(password)) {
    ++drive.wrongTries_;
    return efi::status::kDeviceError;
  }
  drive.locked_ = false;
  return efi::status::kSuccess;
}

efi::Status EFIAPI SecureDriveStandIn::DisablePassword(efi::HddSecurityProtocol* self, uint8_t type,
                                                       const uint8_t* password) {
  SecureDriveStandIn& drive = Of(self);
  drive.calls.push_back("disable " + TypeName(type) + " " + Text(password));
  const std::string& wanted = type == efi::hdd_password_type::kUser ? drive.user_ : drive.master_;
  if (drive.refusesChanges_ || drive.locked_ || drive.frozen_ || wanted != Text(password))
    return efi::status::kDeviceError;
  drive.user_.clear();
  return efi::status::kSuccess;
}

efi::Status EFIAPI SecureDriveStandIn::FreezeLock(efi::HddSecurityProtocol* self) {
  SecureDriveStandIn& drive = Of(self);
  drive.calls.push_back("freeze");
  drive.frozen_ = true;
  return efi::status::kSuccess;
}

efi::Status EFIAPI SecureDriveStandIn::GetPasswordFlags(efi::HddSecurityProtocol* self, uint32_t* flags) {
  const SecureDriveStandIn& drive = Of(self);
  *flags = (drive.master_.empty() ? 0 : efi::hdd_password_flag::kMasterSet) |
           (drive.user_.empty() ? 0 : efi::hdd_password_flag::kUserSet);
  return efi::status::kSuccess;
}

}  // namespace vorn::testfw
