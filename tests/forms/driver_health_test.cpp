// Driver health: the driver and controller lines with their names and statuses, the message list,
// and the action on a controller that asks to be configured.
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "core/boot/device_path_text.h"
#include "core/post/post_services.h"
#include "forms/browser/form_display.h"
#include "forms/health/driver_health.h"
#include "forms/records/form_tables.h"
#include "platform/base/format.h"
#include "platform/services/firmware.h"
#include "tests/core/engine_rig.h"
#include "tests/firmware/device_paths.h"
#include "tests/firmware/hii/hii_services.h"
#include "tests/firmware/hii/packages.h"
#include "tests/firmware/variable_store.h"

namespace vorn::engine {
namespace {

// Serves both as a protocol that brings bare handles into being and as the id of the string
// package list.
constexpr efi::Guid kMarker = {0x0D0E0A0B, 0x1111, 0x4222, {0x83, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA}};

// A driver with Driver Health that reports what the test sets, per controller and child.
struct HealthDriver {
  // Must stay the first member: Of turns the protocol pointer that the firmware hands back into
  // the driver by a cast, which relies on both having the same address.
  efi::DriverHealthProtocol protocol{GetHealthStatus, Repair};
  // Keyed by controller and child, with a null child for the controller itself. A pair that is not
  // listed is one the driver does not manage.
  std::map<std::pair<efi::Handle, efi::Handle>, uint32_t> statuses;
  uint32_t overall = 0;
  bool overallFails = false;
  efi::HiiHandle form = nullptr;
  int repairs = 0;
  efi::Handle handle = nullptr;

  // Installing on a null handle makes the firmware create one. The firmware then keeps a pointer
  // into this object, so the object must not be copied or moved while it is installed.
  HealthDriver() {
    EXPECT_EQ(
        fw::Boot().InstallMultipleProtocolInterfaces(&handle, &efi::kDriverHealthProtocolGuid, &protocol, nullptr),
        status::kSuccess);
  }
  ~HealthDriver() {
    fw::Boot().UninstallMultipleProtocolInterfaces(handle, &efi::kDriverHealthProtocolGuid, &protocol, nullptr);
  }

