/*
 * Assembles one simulated computer from its subsystems and routes the public calls to them through
 * a private State. Construction fills the service tables, adds the chosen devices, describes the
 * driver as a loaded image and binds the firmware layer to it. Destruction first releases what the
 * machine itself holds, then reports what is left, and only then unbinds and frees the state. One
 * Machine can run at a time, because code in a firmware callback finds it through a single
 * file-wide pointer.
 */
#include "tests/firmware/machine.h"

#include "platform/hw/board_registers.h"
#include "platform/hw/timestamp.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/loaded_image.h"
#include "platform/uefi/protocols/misc.h"
#include "tests/firmware/console_devices.h"
#include "tests/firmware/device_paths.h"
#include "tests/firmware/event_queue.h"
#include "tests/firmware/fault.h"
#include "tests/firmware/frame_buffer.h"
#include "tests/firmware/hii/hii_services.h"
#include "tests/firmware/images.h"
#include "tests/firmware/pool_allocator.h"
#include "tests/firmware/protocol_database.h"
#include "tests/firmware/service_tables.h"
#include "tests/firmware/usb_tablet.h"
#include "tests/firmware/variable_store.h"
#include "tests/firmware/volume_set.h"

namespace vorn::testfw {
namespace {

// Set before the service tables are filled and cleared at the very end of the destructor, so a
// service called during set-up or the leak reports still finds the machine.
Machine* current = nullptr;

constexpr uint64_t kSystemTableSignature = 0x5453595320494249;  // "IBI SYST"
constexpr uint32_t kFirmwareRevision = 0x00010000;
const char16_t kFirmwareVendor[] = u"Vorn in-memory firmware";
constexpr uint32_t kLoadedImageRevision = 0x1000;
// What stands in for the driver's code in its file: the start of a PE image.
const std::vector<uint8_t> kImageStub = {'M', 'Z', 0, 0};

// The processor's time-stamp counter, as the virtual clock moves: a 3 GHz part.
constexpr uint64_t kCounterTicksPer100ns = 300;

class VirtualTimestampCounter final : public hw::TimestampCounter {
 public:
  explicit VirtualTimestampCounter(const EventQueue& events) : events_(events) {}
  // Reading does not move the clock, so two reads with no Stall, wait or Advance between them are
  // equal. Advancing by 10,000 units (1 ms) adds 3,000,000 ticks.
  uint64_t Read() override { return events_.Now() * kCounterTicksPer100ns; }

 private:
  const EventQueue& events_;
};

}  // namespace

// Members are destroyed in reverse: the HII services first, the pool last.
struct Machine::State {
  explicit State(const Options& chosen) : options(chosen) {}

  Options options;
  // Declaration order is also construction order. Protocols takes events and pool, volumes takes
  // protocols, pool and services, and images takes system, so each has to stand below what it is
  // given.
  PoolAllocator pool;
  EventQueue events;
  ProtocolDatabase protocols{events, pool};
  VariableStore variables;
  SystemServices services{events};
  VolumeSet volumes{protocols, pool, services};
  std::unique_ptr<FrameBuffer> screen;
  std::unique_ptr<ConsoleDevices> consoles;
  std::unique_ptr<UsbTablet> tablet;

  efi::SystemTable system{};
  efi::BootServices boot{};
  efi::RuntimeServices runtime{};
  ImageSet images{protocols, pool, system};

  efi::Handle image = nullptr;
  efi::LoadedImageProtocol loadedImage{};
  // The loaded image's filePath points into this buffer, and the bytes of imageDevicePath are
  // themselves installed as a protocol interface. Neither vector may be resized after
  // LoadDriverImage, or those pointers would go stale.
  DevicePathBytes imageFilePath;
  DevicePathBytes imageDevicePath;
  FirmwareVolume* driverVolume = nullptr;
  FirmwareFile* driverFile = nullptr;
  efi::Handle statusCodeHandle = nullptr;
  VirtualTimestampCounter counter{events};
  // The counter that was in place before this machine, put back by the destructor.
  hw::TimestampCounter* previousCounter = nullptr;

