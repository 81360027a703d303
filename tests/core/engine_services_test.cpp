/*
 * Runs the engine's small services against a simulated firmware machine: trace messages, timer and
 * signal events, password copies, controller names and configuration paths. A test builds its own
 * testfw::Machine before anything else, because the engine calls reach the firmware through the
 * services that machine provides. The trace tests find the status code router through
 * RouterHandle, then swap it for CaptureReport or take it away. The naming test sets up
 * open-protocol records by hand, since the lookup finds its drivers through them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/hii/config_access.h"
#include "core/trace/trace.h"
#include "core/util/events.h"
#include "core/util/text.h"
#include "tests/firmware/device_paths.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/system_services.h"

namespace vorn::engine {
namespace {

// A router that reads the text behind the record's pointer while the record is alive.
std::string capturedText;
// Building the string from a char pointer stops at the first NUL, so capturedText.size() is the
// length of the message and not the size of the record that carries it.
efi::Status EFIAPI CaptureReport(uint32_t, uint32_t, uint32_t, const efi::Guid*, const efi::StatusCodeData* data) {
  capturedText = reinterpret_cast<const efi::StatusCodeStringData*>(data)->string.ascii;
  return status::kSuccess;
}

// The buffer has room for one handle, so this relies on a single router being installed. The
// status is not looked at: when the search finds none, the caller gets the null the handle started
// with.
efi::Handle RouterHandle() {
  efi::Handle handle = nullptr;
  uintptr_t size = sizeof handle;
  fw::Boot().LocateHandle(efi::LocateSearchType::ByProtocol, &efi::kStatusCodeRuntimeProtocolGuid, nullptr, &size,
                          &handle);
  return handle;
}

void EFIAPI CountSignal(efi::Event, void* context) { ++*static_cast<int*>(context); }

TEST(Trace, ReportsTheMessageAsADebugStatusCode) {
  testfw::Machine machine;
  // All bits of the level are set, so the message passes whatever level mask applies. In this
  // format %a takes a narrow string and %r a status code.
  EXPECT_EQ(TraceDebugMessage(~uintptr_t{0}, "step %a: %r (%d)\n", "connect", status::kTimeout, 3), status::kSuccess);
  ASSERT_EQ(machine.StatusCodes().size(), 1u);
  const auto& record = machine.StatusCodes()[0];
  EXPECT_EQ(record.type, efi::status_code::kDebugCode);
  EXPECT_EQ(record.value, efi::status_code::kSoftwareUnspecified);
  // The router copies everything the header declares: the record must hold all of it.
  ASSERT_EQ(record.data.size(), sizeof(efi::StatusCodeData) + kTraceDataSize);
  efi::StatusCodeData header;
  // The record is a plain byte vector, which promises no alignment for the header, hence the copy
  // instead of a cast. The size assertion above has to come first, or a short record would be read
  // past its end.
  std::memcpy(&header, record.data.data(), sizeof header);
  EXPECT_EQ(header.headerSize, sizeof(efi::StatusCodeData));
  EXPECT_EQ(header.type, efi::kStatusCodeDataTypeStringGuid);
  efi::StatusCodeStringData data;
  std::memcpy(&data, record.data.data(), sizeof data);
  EXPECT_EQ(data.stringType, efi::StringType::Ascii);
}

TEST(Trace, AnOverlongMessageEndsWithTheOverflowNotice) {
  testfw::Machine machine;
  const auto located = fw::LocateProtocol<efi::StatusCodeRuntimeProtocol>(efi::kStatusCodeRuntimeProtocolGuid);
  ASSERT_TRUE(located.ok());
  efi::StatusCodeRuntimeProtocol* builtIn = located.value();
  efi::StatusCodeRuntimeProtocol capture{CaptureReport};
  // The swap needs the old interface pointer as well as the handle, which is why the router is
  // located first. From here on a trace message ends up in CaptureReport.
  ASSERT_EQ(
      fw::Boot().ReinstallProtocolInterface(RouterHandle(), &efi::kStatusCodeRuntimeProtocolGuid, builtIn, &capture),
      status::kSuccess);

  // 3000 characters are more than the trace buffer holds; the size check below depends on that.
  const std::string longText(3000, 'x');
  TraceDebugMessage(0, "%a", longText.c_str());
  EXPECT_EQ(capturedText.size(), kTraceBufferSize - 1);
  // The notice is 29 characters with its newline, so it starts 29 before the end of the text:
  // kTraceOverflowAt is kTraceBufferSize - 30, the last byte being the NUL. The x checked in front
  // of it shows that message text runs right up to the notice.
  EXPECT_EQ(capturedText.find("... DEBUG"), kTraceOverflowAt);
  EXPECT_TRUE(capturedText.ends_with("x... DEBUG BUFFER OVERFLOW!!!\n"));

  // A short message after the overlong one must carry neither the notice nor leftover x
  // characters.
  TraceDebugMessage(0, "short %d", 1);
  EXPECT_EQ(capturedText, "short 1");
}

TEST(Trace, FailsWithoutTheRouter) {
  testfw::Machine machine;
  const auto located = fw::LocateProtocol<efi::StatusCodeRuntimeProtocol>(efi::kStatusCodeRuntimeProtocolGuid);
  ASSERT_TRUE(located.ok());
  efi::StatusCodeRuntimeProtocol* router = located.value();
  ASSERT_EQ(machine.Uninstall(RouterHandle(), efi::kStatusCodeRuntimeProtocolGuid, router), status::kSuccess);
  EXPECT_EQ(TraceDebugMessage(0, "lost"), status::kNotFound);
  // The router is still missing, yet the status changes from not found to out of resources. The
  // record is therefore allocated before the router is looked up.
  machine.FailAllocation(1);
  EXPECT_EQ(TraceDebugMessage(0, "lost"), status::kOutOfResources);
}

TEST(Events, TimerSetsItsFlagAndSignalledGuidsReachTheirListeners) {
  testfw::Machine machine;
  bool expired = false;
  {
    // FlagSetNotify receives the address of expired as its context, so the flag must outlive the
    // timer. The two advances, 29 ms and then 1 ms, pin the expiry to exactly 30 ms.
    auto timer =
        TimerEventCreate(FlagSetNotify, &expired, efi::TimerDelay::Relative, fw::Milliseconds(30), efi::tpl::kCallback);
    ASSERT_TRUE(timer);
    machine.Advance(fw::Milliseconds(29));
    EXPECT_FALSE(expired);
    machine.Advance(fw::Milliseconds(1));
    EXPECT_TRUE(expired);
    // Closing also empties the owner, so nothing is left for it to close a second time at the end
    // of the block.
    EventCloseAndClear(*timer);
    EXPECT_FALSE(*timer);
  }

  constexpr efi::Guid kSignal = {0x0F1E2D3C, 0x4B5A, 0x6978, {0x87, 0x96, 0xA5, 0xB4, 0xC3, 0xD2, 0xE1, 0xF0}};
  int heard = 0;
  auto listener = fw::CreateEvent(efi::event_type::kNotifySignal, efi::tpl::kCallback, CountSignal, &heard);
  ASSERT_TRUE(listener);
  void* registration = nullptr;
  // A registration hears of installations made after it, so it has to stand before the first
  // signal. SignalProtocolGuid reaches listeners by installing the GUID for a moment, which gives
  // one notification per call, two in all.
  ASSERT_EQ(fw::Boot().RegisterProtocolNotify(&kSignal, listener->get(), &registration), status::kSuccess);
  SignalProtocolGuid(kSignal);
  SignalProtocolGuid(kSignal);
  EXPECT_EQ(heard, 2);
  // Nothing stays installed under the GUID.
  void* interface = nullptr;
  EXPECT_EQ(fw::Boot().LocateProtocol(&kSignal, nullptr, &interface), status::kNotFound);
}

TEST(Text, PasswordCopiesAreFreedAndForgotten) {
  testfw::Machine machine;
  // release() gives up the owner's claim on the buffer. From then on WideStrWipeAndFree is what
  // frees it, and it takes the pointer by reference so that it can set it to null.
  efi::Char16* password = WideStrDuplicate(u"secret").value().release();
  EXPECT_EQ(std::u16string(password), u"secret");
  WideStrWipeAndFree(password);
  EXPECT_EQ(password, nullptr);
  WideStrWipeAndFree(password);  // null: nothing happens
  EXPECT_EQ(machine.LivePoolBlocks(), 0u) << "the copy was freed";
}

// Two drivers on one controller: a file system on its Disk I/O, and the bus driver by driver.
struct NamedDriver {
  static efi::Status EFIAPI Name(efi::ComponentName2Protocol* self, efi::Handle, efi::Handle child,
                                 const char* language, efi::Char16** name) {
    // This cast holds because protocol is the first member of NamedDriver, so both have the same
    // address. A member placed before it would make the name lookups read the wrong memory.
    auto* driver = reinterpret_cast<NamedDriver*>(self);
    // The match is exact, so a driver answers only when asked in its own language code, "en-US" or
    // "eng" below.
    if (std::string(language) != driver->language) return status::kUnsupported;
    *name = const_cast<efi::Char16*>(child != nullptr ? driver->childName : driver->name);
    return status::kSuccess;
  }
  // Just the controller-name entry is filled; the driver name and the list of languages stay null,
  // so a lookup that used them would fail here.
  efi::ComponentName2Protocol protocol{nullptr, Name, nullptr};
  const char* language;
  const char16_t* name;
  const char16_t* childName;
};

TEST(ControllerName, AsksTheDriversThatOpenedTheController) {
  testfw::Machine machine;
  constexpr efi::Guid kBusIo = {0x7A6B5C4D, 0x3E2F, 0x4101, {0x92, 0x83, 0x74, 0x65, 0x56, 0x47, 0x38, 0x29}};
  // Nothing reads these integers. Their addresses merely serve as distinct interface pointers.
  int diskIo = 0, busIo = 0;
  efi::Handle controller = nullptr;
  // A null handle asks for a new one. The second call passes the handle just made, so both
  // protocols sit on one controller.
  ASSERT_EQ(machine.Install(&controller, efi::kDiskIoProtocolGuid, &diskIo), status::kSuccess);
  ASSERT_EQ(machine.Install(&controller, kBusIo, &busIo), status::kSuccess);

  NamedDriver fileSystem{.language = "en-US", .name = u"File system", .childName = u"File system child"};
  NamedDriver bus{.language = "eng", .name = u"SATA controller", .childName = u"Port 0 disk"};
  efi::Handle fileSystemImage = nullptr, busImage = nullptr, child = nullptr;
  ASSERT_EQ(machine.Install(&fileSystemImage, efi::kComponentName2ProtocolGuid, &fileSystem.protocol),
            status::kSuccess);
  // The bus driver offers the older protocol, whose languages are three-letter codes, hence "eng"
  // where the file system has "en-US".
  ASSERT_EQ(machine.Install(&busImage, efi::kComponentNameProtocolGuid, &bus.protocol), status::kSuccess);
  int childMarker = 0;
  ASSERT_EQ(machine.Install(&child, kBusIo, &childMarker), status::kSuccess);

  void* interface = nullptr;
  // This open leaves a record naming fileSystemImage as the agent, which is the link from the
  // controller to a driver.
  ASSERT_EQ(fw::Boot().OpenProtocol(controller, &efi::kDiskIoProtocolGuid, &interface, fileSystemImage, controller,
                                    efi::open_protocol::kByDriver),
            status::kSuccess);
  ASSERT_EQ(
      fw::Boot().OpenProtocol(controller, &kBusIo, &interface, busImage, controller, efi::open_protocol::kByDriver),
      status::kSuccess);
  // The extra open by child controller records that the bus driver made child; without it nothing
  // ties the child to this controller.
  ASSERT_EQ(
      fw::Boot().OpenProtocol(controller, &kBusIo, &interface, busImage, child, efi::open_protocol::kByChildController),
      status::kSuccess);

  // The file system on Disk I/O is passed over; the bus driver answers through the first generation.
  auto name = ControllerNameGet(controller, nullptr);
  ASSERT_TRUE(name);
  EXPECT_EQ(name->name, u"SATA controller");
  EXPECT_FALSE(name->childFound);

  auto childName = ControllerNameGet(controller, child);
  ASSERT_TRUE(childName);
  EXPECT_EQ(childName->name, u"Port 0 disk");
  EXPECT_TRUE(childName->childFound);

  EXPECT_FALSE(ControllerNameGet(reinterpret_cast<efi::Handle>(0x1234), nullptr));
}

TEST(ConfigPath, NamesTheHandleOfAWholeDevicePath) {
  testfw::Machine machine;
  const auto path = testfw::Path({testfw::PciNode(3, 1)});
  efi::Handle device = nullptr;
  ASSERT_EQ(machine.Install(&device, efi::kDevicePathProtocolGuid, const_cast<uint8_t*>(path.data())),
            status::kSuccess);
  std::u16string hex;
  // Two digits stand for one byte, so cutting eight digits below drops the last four bytes, the
  // size of the end node.
  for (uint8_t b : path) hex += WideFormat(u"%02x", b);

  EXPECT_EQ(ConfigPathToHandle(u"GUID=00&NAME=00&PATH=" + hex + u"&OFFSET=0").value(), device);
  EXPECT_EQ(ConfigPathToHandle(u"GUID=00&NAME=00").status(), status::kNotFound);
  // Cut short, or with a first node of an unknown type, the path is refused before the firmware walks it.
  EXPECT_EQ(ConfigPathToHandle(u"&PATH=" + hex.substr(0, hex.size() - 8)).status(), status::kNotFound);
  // Only the first two digits are replaced, so the node type becomes 0x09 while the lengths and
  // the end node stay intact.
  EXPECT_EQ(ConfigPathToHandle(u"&PATH=09" + hex.substr(2)).status(), status::kNotFound);
}

}  // namespace
}  // namespace vorn::engine