  static HealthDriver& Of(efi::DriverHealthProtocol* self) { return *reinterpret_cast<HealthDriver*>(self); }
  static efi::Status EFIAPI GetHealthStatus(efi::DriverHealthProtocol* self, efi::Handle controller, efi::Handle child,
                                            efi::DriverHealthStatus* status, efi::DriverHealthHiiMessage** messages,
                                            void** form) {
    HealthDriver& driver = Of(self);
    *messages = nullptr;
    *form = driver.form;
    // A null controller asks about the driver as a whole. The status is filled in even when the
    // call is set to fail, so the caller has to go by the returned code.
    if (controller == nullptr) {
      *status = efi::DriverHealthStatus(driver.overall);
      return driver.overallFails ? status::kUnsupported : status::kSuccess;
    }
    const auto found = driver.statuses.find({controller, child});
    // This refusal tells the code under test which handles belong to the driver and which do not.
    if (found == driver.statuses.end()) return status::kUnsupported;
    *status = efi::DriverHealthStatus(found->second);
    return status::kSuccess;
  }
  static efi::Status EFIAPI Repair(efi::DriverHealthProtocol* self, efi::Handle, efi::Handle,
                                   efi::DriverHealthRepairNotify) {
    // Only counts the call. The statuses stay as they were, so a controller reports the same
    // trouble after its repair.
    ++Of(self).repairs;
    return status::kSuccess;
  }
};

efi::Status EFIAPI DriverName(efi::ComponentName2Protocol*, const char* language, efi::Char16** out) {
  static efi::Char16 name[] = u"Network";
  // The driver lists "en-US;fr-FR" as its languages, and the caller must pass a single one of them
  // and not the whole list.
  EXPECT_STREQ(language, "en-US");
  *out = name;
  return status::kSuccess;
}

// A handle exists only while a protocol is installed on it, so the marker is there just to obtain
// a distinct handle.
efi::Handle NewController() {
  static int marker;
  efi::Handle handle = nullptr;
  EXPECT_EQ(fw::Boot().InstallMultipleProtocolInterfaces(&handle, &kMarker, &marker, nullptr), status::kSuccess);
  return handle;
}

TEST(DriverHealth, DriverLinesNameTheDriverAndItsStatus) {
  rig::EngineRig engine;
  // Declared after the rig and therefore destroyed before it, so the driver's protocol is removed
  // while the rig still exists.
  HealthDriver driver;
  const std::u16string fallback = WideFormat(u"Driver At Handle %x", uintptr_t(driver.handle));
  EXPECT_EQ(DriverHealthDriverText(0), fallback) << "no name and no path: the handle, without a status";
  testfw::DevicePathBytes path = testfw::Path({testfw::PciNode(0x1F, 2)});
  ASSERT_EQ(
      fw::Boot().InstallMultipleProtocolInterfaces(&driver.handle, &efi::kDevicePathProtocolGuid, path.data(), nullptr),
      status::kSuccess);
  // The expected text comes from the same conversion, so what is checked is the choice of the path
  // as a name and the status added to it, not the spelling of a path.
  const auto pathText = DevicePathToDisplayText(reinterpret_cast<efi::DevicePathProtocol*>(path.data()));
  ASSERT_TRUE(pathText.has_value());
  EXPECT_EQ(DriverHealthDriverText(0), *pathText + u"     Healthy") << "no name: the driver's path as display text";
  fw::Boot().UninstallMultipleProtocolInterfaces(driver.handle, &efi::kDevicePathProtocolGuid, path.data(), nullptr);

  static efi::ComponentName2Protocol names{DriverName, nullptr, const_cast<char*>("en-US;fr-FR")};
  ASSERT_EQ(
      fw::Boot().InstallMultipleProtocolInterfaces(&driver.handle, &efi::kComponentName2ProtocolGuid, &names, nullptr),
      status::kSuccess);
  // Five spaces separate the name from the status. Status 6 has no text, so the line ends with the
  // name and has no trailing spaces.
  const std::pair<uint32_t, std::u16string> cases[] = {
      {1, u"Network     Repair Required"},
      {5, u"Network     Reboot Required"},
      {6, u"Network"},  // beyond the statuses a driver may report
  };
  for (const auto& [status, text] : cases) {
    driver.overall = status;
    EXPECT_EQ(DriverHealthDriverText(0), text) << status;
  }
  driver.overallFails = true;
  EXPECT_EQ(DriverHealthDriverText(0), u"Network");
  // Only one driver is installed, so index 1 is past the end and gives no line.
  EXPECT_EQ(DriverHealthDriverText(1), std::nullopt);
  fw::Boot().UninstallMultipleProtocolInterfaces(driver.handle, &efi::kComponentName2ProtocolGuid, &names, nullptr);
}

TEST(DriverHealth, ControllerListCountsControllersAndChildren) {
  rig::EngineRig engine;
  HealthDriver driver;
  const efi::Handle disk = NewController();
  const efi::Handle partition = NewController();
  // One controller with one child gives two entries. The second handle appears only as a child,
  // having no status of its own.
  driver.statuses[{disk, nullptr}] = 0;
  driver.statuses[{disk, partition}] = 2;
  ASSERT_TRUE(DriverHealthControllersBuild(0).ok());
  ASSERT_EQ(EngineDriverHealth().controllers.size(), 2u);
  const auto stored = engine.machine.Variables().Read(kDriverHealthCountName, kDriverHealthCountGuid);
  // The count is stored as an eight-byte number, lowest byte first.
  EXPECT_EQ(stored, (rig::Bytes8{2, 0, 0, 0, 0, 0, 0, 0}));

  // Changed after the list was built with 2. The line must read "Reconnect Required", so the
  // driver is asked again when the text is made.
  driver.statuses[{disk, partition}] = 4;
  DriverHealthNode& child = EngineDriverHealth().controllers[1];
  EXPECT_EQ(DriverHealthControllerText(child),
            WideFormat(u"Controller %x Child %x", uintptr_t(disk), uintptr_t(partition)) + u"     Reconnect Required");
  EXPECT_EQ(child.status, 4u) << "the fresh status is kept";
  // With the pair gone the driver refuses the question, and a line that can no longer be confirmed
  // gives no text.
  driver.statuses.erase({disk, partition});
  EXPECT_EQ(DriverHealthControllerText(child), std::nullopt);
  DriverHealthRelease();
}

TEST(DriverHealth, MessagesStopAtTheEndOrTheLimit) {
  rig::EngineRig engine;
  // The package below has strings in this language only.
  engine.machine.Variables().Seed(u"PlatformLang", efi::kGlobalVariableGuid,
                                  efi::variable_attribute::kBootServiceAccess | efi::variable_attribute::kRuntimeAccess,
                                  rig::Text("en-US"));
  testfw::StringTable strings;
  for (efi::StringId id = 1; id <= 20; ++id) strings[id] = WideFormat(u"m%d", int(id));
  const efi::HiiHandle list =
      engine.machine.Hii().Add(testfw::PackageListBuilder(kMarker).Strings("en-US", strings).Build()).value();
  std::vector<efi::DriverHealthHiiMessage> messages;
  for (efi::StringId id = 1; id <= 20; ++id) messages.push_back({list, id, 0});
  messages.push_back({nullptr, 0, 0});

  // Twenty messages come before the end marker, yet only the first fifteen are joined, each
  // followed by a line break.
  std::u16string fifteen;
  for (int i = 1; i <= 15; ++i) fifteen += WideFormat(u"m%d\n", i);
  EXPECT_EQ(DriverHealthMessagesJoin(messages.data()), fifteen);

  // The second message now names a string that does not exist and is skipped without ending the
  // list. The null entry in fourth place does end it, which leaves m1 and m3.
  messages[1].stringId = 0xFFFF;
  messages[3] = {nullptr, 0, 0};
  EXPECT_EQ(DriverHealthMessagesJoin(messages.data()), u"m1\nm3\n");
}

TEST(DriverHealth, AControllerThatNeedsConfigurationOpensTheDriversForm) {
  rig::EngineRig engine;
  rig::FormTables tables;
  // Only its value matters: it ties the form that the driver returns to the second page.
  const efi::HiiHandle driverForms = reinterpret_cast<efi::HiiHandle>(uintptr_t{0x7000});
  tables.Page({}, rig::kFormHandle);
  tables.Page({}, driverForms);
  tables.Install();
  // Starts hidden, so that the later check can show that the action reveals it.
  Forms().Page(2)->flags |= page_flag::kHidden;

  HealthDriver driver;
  driver.form = driverForms;
  const efi::Handle controller = NewController();
  driver.statuses[{controller, nullptr}] = 2;
  ASSERT_TRUE(DriverHealthControllersBuild(0).ok());
  static int shown;
  // The counter is static so that the lambda can reach it without a capture, and so it has to be
  // reset by hand.
  shown = 0;
  EngineDisplayLinks().messageBox = [](std::u16string_view, std::u16string_view) { ++shown; };

  ControlRecord line{};
  line.pageIndex = 1;
  line.refPageIndex = kNotARefPage;
  DriverHealthControllerProcess(line, 0);
  EXPECT_EQ(line.refPageIndex, kNotARefPage) << "without the POST services nothing is acted on";
  EXPECT_EQ(shown, 0);

  // The same call on the same line now takes effect. It links the line to page 2, reveals that
  // page, makes page 1 its parent and shows one message.
  ASSERT_TRUE(PostServicesInstall());
  DriverHealthControllerProcess(line, 0);
  EXPECT_EQ(line.refPageIndex, 2u);
  EXPECT_EQ(Forms().Page(2)->flags & page_flag::kHidden, 0u);
  EXPECT_EQ(Forms().Page(2)->parentIndex, 1u);
  EXPECT_EQ(shown, 1);

  // A repair that leaves the controller needing configuration goes on to configure it.
  line.refPageIndex = kNotARefPage;
  // Only the stored status becomes 1, repair required, while the driver still reports 2. After the
  // repair the fresh status therefore asks for configuration, and the line must lead to page 2
  // again.
  EngineDriverHealth().controllers[0].status = 1;
  DriverHealthControllerProcess(line, 0);
  // The count is 1 and not 2, so the earlier call, made with status 2, repaired nothing.
  EXPECT_EQ(driver.repairs, 1);
  EXPECT_EQ(line.refPageIndex, 2u);

  // The links are global and hold this test's lambda, so they go back to their defaults.
  EngineDisplayLinks() = FormDisplayLinks{};
  DriverHealthRelease();
  PostServicesUninstall();
}

}  // namespace
}  // namespace vorn::engine
