// A SATA disk as a bus driver publishes it, for the tests of the storage lines and the screens
// that show them.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "platform/uefi/protocols/device_path.h"
#include "platform/uefi/protocols/disk_info.h"
#include "tests/firmware/device_paths.h"
#include "tests/firmware/machine.h"

namespace vorn::features::test {

// A disk as a bus driver publishes it: a path and Disk Info with its channel and IDENTIFY words.
class Disk {
 public:
  Disk(testfw::Machine& machine, testfw::DevicePathBytes path, uint32_t channel, uint32_t device,
       std::array<uint16_t, 256> identify)
      : machine_(machine), path_(std::move(path)), channel_(channel), device_(device), identify_(identify) {
    face_.protocol.WhichIde = WhichIde;
    face_.protocol.Identify = Identify;
    face_.owner = this;
    EXPECT_EQ(machine_.Install(&handle_, efi::kDevicePathProtocolGuid, path_.data()), efi::status::kSuccess);
    EXPECT_EQ(machine_.Install(&handle_, efi::kDiskInfoProtocolGuid, &face_.protocol), efi::status::kSuccess);
  }
  ~Disk() {
    machine_.Uninstall(handle_, efi::kDiskInfoProtocolGuid, &face_.protocol);
    machine_.Uninstall(handle_, efi::kDevicePathProtocolGuid, path_.data());
  }
  Disk(const Disk&) = delete;
  Disk& operator=(const Disk&) = delete;

 private:
  struct Face {
    efi::DiskInfoProtocol protocol{};
    Disk* owner = nullptr;
  };
  static Disk& Of(efi::DiskInfoProtocol* self) { return *reinterpret_cast<Face*>(self)->owner; }
  static efi::Status EFIAPI WhichIde(efi::DiskInfoProtocol* self, uint32_t* channel, uint32_t* device) {
    *channel = Of(self).channel_;
    *device = Of(self).device_;
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI Identify(efi::DiskInfoProtocol* self, void* data, uint32_t* size) {
    constexpr uint32_t kBytes = 512;
    if (*size < kBytes) {
      *size = kBytes;
      return efi::status::kBufferTooSmall;
    }
    std::memcpy(data, Of(self).identify_.data(), kBytes);
    *size = kBytes;
    return efi::status::kSuccess;
  }

  testfw::Machine& machine_;
  testfw::DevicePathBytes path_;
  uint32_t channel_, device_;
  std::array<uint16_t, 256> identify_;
  Face face_;
  efi::Handle handle_ = nullptr;
};

inline std::array<uint16_t, 256> Identify(const std::string& model, uint64_t sectors, bool atapi = false) {
  std::array<uint16_t, 256> words{};
  std::string padded = model;
  padded.resize(40, ' ');
  for (size_t i = 0; i < 20; ++i) words[27 + i] = uint16_t(uint8_t(padded[2 * i]) << 8 | uint8_t(padded[2 * i + 1]));
  if (atapi) words[0] = 0x8580;
  words[83] = 1u << 10;
  for (size_t i = 0; i < 4; ++i) words[100 + i] = uint16_t(sectors >> (16 * i));
  return words;
}

}  // namespace vorn::features::test
