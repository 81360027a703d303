#include "tests/firmware/machine.h"

#include "platform/services/firmware.h"
#include "platform/uefi/protocols/loaded_image.h"
#include "platform/uefi/protocols/misc.h"
#include "tests/firmware/device_paths.h"
#include "tests/firmware/event_queue.h"
#include "tests/firmware/fault.h"
#include "tests/firmware/pool_allocator.h"
#include "tests/firmware/protocol_database.h"
#include "tests/firmware/service_tables.h"
#include "tests/firmware/variable_store.h"

namespace vorn::testfw {
namespace {

Machine* current = nullptr;

constexpr uint64_t kSystemTableSignature = 0x5453595320494249;  // "IBI SYST"
constexpr uint32_t kFirmwareRevision = 0x00010000;
const char16_t kFirmwareVendor[] = u"Vorn in-memory firmware";
// The name of the driver's own file in its volume, as the loaded image's file path ends in it.
constexpr efi::Guid kDriverFileGuid = {0x5E7A0C21, 0x9D4B, 0x4F1E, {0xA6, 0x3C, 0x71, 0x2D, 0x90, 0xB8, 0x44, 0x1F}};

}  // namespace

// Members are destroyed in reverse: the HII services first, the pool last.
struct Machine::State {
  explicit State(const Options& chosen) : options(chosen) {}

  Options options;
  PoolAllocator pool;
  EventQueue events;
  ProtocolDatabase protocols{events, pool};
  VariableStore variables;
  SystemServices services{events};

  efi::SystemTable system{};
  efi::BootServices boot{};
  efi::RuntimeServices runtime{};

  efi::Handle image = nullptr;
  efi::LoadedImageProtocol loadedImage{};
  DevicePathBytes imageFilePath;
  efi::Handle statusCodeHandle = nullptr;

  // Attached by the HII services when Options::withHii is set; a deleter that knows the type
  // travels with the pointer, so this file needs no more than the declaration.
  std::unique_ptr<HiiServices, void (*)(HiiServices*)> hii{nullptr, nullptr};
};

Machine::Machine() : Machine(Options{}) {}

Machine::Machine(const Options& options) : state_(std::make_unique<State>(options)) {
  if (current != nullptr) Halt("a second Machine was made while one is running");
  current = this;
  State& s = *state_;
  FillBootServices(s.boot);
  FillRuntimeServices(s.runtime);
  s.system.firmwareVendor = const_cast<char16_t*>(kFirmwareVendor);
  s.system.firmwareRevision = kFirmwareRevision;
  s.system.bootServices = &s.boot;
  s.system.runtimeServices = &s.runtime;
  SealTable(s.system.header, kSystemTableSignature, sizeof s.system);

  s.protocols.Install(&s.statusCodeHandle, &efi::kStatusCodeRuntimeProtocolGuid, s.services.StatusCodeProtocol());

  s.imageFilePath = Path({FirmwareFileNode(kDriverFileGuid)});
  s.loadedImage.revision = 0x1000;
  s.loadedImage.systemTable = &s.system;
  s.loadedImage.filePath = reinterpret_cast<efi::DevicePathProtocol*>(s.imageFilePath.data());
  s.loadedImage.imageCodeType = efi::MemoryType::BootServicesCode;
  s.loadedImage.imageDataType = efi::MemoryType::BootServicesData;
  s.protocols.Install(&s.image, &efi::kLoadedImageProtocolGuid, &s.loadedImage);

  s.events.OnClose([this](efi::Event event) { state_->protocols.ForgetEvent(event); });
  BindDriver();
}

Machine::~Machine() {
  State& s = *state_;
  s.hii.reset();
  s.services.ReleaseInternalEvents();
  s.events.ReportLeaks();
  s.pool.ReportLeaks();
  fw::Unbind();
  state_.reset();
  current = nullptr;
}

Machine& CurrentMachine() {
  if (current == nullptr) Halt("a firmware service was called with no Machine running");
  return *current;
}

efi::SystemTable* Machine::System() { return &state_->system; }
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

ProtocolDatabase& Machine::Protocols() { return state_->protocols; }
EventQueue& Machine::Events() { return state_->events; }
PoolAllocator& Machine::Pool() { return state_->pool; }
VariableStore& Machine::Variables() { return state_->variables; }
SystemServices& Machine::Services() { return state_->services; }
HiiServices& Machine::Hii() {
  if (state_->hii == nullptr) Halt("Machine::Hii() on a machine without the HII services");
  return *state_->hii;
}

efi::Status Machine::Install(efi::Handle* handle, const efi::Guid& guid, void* interface) {
  return state_->protocols.Install(handle, &guid, interface);
}
efi::Status Machine::Uninstall(efi::Handle handle, const efi::Guid& guid, void* interface) {
  return state_->protocols.Uninstall(handle, &guid, interface);
}
void* Machine::Find(efi::Handle handle, const efi::Guid& guid) { return state_->protocols.Find(handle, guid); }

const std::vector<ResetRecord>& Machine::Resets() const { return state_->services.Resets(); }
const std::vector<StatusCodeRecord>& Machine::StatusCodes() const { return state_->services.StatusCodes(); }

}  // namespace vorn::testfw
