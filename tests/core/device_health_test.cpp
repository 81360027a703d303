#include <gtest/gtest.h>

#include "core/boot/device_health.h"
#include "platform/uefi/protocols/driver_health.h"
#include "platform/uefi/protocols/hii.h"
#include "tests/core/boot_scene.h"
#include "tests/firmware/protocol_database.h"

namespace vorn::engine::testing {
namespace {

// A driver that reports the health of its device and repairs it when asked.
struct HealthDriver {
  static inline efi::DriverHealthStatus state = efi::DriverHealthStatus::Healthy;
  static inline int repairs = 0;
  static efi::Status EFIAPI GetHealth(efi::DriverHealthProtocol*, efi::Handle, efi::Handle,
                                      efi::DriverHealthStatus* status, efi::DriverHealthHiiMessage**, void**) {
    *status = state;
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI Repair(efi::DriverHealthProtocol*, efi::Handle, efi::Handle,
                                   efi::DriverHealthRepairNotify) {
    ++repairs;
    state = efi::DriverHealthStatus::Healthy;
    return efi::status::kSuccess;
  }
  efi::DriverHealthProtocol protocol{GetHealth, Repair};
};

class DeviceHealth : public ::testing::Test {
 protected:
  void SetUp() override {
    HealthDriver::state = efi::DriverHealthStatus::Healthy;
    HealthDriver::repairs = 0;
    auto& protocols = scene.machine.Protocols();
    protocols.InstallMultiple(
        &device, {{&efi::kDevicePathProtocolGuid, path.data()}, {&efi::kDriverHealthProtocolGuid, &driver.protocol}});
    void* interface = nullptr;
    ASSERT_EQ(protocols.Open(device, &efi::kDevicePathProtocolGuid, &interface, scene.machine.Image(), device,
                             efi::open_protocol::kByDriver),
              efi::status::kSuccess);
    scene.machine.Install(&browser, efi::kFormBrowser2ProtocolGuid, &browserProtocol);
  }

  BootScene scene;
  DevicePathBytes path = BootScene::DiskPath(3);
  HealthDriver driver;
  efi::Handle device = nullptr;
  efi::Handle browser = nullptr;
  uint64_t browserProtocol = 0;
};

TEST_F(DeviceHealth, AHealthyDeviceNeedsNoRepair) {
  EXPECT_TRUE(BootDeviceHealthRepair(testfw::AsPath(path)));
  EXPECT_EQ(HealthDriver::repairs, 0);
}

TEST_F(DeviceHealth, ADeviceThatWantsARepairGetsOne) {
  HealthDriver::state = efi::DriverHealthStatus::RepairRequired;
  EXPECT_TRUE(BootDeviceHealthRepair(testfw::AsPath(path)));
  EXPECT_EQ(HealthDriver::repairs, 1);
  HealthDriver::state = efi::DriverHealthStatus::Failed;
  EXPECT_EQ(BootDeviceHealthRepair(testfw::AsPath(path)).status(), efi::status::kUnsupported);
  EXPECT_EQ(BootDeviceHealthRepair(testfw::AsPath(BootScene::DiskPath(4))).status(), efi::status::kNotFound);
}

TEST_F(DeviceHealth, ACycleOfAgentsEndsTheWalk) {
  auto& protocols = scene.machine.Protocols();
  efi::Handle a = nullptr;
  efi::Handle b = nullptr;
  uint64_t x = 0;
  uint64_t y = 0;
  protocols.Install(&a, &efi::kDiskIoProtocolGuid, &x);
  protocols.Install(&b, &efi::kDiskIoProtocolGuid, &y);
  void* interface = nullptr;
  protocols.Open(a, &efi::kDiskIoProtocolGuid, &interface, b, b, efi::open_protocol::kByDriver);
  protocols.Open(b, &efi::kDiskIoProtocolGuid, &interface, a, a, efi::open_protocol::kByDriver);
  EXPECT_FALSE(HandleOpenedByChain(a, device));
  EXPECT_TRUE(HandleOpenedByChain(a, b));
}

}  // namespace
}  // namespace vorn::engine::testing
