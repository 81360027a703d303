#include <gtest/gtest.h>

#include <vector>

#include "platform/services/firmware.h"
#include "platform/uefi/protocols/device_path.h"
#include "tests/firmware/device_paths.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/protocol_database.h"

namespace vorn::testfw {
namespace {

const efi::Guid kWidget = {0x6B0F4E10, 0x2C3D, 0x4A5B, {0x8C, 0x9D, 0xAE, 0xBF, 0xC0, 0xD1, 0xE2, 0xF3}};
const efi::Guid kGadget = {0x6B0F4E11, 0x2C3D, 0x4A5B, {0x8C, 0x9D, 0xAE, 0xBF, 0xC0, 0xD1, 0xE2, 0xF3}};

struct NotifyLog {
  void* registration = nullptr;
  std::vector<efi::Handle> handles;
};
// Drains the registration as a driver's notify function does.
void EFIAPI CollectNew(efi::Event, void* context) {
  auto* log = static_cast<NotifyLog*>(context);
  for (;;) {
    efi::Handle handle = nullptr;
    uintptr_t size = sizeof handle;
    if (efi::IsError(fw::Boot().LocateHandle(efi::LocateSearchType::ByRegisterNotify, nullptr, log->registration, &size,
                                             &handle)))
      return;
    log->handles.push_back(handle);
  }
}

TEST(Protocols, NotifyFiresOnInstallAndHandsEachHandleOutOnce) {
  Machine machine;
  NotifyLog log;
  auto event = fw::CreateEvent(efi::event_type::kNotifySignal, efi::tpl::kCallback, CollectNew, &log).value();
  ASSERT_EQ(fw::Boot().RegisterProtocolNotify(&kWidget, event.get(), &log.registration), efi::status::kSuccess);

  int widgetA = 0, widgetB = 0, gadget = 0;
  efi::Handle a = nullptr, b = nullptr;
  ASSERT_EQ(fw::Boot().InstallMultipleProtocolInterfaces(&a, &kWidget, &widgetA, &kGadget, &gadget, nullptr),
            efi::status::kSuccess);
  ASSERT_EQ(machine.Install(&b, kWidget, &widgetB), efi::status::kSuccess);
  EXPECT_EQ(log.handles, (std::vector<efi::Handle>{a, b}));

  // Held above the notification, two installs arrive as one signal and are both drained.
  log.handles.clear();
  efi::Handle c = nullptr, d = nullptr;
  {
    fw::TplGuard raised(efi::tpl::kNotify);
    machine.Install(&c, kWidget, &widgetA);
    machine.Install(&d, kWidget, &widgetB);
    EXPECT_TRUE(log.handles.empty());
  }
  EXPECT_EQ(log.handles, (std::vector<efi::Handle>{c, d}));

  // A handle whose last interface goes is gone.
  ASSERT_EQ(machine.Uninstall(d, kWidget, &widgetB), efi::status::kSuccess);
  void* found = nullptr;
  EXPECT_EQ(fw::Boot().HandleProtocol(d, &kWidget, &found), efi::status::kInvalidParameter);
  auto handles = fw::LocateHandles(kWidget).value();
  EXPECT_EQ(std::vector<efi::Handle>(handles.begin(), handles.end()), (std::vector<efi::Handle>{a, b, c}));
}

TEST(Protocols, InstallMultipleIsAllOrNothing) {
  Machine machine;
  int widget = 0, gadget = 0;
  efi::Handle handle = nullptr;
  ASSERT_EQ(machine.Install(&handle, kGadget, &gadget), efi::status::kSuccess);
  EXPECT_EQ(fw::Boot().InstallMultipleProtocolInterfaces(&handle, &kWidget, &widget, &kGadget, &gadget, nullptr),
            efi::status::kInvalidParameter);
  EXPECT_EQ(machine.Find(handle, kWidget), nullptr);

  const auto path = Path({PciNode(2, 0)});
  efi::Handle first = nullptr, second = nullptr;
  ASSERT_EQ(fw::Boot().InstallMultipleProtocolInterfaces(&first, &efi::kDevicePathProtocolGuid, path.data(), nullptr),
            efi::status::kSuccess);
  EXPECT_EQ(fw::Boot().InstallMultipleProtocolInterfaces(&second, &efi::kDevicePathProtocolGuid, path.data(), nullptr),
            efi::status::kAlreadyStarted);
  EXPECT_EQ(fw::Boot().UninstallMultipleProtocolInterfaces(handle, &kGadget, &gadget, &kWidget, &widget, nullptr),
            efi::status::kInvalidParameter);
  EXPECT_EQ(machine.Find(handle, kGadget), &gadget);
}

TEST(Protocols, OpenRecordsFollowAgentsAndAttributes) {
  Machine machine;
  int widget = 0, driverTag = 0, otherTag = 0;
  efi::Handle device = nullptr, driver = nullptr, other = nullptr;
  machine.Install(&device, kWidget, &widget);
  machine.Install(&driver, kGadget, &driverTag);
  machine.Install(&other, kGadget, &otherTag);
  namespace open = efi::open_protocol;

  void* interface = nullptr;
  ASSERT_EQ(fw::Boot().OpenProtocol(device, &kWidget, &interface, driver, device, open::kByDriver),
            efi::status::kSuccess);
  EXPECT_EQ(interface, &widget);
  EXPECT_EQ(fw::Boot().OpenProtocol(device, &kWidget, &interface, driver, device, open::kByDriver),
            efi::status::kAlreadyStarted);
  EXPECT_EQ(fw::Boot().OpenProtocol(device, &kWidget, &interface, other, device, open::kByDriver),
            efi::status::kAccessDenied);
  EXPECT_EQ(fw::Boot().OpenProtocol(device, &kWidget, &interface, other, device, open::kGetProtocol),
            efi::status::kSuccess);
  EXPECT_EQ(fw::Boot().OpenProtocol(device, &kWidget, nullptr, other, device, open::kTestProtocol),
            efi::status::kSuccess);
  EXPECT_EQ(fw::Boot().OpenProtocol(device, &kGadget, nullptr, other, device, open::kTestProtocol),
            efi::status::kUnsupported);
  EXPECT_EQ(machine.Uninstall(device, kWidget, &widget), efi::status::kAccessDenied);

  efi::OpenProtocolInformationEntry* entries = nullptr;
  uintptr_t count = 0;
  ASSERT_EQ(fw::Boot().OpenProtocolInformation(device, &kWidget, &entries, &count), efi::status::kSuccess);
  fw::PoolPtr<efi::OpenProtocolInformationEntry> owned(entries);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(entries[0].agentHandle, driver);
  EXPECT_EQ(entries[0].attributes, open::kByDriver);
  EXPECT_EQ(entries[1].attributes, open::kGetProtocol);

  EXPECT_EQ(fw::Boot().CloseProtocol(device, &kWidget, driver, device), efi::status::kSuccess);
  EXPECT_EQ(fw::Boot().CloseProtocol(device, &kWidget, driver, device), efi::status::kNotFound);
  EXPECT_EQ(machine.Uninstall(device, kWidget, &widget), efi::status::kSuccess);

  efi::Guid** protocols = nullptr;
  ASSERT_EQ(fw::Boot().ProtocolsPerHandle(driver, &protocols, &count), efi::status::kSuccess);
  fw::PoolPtr<efi::Guid*> ownedList(protocols);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(*protocols[0], kGadget);
}

TEST(Protocols, LocateDevicePathFindsTheLongestInstalledPrefix) {
  Machine machine;
  int widget = 0;
  const auto controller = Path({PciNode(0x1D, 0)});
  const auto port = Path({PciNode(0x1D, 0), UsbNode(2, 0)});
  efi::Handle controllerHandle = nullptr, portHandle = nullptr;
  fw::Boot().InstallMultipleProtocolInterfaces(&controllerHandle, &efi::kDevicePathProtocolGuid, controller.data(),
                                               &kWidget, &widget, nullptr);
  fw::Boot().InstallMultipleProtocolInterfaces(&portHandle, &efi::kDevicePathProtocolGuid, port.data(), &kWidget,
                                               &widget, nullptr);

  auto wanted = Path({PciNode(0x1D, 0), UsbNode(2, 0), FirmwareFileNode(kGadget)});
  auto* remaining = reinterpret_cast<efi::DevicePathProtocol*>(wanted.data());
  efi::Handle device = nullptr;
  ASSERT_EQ(fw::Boot().LocateDevicePath(&kWidget, &remaining, &device), efi::status::kSuccess);
  EXPECT_EQ(device, portHandle);
  EXPECT_EQ(remaining->subType, efi::device_path::kMediaFirmwareFile);

  auto elsewhere = Path({PciNode(0x1F, 2)});
  remaining = reinterpret_cast<efi::DevicePathProtocol*>(elsewhere.data());
  EXPECT_EQ(fw::Boot().LocateDevicePath(&kWidget, &remaining, &device), efi::status::kNotFound);
}

}  // namespace
}  // namespace vorn::testfw