  // Attached by the HII services when Options::withHii is set; a deleter that knows the type
  // travels with the pointer, so this file needs no more than the declaration.
  std::unique_ptr<HiiServices, void (*)(HiiServices*)> hii{nullptr, nullptr};
};

Machine::Machine() : Machine(Options{}) {}

Machine::Machine(const Options& options) : state_(std::make_unique<State>(options)) {
  // The check comes before anything global is changed, so the running machine keeps its counter
  // and its binding.
  if (current != nullptr) Halt("a second Machine was made while one is running");
  current = this;
  State& s = *state_;
  s.pool.SetInstalledMemory(options.memoryBytes);
  FillBootServices(s.boot);
  FillRuntimeServices(s.runtime);
  s.system.firmwareVendor = const_cast<char16_t*>(kFirmwareVendor);
  s.system.firmwareRevision = kFirmwareRevision;
  s.system.bootServices = &s.boot;
  s.system.runtimeServices = &s.runtime;
  s.previousCounter = hw::InstallTimestampCounter(&s.counter);
  // The event queue has no link of its own to the protocol database, so this hook tells the
  // database about closed events.
  s.events.OnClose([this](efi::Event event) { state_->protocols.ForgetEvent(event); });

  s.protocols.Install(&s.statusCodeHandle, &efi::kStatusCodeRuntimeProtocolGuid, s.services.StatusCodeProtocol());

  if (options.withGraphics) s.screen = std::make_unique<FrameBuffer>(options.screenWidth, options.screenHeight);
  if (options.withConsoles) {
    s.consoles = std::make_unique<ConsoleDevices>(s.protocols, s.events, s.system, s.screen.get());
  } else if (s.screen != nullptr) {
    // Without consoles there is no console-out handle to carry the display, so a null handle asks
    // Install for a new one.
    efi::Handle display = nullptr;
    s.protocols.Install(&display, &efi::kGraphicsOutputProtocolGuid, s.screen->Protocol());
  }
  if (options.withTablet)
    s.tablet = std::make_unique<UsbTablet>(s.protocols, s.events, options.screenWidth, options.screenHeight);
  // A UEFI table header carries a checksum over the whole table, so this waits until the fields
  // above are set and the consoles, which are given the table, have been made.
  SealTable(s.system.header, kSystemTableSignature, sizeof s.system);
  LoadDriverImage();
  // Needs the image handle that LoadDriverImage has just created.
  BindDriver();
  if (options.withHii) s.hii = AttachHiiServices(s.boot);
}

Machine::~Machine() {
  State& s = *state_;
  // The machine's own holdings go first. Left to the member destructors they would still be live
  // during the reports below and would count as leaks.
  s.hii.reset();
  s.services.ReleaseInternalEvents();
  if (s.consoles) s.consoles->ReleaseEvents();
  if (s.tablet) s.tablet->ReleaseEvents();
  s.volumes.ReportLeaks();
  s.images.ReportLeaks();
  s.events.ReportLeaks();
  s.pool.ReportLeaks();
  fw::Unbind();
  // A driver left resident forwards to a board protocol that dies with this machine.
  hw::StopForwardingToBoardRegisters();
  // The installed counter is a member of State, so it has to be replaced before the state is
  // destroyed.
  hw::InstallTimestampCounter(s.previousCounter);
  state_.reset();
  current = nullptr;
}

Machine& CurrentMachine() {
  if (current == nullptr) Halt("a firmware service was called with no Machine running");
  return *current;
}

// Builds the driver's file in a firmware volume and then the loaded-image record that describes
// it. The volume comes first because the record needs its handle and its device path.
void Machine::LoadDriverImage() {
  State& s = *state_;
  s.driverVolume = &s.volumes.AddFirmwareVolume(kDriverVolumeGuid);
  s.driverFile = &s.driverVolume->AddFile(s.options.driverFile, efi::fv_file_type::kDriver);
  s.driverFile->AddSection(efi::section_type::kPe32, kImageStub).AddUserInterface(u"Setup");

  const auto fileNode = FirmwareFileNode(s.options.driverFile);
  // This path holds the file node alone, relative to the volume's handle; imageDevicePath below is
  // the full path from the volume down to the file.
  s.imageFilePath = Path({fileNode});
  s.imageDevicePath = s.driverVolume->DevicePath();
  // The volume's path closes with an end node, so the file node goes in just before it: volume,
  // end becomes volume, file, end. Appended after the end node it would not be seen by code that
  // walks the path.
  s.imageDevicePath.insert(s.imageDevicePath.end() - EndNode().size(), fileNode.begin(), fileNode.end());

  s.loadedImage.revision = kLoadedImageRevision;
  s.loadedImage.systemTable = &s.system;
  s.loadedImage.deviceHandle = s.driverVolume->handle;
  s.loadedImage.filePath = reinterpret_cast<efi::DevicePathProtocol*>(s.imageFilePath.data());
  s.loadedImage.imageBase = const_cast<uint8_t*>(kImageStub.data());
  s.loadedImage.imageSize = kImageStub.size();
  s.loadedImage.imageCodeType = efi::MemoryType::BootServicesCode;
  s.loadedImage.imageDataType = efi::MemoryType::BootServicesData;
  // Both interfaces go in with one call, so they land on the same handle, which is new because
  // s.image is still null.
  s.protocols.InstallMultiple(&s.image, {{&efi::kLoadedImageProtocolGuid, &s.loadedImage},
                                         {&efi::kLoadedImageDevicePathProtocolGuid, s.imageDevicePath.data()}});
}

efi::SystemTable* Machine::System() { return &state_->system; }
FirmwareVolume& Machine::DriverVolume() { return *state_->driverVolume; }
FirmwareFile& Machine::DriverFile() { return *state_->driverFile; }
efi::Handle Machine::Image() { return state_->image; }
void Machine::BindDriver() { fw::Bind(state_->image, &state_->system, true); }

uint64_t Machine::Now100ns() const { return state_->events.Now(); }
void Machine::Advance(uint64_t duration100ns) { state_->events.Advance(duration100ns); }
void Machine::Schedule(uint64_t delay100ns, std::function<void()> action) {
  state_->events.Schedule(delay100ns, std::move(action));
}
void Machine::OnIdle(std::function<bool()> hook) { state_->events.OnIdle(std::move(hook)); }

void Machine::FailAllocation(uint64_t nth) { state_->pool.FailAllocation(nth); }
void Machine::FailVariableWrite(uint64_t nth, efi::Status status) { state_->variables.FailWrite(nth, status); }
size_t Machine::LivePoolBlocks() const { return state_->pool.LiveBlocks(); }
void Machine::ForgiveCurrentPool() { state_->pool.ForgiveCurrent(); }
void Machine::ForgiveWhatAResetLeaves() {
  state_->pool.ForgiveCurrent();
  state_->events.ForgiveCurrent();
}

ProtocolDatabase& Machine::Protocols() { return state_->protocols; }
EventQueue& Machine::Events() { return state_->events; }
PoolAllocator& Machine::Pool() { return state_->pool; }
VariableStore& Machine::Variables() { return state_->variables; }
SystemServices& Machine::Services() { return state_->services; }
ConsoleDevices& Machine::Consoles() {
  // Optional devices are null when their option is off. Halting with a message names the cause;
  // the accessors for the screen, HII services and tablet do the same.
  if (state_->consoles == nullptr) Halt("Machine::Consoles() on a machine made without consoles");
  return *state_->consoles;
}
FrameBuffer& Machine::Screen() {
  if (state_->screen == nullptr) Halt("Machine::Screen() on a machine made without graphics");
  return *state_->screen;
}
VolumeSet& Machine::Volumes() { return state_->volumes; }
ImageSet& Machine::Images() { return state_->images; }
HiiServices& Machine::Hii() {
  if (state_->hii == nullptr) Halt("Machine::Hii() on a machine without the HII services");
  return *state_->hii;
}

UsbTablet& Machine::Tablet() {
  if (state_->tablet == nullptr) Halt("Machine::Tablet() on a machine made without a tablet");
  return *state_->tablet;
}

efi::Status Machine::Install(efi::Handle* handle, const efi::Guid& guid, void* interface) {
  return state_->protocols.Install(handle, &guid, interface);
}
efi::Status Machine::Uninstall(efi::Handle handle, const efi::Guid& guid, void* interface) {
  return state_->protocols.Uninstall(handle, &guid, interface);
}
void* Machine::Find(efi::Handle handle, const efi::Guid& guid) { return state_->protocols.Find(handle, guid); }

void Machine::PressKey(uint16_t scanCode, char16_t character, uint32_t shiftState, uint8_t toggleState) {
  // A test that names a modifier means it: the state is marked valid, as a keyboard driver marks it.
  if (shiftState != 0) shiftState |= efi::shift_state::kValid;
  // Zero is left as it is, because KeyInput::Press takes it as no toggle state given and fills in
  // the current one.
  if (toggleState != 0) toggleState |= efi::toggle_state::kValid;
  Consoles().In().Press(efi::KeyData{{scanCode, character}, {shiftState, toggleState}});
}

void Machine::TypeText(const std::u16string& text) {
  // UEFI consoles report Enter as a carriage return, so a line feed is translated. The text "a",
  // line feed, "b" becomes three presses: a, carriage return, b.
  for (char16_t c : text) PressKey(efi::scan::kNull, c == u'\n' ? u'\r' : c);
}

std::u16string Machine::ConsoleText() const {
  // Unlike Consoles(), this does not halt: a machine without consoles simply has no text.
  if (state_->consoles == nullptr) return {};
  return state_->consoles->Out().Text();
}

const std::vector<ResetRecord>& Machine::Resets() const { return state_->services.Resets(); }
const std::vector<StatusCodeRecord>& Machine::StatusCodes() const { return state_->services.StatusCodes(); }

}  // namespace vorn::testfw
