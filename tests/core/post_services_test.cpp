#include "core/post/post_services.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/hii/hii_protocols.h"
#include "core/hii/hii_strings.h"
#include "core/hii/language_list.h"
#include "core/post/post_flow.h"
#include "core/post/post_neighbours.h"
#include "core/post/post_screen.h"
#include "core/screen/post_messages.h"
#include "core/screen/screen_buffer.h"
#include "platform/uefi/protocols/platform_interfaces.h"
#include "resources/string_tokens.h"
#include "tests/firmware/console_devices.h"
#include "tests/firmware/device_paths.h"
#include "tests/firmware/frame_buffer.h"
#include "tests/firmware/hii/hii_services.h"
#include "tests/firmware/hii/packages.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/text_screen.h"

namespace vorn::engine {
namespace {

// A machine with the engine's POST services installed and its screen buffers made.
struct ServicesRig {
  ServicesRig() {
    EXPECT_TRUE(ScreenBufferAllocate());
    EXPECT_TRUE(PostServicesInstall());
    services = fw::LocateProtocol<efi::PostServicesProtocol>(efi::kPostServicesProtocolGuid).value();
  }
  ~ServicesRig() {
    EngineLanguageList().clear();
    PostFlowRelease();
    ResetHiiState();
  }
  testfw::Machine machine;
  efi::PostServicesProtocol* services = nullptr;
  testfw::DevicePathBytes consolePath = testfw::Path({testfw::PciNode(2, 0)});
};

TEST(PostServices, MessagesCursorAndAttributeSlots) {
  ServicesRig rig;
  EXPECT_EQ(rig.services->PostPrintMessageEx(u"x", 0), status::kUnsupported);
  EnginePostServices().messagesOn = false;  // setup runs
  EXPECT_EQ(rig.services->PostPrintMessage(u"x"), status::kUnsupported);
  EnginePostServices().messagesOn = true;

  EXPECT_EQ(rig.services->PostSetCursor(5, 3), status::kSuccess);
  uintptr_t column = 0;
  uintptr_t row = 0;
  EXPECT_EQ(rig.services->PostGetCursor(&column, &row), status::kSuccess);
  EXPECT_EQ(column, 5u);
  EXPECT_EQ(row, 3u);
  EXPECT_EQ(rig.services->PostSetCursor(100, 0), status::kUnsupported);
  EXPECT_EQ(rig.services->PostGetCursor(nullptr, &row), status::kInvalidParameter);

  EXPECT_EQ(rig.services->PostSetTextAttribute(0x1F), status::kSuccess);
  uint8_t attribute = 0;
  EXPECT_EQ(rig.services->PostGetTextAttribute(&attribute), status::kSuccess);
  EXPECT_EQ(attribute, 0x1F);
  EXPECT_EQ(rig.services->PostPrintMessage(u"blue"), status::kSuccess);
  EXPECT_EQ(EngineScreen().active->attribute[EngineScreen().CellAt(5, 3)], 0x1F);

  // A menu before the boot options are read is refused; the popups have no back end linked in.
  EXPECT_EQ(rig.services->PostShowMenu(nullptr, 1, 0, nullptr, 0, nullptr), status::kNotReady);
  EnginePostFlow().status = PostStatus::BootOptionsRead;
  EXPECT_EQ(rig.services->PostShowMenu(nullptr, 1, 0, nullptr, 0, nullptr), status::kUnsupported);
  EXPECT_EQ(rig.services->PostQueryState(0, 0, 0, 0), uintptr_t(PostStatus::BootOptionsRead));

  // Leaving the quiet-boot logo from then on keeps the status, so the menu is still offered.
  efi::Handle out = rig.machine.Consoles().OutHandle();
  rig.machine.Install(&out, efi::kDevicePathProtocolGuid, rig.consolePath.data());
  EnginePostScreen().quietBootLogo = 1;
  EXPECT_EQ(rig.services->PostLeaveQuietBoot(), status::kSuccess);
  EXPECT_EQ(EnginePostScreen().quietBootLogo, 0);
  EXPECT_EQ(rig.services->PostQueryState(0, 0, 0, 0), uintptr_t(PostStatus::BootOptionsRead));
  EXPECT_EQ(rig.services->PostShowMenu(nullptr, 1, 0, nullptr, 0, nullptr), status::kUnsupported);
}

TEST(PostServices, TheProgressBarRefusesZeroStepsAndReportsItsOwnOutcome) {
  ServicesRig rig;
  EXPECT_EQ(rig.services->PostProgressBarDraw(), status::kUnsupported) << "not set up";
  EXPECT_EQ(rig.services->PostProgressBarSetup(10, 10, 100, 8, 0), status::kInvalidParameter);
  EXPECT_EQ(rig.services->PostProgressBarSetup(10, 10, 100, 8, 3), status::kSuccess);
  EXPECT_EQ(EnginePostServices().progress.width, 99u) << "a whole number of steps";
  EXPECT_EQ(rig.services->PostProgressBarDraw(), status::kSuccess);

  // Steps taken before the logo is up are drawn once it is.
  efi::Handle out = rig.machine.Consoles().OutHandle();
  rig.machine.Install(&out, efi::kDevicePathProtocolGuid, rig.consolePath.data());
  ASSERT_EQ(GopLocate(), rig.machine.Screen().Protocol());
  EnginePostScreen().quietBootLogo = 1;
  rig.machine.Screen().ClearCounts();
  ProgressBarPostScreenReady();
  EXPECT_EQ(EnginePostServices().progress.filled, 66u);
  EXPECT_EQ(rig.machine.Screen().Pixel(12, 12).red, 0xC0);
  EXPECT_EQ(rig.machine.Screen().Pixel(80, 12).red, 0x00) << "beyond the filled width";
}

// Another driver's POST override: it takes every popup slot once it is installed, and hears the
// engine's values again on each call.
struct Override {
  efi::PostOverrideProtocol protocol{};
  static inline std::vector<uintptr_t> values;
  static inline int initialised = 0;
  static inline int barSetups = 0;
  Override() {
    values.clear();
    initialised = barSetups = 0;
    protocol.ProgressBarSetup = BarSetup;
    protocol.ReceiveEngineValue = Receive;
    protocol.Initialize = Initialise;
  }
  static efi::Status EFIAPI BarSetup(uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t) {
    ++barSetups;
    return status::kSuccess;
  }
  static efi::Status EFIAPI Receive(uintptr_t index, efi::Boolean, void*, void*) {
    values.push_back(index);
    return status::kSuccess;
  }
  static efi::Status EFIAPI Initialise(efi::Handle, efi::SystemTable*) {
    ++initialised;
    return status::kSuccess;
  }
};

TEST(PostServices, ForwardsToTheOverrideWithTheEngineValuesEveryTime) {
  ServicesRig rig;
  Override override;
  efi::Handle handle = nullptr;
  rig.machine.Install(&handle, efi::kPostOverrideProtocolGuid, &override.protocol);
  EXPECT_EQ(rig.services->PostProgressBarSetup(0, 0, 10, 2, 0), status::kSuccess) << "the override decides";
  EXPECT_EQ(rig.services->PostProgressBarSetup(0, 0, 10, 2, 5), status::kSuccess);
  EXPECT_EQ(Override::barSetups, 2);
  EXPECT_EQ(Override::initialised, 2);
  const std::vector<uintptr_t> once = {0, 3, 4, 5, 6, 7, 8, 9, 12, 13};
  std::vector<uintptr_t> twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(Override::values, twice);
  EXPECT_FALSE(EnginePostServices().progress.setUp) << "the engine's own bar is left alone";
}

TEST(PostServices, TheVersionLineTakesOnlyTheCharactersBothTextsHave) {
  ServicesRig rig;
  const auto list = testfw::PackageListBuilder(strings::kPackageListGuid)
                        .Strings({{"en-US", {{strings::kVersionLine, u"Version 2.17.1246. Copyright (C) 2018"}}},
                                  {"fr-FR", {{strings::kVersionLine, u"Version 2.17"}}}})
                        .Build();
  SetEngineHiiHandle(rig.machine.Hii().Add(list).value());
  EngineLanguageList() = {{.code = "en-US", .wideCode = u"en-US"}, {.code = "fr-FR", .wideCode = u"fr-FR"}};
  struct Version {
    static efi::Status EFIAPI Query(uintptr_t request, const char** answer) {
      if (request != 18) return status::kUnsupported;
      *answer = "3.05";  // shorter than the layout: no build digits, no year
      return status::kSuccess;
    }
    efi::Status EFIAPI (*query)(uintptr_t, const char**) = Query;
  } version;
  efi::Handle handle = nullptr;
  rig.machine.Install(&handle, efi::kFirmwareVersionProtocolGuid, &version);
  VersionLineRefresh();
  EXPECT_EQ(rig.machine.Hii().String(EngineHiiHandle(), strings::kVersionLine, "en-US").value(),
            u"Version 3.05.1246. Copyright (C) 2018");
  EXPECT_EQ(rig.machine.Hii().String(EngineHiiHandle(), strings::kVersionLine, "fr-FR").value(), u"Version 3.05");
}

}  // namespace
}  // namespace vorn::engine
