#include <gtest/gtest.h>

#include <vector>

#include "board/board_settings.h"
#include "board/tablet_pointer.h"
#include "board/tablet_report.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/pointer_device.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/usb_tablet.h"

namespace vorn::board {
namespace {

namespace button = efi::pointer_button;
using testfw::UsbTablet;

TEST(TabletReport, ReadsTheEmulatorsLayoutAndHoldsFieldsToTheirRanges) {
  struct Case {
    std::vector<uint8_t> raw;
    bool ok;
    uint8_t buttons;
    uint16_t x, y;
    int8_t wheel;
  } cases[] = {
      {{0x01, 0x83, 0x0C, 0x60, 0x21, 0x00}, true, tablet_button::kLeft, 0x0C83, 0x2160, 0},
      {{0x00, 0x40, 0x01, 0xAB, 0x01, 0xFF}, true, 0, 0x0140, 0x01AB, -1},
      {{0xF4, 0xFF, 0xFF, 0x00, 0x80, 0x01, 0x00}, true, tablet_button::kMiddle, kTabletAxisMax, kTabletAxisMax, 1},
      {{0x01, 0x83, 0x0C, 0x60, 0x21}, false, 0, 0, 0, 0},
      {{}, false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    auto report = ParseTabletReport(c.raw);
    ASSERT_EQ(report.ok(), c.ok) << c.raw.size() << " bytes";
    if (!c.ok) continue;
    EXPECT_EQ(report->buttons, c.buttons);
    EXPECT_EQ(report->x, c.x);
    EXPECT_EQ(report->y, c.y);
    EXPECT_EQ(report->wheel, c.wheel);
  }
}

class TabletPointerTest : public ::testing::Test {
 protected:
  static constexpr uint64_t kSettle100ns = fw::Milliseconds(200);

  void SetUp() override { ASSERT_TRUE(device.Install(machine.Image())); }

  // The reader's pass: the reports delivered by now are taken in.
  efi::PointerDeviceProtocol& Refreshed() {
    machine.Advance(kSettle100ns);
    efi::PointerDeviceProtocol& p = *Located();
    EXPECT_EQ(p.Refresh(&p), efi::status::kSuccess);
    return p;
  }
  efi::PointerDeviceProtocol* Located() {
    auto found = fw::LocateProtocol<efi::PointerDeviceProtocol>(efi::kPointerDeviceProtocolGuid);
    EXPECT_TRUE(found.ok());
    return found.value_or(nullptr);
  }
  std::pair<uint32_t, uint32_t> Position(efi::PointerDeviceProtocol& p) {
    uint32_t x = 0, y = 0;
    EXPECT_EQ(p.GetPosition(&p, &x, &y, nullptr), efi::status::kSuccess);
    return {x, y};
  }
  uint32_t Button(efi::PointerDeviceProtocol& p) {
    uint32_t code = 0xFF;
    EXPECT_EQ(p.GetButtonState(&p, &code), efi::status::kSuccess);
    return code;
  }

  testfw::Machine machine{testfw::Machine::Options{.withTablet = true}};
  TabletPointerDevice device;
};

// The emulator's tablet says nothing until the pointer first moves: until then the pointer stands in
// the middle of the screen, not in its top-left corner, whatever range the reader sets.
TEST_F(TabletPointerTest, BeforeItsFirstReportThePointerStandsInTheMiddle) {
  auto& p = *Located();
  EXPECT_EQ(Position(p), std::make_pair(511u, 383u));
  ASSERT_EQ(p.SetScreenRange(&p, 0, 0, 800, 600), efi::status::kSuccess);
  EXPECT_EQ(Position(Refreshed()), std::make_pair(399u, 299u));
}

TEST_F(TabletPointerTest, ReportsScreenPixelsAndAClickReleasedBeforeTheReadIsReadOnce) {
  machine.Tablet().Click(100, 200);
  auto& p = Refreshed();
  EXPECT_EQ(Position(p), std::make_pair(100u, 200u));
  EXPECT_EQ(Button(p), button::kLeft);
  EXPECT_EQ(Button(p), button::kNone);

  machine.Tablet().MoveTo(1023, 767);
  machine.Tablet().Press(UsbTablet::kRight);
  auto& q = Refreshed();
  EXPECT_EQ(Position(q), std::make_pair(1023u, 767u));
  EXPECT_EQ(Button(q), button::kRight);
  EXPECT_EQ(Button(q), button::kRight);  // still held
}

TEST_F(TabletPointerTest, EachTurnOfTheWheelIsReadOnceWithTheHeldButtonsBetween) {
  machine.Tablet().Turn(-2);
  auto& p = Refreshed();
  std::vector<uint32_t> codes;
  for (int i = 0; i < 5; ++i) codes.push_back(Button(p));
  EXPECT_EQ(codes, (std::vector<uint32_t>{button::kWheelDown, button::kNone, button::kWheelDown, button::kNone,
                                          button::kNone}));

  machine.Tablet().Press(UsbTablet::kMiddle);
  machine.Tablet().Turn(1);
  Refreshed();
  EXPECT_EQ(Button(p), button::kWheelUp);
  EXPECT_EQ(Button(p), button::kMiddle);
  uint32_t x, y, z;
  ASSERT_EQ(p.GetPosition(&p, &x, &y, &z), efi::status::kSuccess);
  EXPECT_EQ(int32_t(z), -1);
}

TEST_F(TabletPointerTest, ThePositionFollowsTheRangeAndAButtonReadAfterItBelongsToTheSameMoment) {
  auto& p = *Located();
  ASSERT_EQ(p.SetScreenRange(&p, 0, 0, 2048, 1536), efi::status::kSuccess);
  EXPECT_EQ(p.SetScreenRange(&p, 10, 0, 10, 600), efi::status::kInvalidParameter);
  machine.Tablet().MoveTo(1023, 767);  // the far corner of the tablet's own 1024 x 768 mapping
  machine.Advance(kSettle100ns);
  EXPECT_EQ(Position(p), std::make_pair(2047u, 1535u));

  // Reports that came after the last position read wait for the next one.
  machine.Tablet().Click(0, 0);
  machine.Advance(kSettle100ns);
  EXPECT_EQ(Button(p), button::kNone);
  EXPECT_EQ(Position(p), std::make_pair(0u, 0u));
  EXPECT_EQ(Button(p), button::kLeft);

  ASSERT_EQ(p.SetReporting(&p, 0), efi::status::kSuccess);
  machine.Tablet().Click(5, 5);
  Refreshed();
  EXPECT_EQ(Position(p), std::make_pair(0u, 0u));
  EXPECT_EQ(Button(p), button::kNone);
}

TEST_F(TabletPointerTest, ShortReportsAreDroppedAndStopPausesTheTablet) {
  auto& p = *Located();
  machine.Tablet().QueueRaw({0x01, 0x10});
  Refreshed();
  EXPECT_EQ(Button(p), button::kNone);

  ASSERT_EQ(p.Stop(&p), efi::status::kSuccess);
  EXPECT_FALSE(machine.Tablet().TransferRunning());
  machine.Tablet().Click(5, 5);
  Refreshed();
  EXPECT_EQ(machine.Tablet().QueuedReports(), 3u);
  ASSERT_EQ(p.Restart(&p), efi::status::kSuccess);
  Refreshed();
  EXPECT_EQ(Position(p), std::make_pair(5u, 5u));
  EXPECT_EQ(p.reserved[0](&p), efi::status::kUnsupported);
}

TEST_F(TabletPointerTest, UninstallGivesTheTabletBack) {
  device.Uninstall();
  EXPECT_FALSE(fw::LocateProtocolRaw(efi::kPointerDeviceProtocolGuid).ok());
  EXPECT_FALSE(machine.Tablet().TransferRunning());
  // Given back, it can be claimed again.
  EXPECT_TRUE(device.Install(machine.Image()));
}

TEST(TabletPointer, WithoutAFreeTabletThereIsNoPointerDevice) {
  {
    testfw::Machine machine;
    TabletPointerDevice device;
    EXPECT_EQ(device.Install(machine.Image()).status(), efi::status::kNotFound);
  }
  testfw::Machine machine{testfw::Machine::Options{.withTablet = true}};
  // Another driver, on a handle of its own, holds the tablet.
  constexpr efi::Guid kOtherDriver = {0x1C0FFEE0, 0x0001, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 1}};
  int driverInterface = 0;
  efi::Handle other = nullptr;
  ASSERT_EQ(machine.Install(&other, kOtherDriver, &driverInterface), efi::status::kSuccess);
  void* usb = nullptr;
  efi::Handle tablet = machine.Tablet().Handle();
  ASSERT_EQ(
      fw::Boot().OpenProtocol(tablet, &efi::kUsbIoProtocolGuid, &usb, other, tablet, efi::open_protocol::kByDriver),
      efi::status::kSuccess);
  TabletPointerDevice device;
  EXPECT_EQ(device.Install(machine.Image()).status(), efi::status::kNotFound);
  fw::Boot().CloseProtocol(tablet, &efi::kUsbIoProtocolGuid, other, tablet);
  machine.Uninstall(other, kOtherDriver, &driverInterface);
}

}  // namespace
}  // namespace vorn::board
