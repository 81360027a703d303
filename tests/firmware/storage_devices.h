// Storage pieces for host tests that a bus driver would publish: Disk Info on a disk's handle
// (which IDE channel and device it sits on), a PCI function with its configuration space behind
// PCI I/O, and a drive with the ATA security feature set behind the platform's drive-security
// protocol, which keeps passwords and counts tries as such a drive does.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/uefi/protocols/disk_info.h"
#include "platform/uefi/protocols/hdd_security.h"
#include "platform/uefi/protocols/pci_io.h"
#include "tests/firmware/device_paths.h"

namespace vorn::testfw {

class Machine;

class DiskInfoStandIn {
 public:
  // Installs Disk Info on `handle`.
  DiskInfoStandIn(Machine& machine, efi::Handle handle, uint32_t channel, uint32_t device);
  ~DiskInfoStandIn();
  DiskInfoStandIn(const DiskInfoStandIn&) = delete;
  DiskInfoStandIn& operator=(const DiskInfoStandIn&) = delete;

  efi::Status answer = efi::status::kSuccess;

 private:
  struct Face {
    efi::DiskInfoProtocol protocol;
    DiskInfoStandIn* owner;
  };
  static efi::Status EFIAPI WhichIde(efi::DiskInfoProtocol* self, uint32_t* channel, uint32_t* device);

  Machine& machine_;
  efi::Handle handle_;
  Face face_{};
  uint32_t channel_;
  uint32_t device_;
};

class PciFunctionStandIn {
 public:
  // A new handle with PCI I/O and the path; `location` is where GetLocation says it is.
  PciFunctionStandIn(Machine& machine, DevicePathBytes path, uint8_t bus, uint8_t device, uint8_t function);
  ~PciFunctionStandIn();
  PciFunctionStandIn(const PciFunctionStandIn&) = delete;
  PciFunctionStandIn& operator=(const PciFunctionStandIn&) = delete;

  void SetConfig(uint32_t offset, uint32_t value) { config_[offset] = value; }
  efi::Handle Handle() const { return handle_; }

 private:
  struct Face {
    efi::PciIoProtocol protocol;
    PciFunctionStandIn* owner;
  };
  static PciFunctionStandIn& Of(efi::PciIoProtocol* self) { return *reinterpret_cast<Face*>(self)->owner; }
  static efi::Status EFIAPI Read(efi::PciIoProtocol* self, efi::PciIoWidth width, uint32_t offset, uintptr_t count,
                                 void* buffer);
  static efi::Status EFIAPI GetLocation(efi::PciIoProtocol* self, uintptr_t* segment, uintptr_t* bus, uintptr_t* device,
                                        uintptr_t* function);

  Machine& machine_;
  DevicePathBytes path_;
  efi::Handle handle_ = nullptr;
  Face face_{};
  std::map<uint32_t, uint32_t> config_;
  uint8_t bus_, device_, function_;
};

class SecureDriveStandIn {
 public:
  struct Options {
    std::string userPassword;    // empty: none set
    std::string masterPassword;  // empty: none set
    bool locked = false;
    uint32_t busType = efi::hdd_bus_type::kAtaIde;
    std::u16string model = u"VORN SSD 1TB";
    uint32_t channel = 0;         // what Disk Info says, for the IDE bus type
    bool refusesChanges = false;  // set and disable password fail as on a drive that will not
    unsigned wrongTries = 0;      // wrong passwords already tried since power-on
  };

  // A new handle with the protocol, a PCI path, and Disk Info for the IDE bus type.
  SecureDriveStandIn(Machine& machine, uint8_t port, const Options& options);
  ~SecureDriveStandIn();
  SecureDriveStandIn(const SecureDriveStandIn&) = delete;
  SecureDriveStandIn& operator=(const SecureDriveStandIn&) = delete;

  efi::Handle Handle() const { return handle_; }
  efi::HddSecurityProtocol& Protocol() { return face_.protocol; }
  bool Locked() const { return locked_; }
  bool Frozen() const { return frozen_; }
  const std::string& UserPassword() const { return user_; }

  // Every password the engine sent, as text, by call: "unlock user ABC", "set master X",
  // "disable user ABC", "freeze".
  std::vector<std::string> calls;

 private:
  struct Face {
    efi::HddSecurityProtocol protocol;
    SecureDriveStandIn* owner;
  };
  static SecureDriveStandIn& Of(efi::HddSecurityProtocol* self) { return *reinterpret_cast<Face*>(self)->owner; }
  static std::string Text(const uint8_t* password);
  static std::string TypeName(uint8_t type);
  static efi::Status EFIAPI GetSecurityStatus(efi::HddSecurityProtocol* self, uint16_t* status);
  static efi::Status EFIAPI SetPassword(efi::HddSecurityProtocol* self, uint8_t type, const uint8_t* password,
                                        uintptr_t);
  static efi::Status EFIAPI Unlock(efi::HddSecurityProtocol* self, uint8_t type, const uint8_t* password);
  static efi::Status EFIAPI DisablePassword(efi::HddSecurityProtocol* self, uint8_t type, const uint8_t* password);
  static efi::Status EFIAPI FreezeLock(efi::HddSecurityProtocol* self);
  static efi::Status EFIAPI GetPasswordFlags(efi::HddSecurityProtocol* self, uint32_t* flags);

  Machine& machine_;
  DevicePathBytes path_;
  efi::Handle handle_ = nullptr;
  Face face_{};
  std::vector<char16_t> model_;
  std::string user_;
  std::string master_;
  bool locked_;
  bool frozen_ = false;
  bool refusesChanges_;
  unsigned wrongTries_ = 0;
  std::unique_ptr<DiskInfoStandIn> diskInfo_;
};

}  // namespace vorn::testfw
