#include "core/post/post_run.h"

#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "core/boot/boot_device.h"
#include "core/boot/boot_options.h"
#include "core/boot/legacy_groups.h"
#include "core/defaults/defaults.h"
#include "core/entry/engine_entry.h"
#include "core/hii/hii_protocols.h"
#include "core/hii/hii_strings.h"
#include "core/hooks/hook_table.h"
#include "core/input/key_read.h"
#include "core/logo/bgrt.h"
#include "core/logo/post_logos.h"
#include "core/post/boot_flow.h"
#include "core/post/key_poll.h"
#include "core/post/post_flow.h"
#include "core/post/post_links.h"
#include "core/post/post_screen.h"
#include "core/post/post_services.h"
#include "core/trace/trace.h"
#include "core/util/events.h"
#include "core/variables/setup_variable.h"
#include "core/variables/var_cache.h"
#include "core/variables/var_cache_state.h"
#include "platform/hw/hardware.h"
#include "platform/services/variables.h"
#include "platform/uefi/protocols/legacy_bios.h"
#include "platform/uefi/protocols/misc.h"
#include "platform/uefi/setup_variables.h"
#include "resources/string_tokens.h"

namespace vorn::engine {
namespace {

constexpr uintptr_t kTraceInfo = 0x40;

// ---- Variables and protocols of the platform ---------------------------------------------------

constexpr const efi::Guid& kEnterUpdateVariableGuid = efi::kUpdateRequestVariableGuid;
constexpr uint8_t kEnterUpdate = efi::kUpdateRequested;
constexpr efi::Guid kCmosFailVariableGuid = {
    0xC89DC9C7, 0x5105, 0x472C, {0xA7, 0x43, 0xB1, 0x62, 0x1E, 0x14, 0x2B, 0x41}};
constexpr size_t kCmosFailedByte = 1;
constexpr uint32_t kCmosFailAttributes = efi::variable_attribute::kNonVolatile |
                                         efi::variable_attribute::kBootServiceAccess |
                                         efi::variable_attribute::kRuntimeAccess;
constexpr const efi::Guid& kSetupVariableGuid = efi::kSetupVariableGuid;

// Notices the platform shows at POST; only these members and bytes are the engine's business.
constexpr efi::Guid kPostNoticeProtocolGuid = {
    0x3EBBF3E6, 0x455B, 0x4526, {0x86, 0x45, 0xAE, 0x5D, 0xF3, 0x27, 0xFB, 0xCD}};
constexpr efi::Guid kPostNoticeCheckProtocolGuid = {
    0xE9B69347, 0x0A01, 0x43BE, {0x99, 0xC1, 0x85, 0xC0, 0xE1, 0x46, 0xD4, 0xE0}};
struct PostNoticeProtocol {
  uint8_t reserved0;
  uint8_t noticePending;
  uint8_t setupAsked;
  uint8_t reserved[29];
  efi::Status EFIAPI (*ShowNotice)();
};
static_assert(offsetof(PostNoticeProtocol, ShowNotice) == 0x20);
struct PostNoticeCheckProtocol {
  efi::Status EFIAPI (*Check)(PostNoticeProtocol* notice);
  efi::Status EFIAPI (*Query)(uint8_t* answer);
};
static_assert(offsetof(PostNoticeCheckProtocol, Query) == 8);
// The query's answer that asks for setup, besides an answer byte of 1.
constexpr efi::Status kNoticeAsksForSetup = efi::Status(0x88000001);
// The bytes of "Setup" the notice check reads.
constexpr size_t kSetupNoticeEnabled = 4;
constexpr size_t kSetupNoticeMode = 5;
constexpr uint8_t kNoticeModeSilent = 2;
constexpr size_t kSetupPlatformState = 352;
constexpr size_t kSetupPlatformRequest = 353;
constexpr uint8_t kPlatformStateNotice = 0x0B;

// A fast boot waits for a key on the legacy keyboard controller's output buffer.
constexpr uint16_t kKeyboardStatusPort = 0x64;
constexpr uint8_t kKeyboardOutputFull = 0x01;
constexpr uint16_t kPostCodePort = 0x80;
constexpr uint64_t kFastBootKeyPoll100ns = 1'000'000;  // 100 ms
constexpr uint64_t kFastBootKeyWaitMicroseconds = 1'000'000;

// ---- The POST wait ----------------------------------------------------------------------------

constexpr uint16_t kDefaultTimeoutSeconds = 10;
constexpr uint16_t kTimeoutWithoutLimit = 0xFFFF;
constexpr uint16_t kTimeoutLongest = 6553;   // seconds; longer waits are cut to ...
constexpr uint32_t kTenthsLongest = 0xFFFE;  // ... this many tenths of a second
constexpr uint32_t kTenthsPerSecond = 10;
constexpr uint64_t k100nsPerTenth = 1'000'000;
// How often the wait polls the keys.
constexpr uint64_t kWaitPassMicroseconds = 10'000;

// The engine variable must be this long to hold the quiet-boot mode.
constexpr size_t kEngineVariableSize = 81;

constexpr uint32_t kBootNextAttributes = kCmosFailAttributes;

// The wait's length in tenths of a second; nothing for a wait without limit.
using WaitTenths = std::optional<uint32_t>;

WaitTenths TimeoutRead() {
  constexpr uint32_t kIndex = Index(SetupVariable::BootTimeout);
  uint16_t seconds = kDefaultTimeoutSeconds;
  auto value = VarCacheOrStoreRead(kIndex);
  if (value && value->Size() >= sizeof seconds) {
    std::memcpy(&seconds, value->Data(), sizeof seconds);
  } else {
    static_cast<void>(VarWriteByIndex(kIndex, AsBytes(&seconds, sizeof seconds)));
  }
  if (seconds == kTimeoutWithoutLimit) return std::nullopt;
  if (seconds >= kTimeoutLongest) return kTenthsLongest;
  return uint32_t{seconds} * kTenthsPerSecond;
}

void KeyPollDispatch() { HookDispatchWithArgs(HookId::HOOK_POST_KEY_POLL, PostKeyPollHook, 0, 0); }

std::optional<fw::VariableData> VariableRead(const efi::Char16* name, const efi::Guid& vendor) {
  auto variable = fw::VariableReadAlloc(name, vendor);
  if (!variable) return std::nullopt;
  return std::move(*variable);
}

uint8_t ByteAt(const fw::VariableData& variable, size_t at) { return at < variable.size ? variable.data.get()[at] : 0; }

// An update request of the platform comes as a variable of its own.
void EnterUpdateRead() {
  const auto request = VariableRead(efi::kUpdateRequestVariableName, kEnterUpdateVariableGuid);
  if (request && ByteAt(*request, 0) == kEnterUpdate) EnginePostFlow().bootFlowCode = boot_flow::kUpdate;
}

void EFIAPI KeyPollNotify(efi::Event, void*) { KeyPollDispatch(); }

// A fast boot gives the legacy keyboard one second to report a key.
void FastBootKeyWait() {
  const PostFlowState& flow = EnginePostFlow();
  if (flow.enterSetupRequested || BootFlowValue() != boot_flow::kFastBoot) return;
  hw::Hardware& hardware = hw::Current();
  const uint8_t keyboard = hardware.In8(kKeyboardStatusPort);
  if ((keyboard & kKeyboardOutputFull) == 0) return;
  auto timer =
      TimerEventCreate(KeyPollNotify, nullptr, efi::TimerDelay::Periodic, kFastBootKeyPoll100ns, efi::tpl::kCallback);
  hardware.Out8(kPostCodePort, keyboard);
  fw::Stall(kFastBootKeyWaitMicroseconds);
  KeyPollDispatch();
}

void CmosFailureClear() {
  auto flag = VariableRead(u"CMOSfailflag", kCmosFailVariableGuid);
  if (!flag || ByteAt(*flag, kCmosFailedByte) != 1) return;
  flag->data.get()[kCmosFailedByte] = 0;
  static_cast<void>(fw::VariableWrite(u"CMOSfailflag", kCmosFailVariableGuid, kCmosFailAttributes,
                                      Bytes(flag->data.get(), std::min<size_t>(flag->size, 2))));
}

// The platform's notice at POST, and its check whether the user wants setup because of it.
void PlatformNoticeCheck() {
  auto notice = fw::LocateProtocol<PostNoticeProtocol>(kPostNoticeProtocolGuid);
  if (!notice) return;
  std::optional<fw::VariableData> setup;
  if (BootFlowRead().value_or(0) == boot_flow::kFastBoot) {
    setup = VariableRead(efi::kSetupVariableName, kSetupVariableGuid);
    if (setup && ByteAt(*setup, kSetupNoticeEnabled) != 0 && ByteAt(*setup, kSetupNoticeMode) != kNoticeModeSilent)
      (*notice)->ShowNotice();
    (*notice)->noticePending = 0;
  } else {
    (*notice)->ShowNotice();
  }

  auto check = fw::LocateProtocol<PostNoticeCheckProtocol>(kPostNoticeCheckProtocolGuid);
  if (!check || (*check)->Check(*notice) != status::kSuccess) return;
  const bool setupWanted = (*notice)->noticePending == 1 || (*notice)->setupAsked == 1 ||
                           (setup && ByteAt(*setup, kSetupPlatformRequest) == 1 &&
                            ByteAt(*setup, kSetupPlatformState) == kPlatformStateNotice);
  if (!setupWanted) return;
  GopClearScreen();
  BgrtStatusClear();
  uint8_t answer = 0;
  if ((*check)->Query(&answer) == kNoticeAsksForSetup || answer == 1) {
    PostFlowState& flow = EnginePostFlow();
    flow.enterSetupRequested = true;
    flow.bootFlowCode = boot_flow::kNone;
    static_cast<void>(BootFlowWrite(boot_flow::kNone));
  }
  CmosFailureClear();
}

// The boot-flow request meets the variable: a fast boot that setup or another request interrupts
// ends here (true), an older request stands, a new one is written down.
bool BootFlowSettle() {
  PostFlowState& flow = EnginePostFlow();
  if (flow.bootFlowCode == boot_flow::kNone && !flow.enterSetupRequested) return false;
  const uint32_t stored = BootFlowRead().value_or(boot_flow::kNone);
  if (stored == boot_flow::kFastBoot) {
    if (flow.bootFlowCode != boot_flow::kFastBoot || flow.enterSetupRequested) return true;
    flow.bootFlowCode = boot_flow::kNone;
  } else if (stored != boot_flow::kNone) {
    flow.bootFlowCode = boot_flow::kNone;
  } else {
    static_cast<void>(BootFlowWrite(flow.bootFlowCode));
  }
  return false;
}

void EFIAPI WaitEnded(efi::Event, void*) { EnginePostFlow().waitEnded = true; }

// Polls the keys until the time-out ends the wait or a key or request decides it.
void PostWait(WaitTenths wait) {
  PostFlowState& flow = EnginePostFlow();
  if (wait)
    TraceDebugMessage(kTraceInfo, "Vorn setup: POST wait %u.%u s\n", *wait / kTenthsPerSecond,
                      *wait % kTenthsPerSecond);
  else
    TraceDebugMessage(kTraceInfo, "Vorn setup: POST wait without limit\n");
  flow.waitEnded = false;
  if (wait && *wait == 0) {
    flow.waitEnded = true;
  } else if (wait) {
    auto timer =
        TimerEventCreate(WaitEnded, nullptr, efi::TimerDelay::Relative, *wait * k100nsPerTenth, efi::tpl::kCallback);
    if (timer)
      flow.waitTimer = std::move(*timer);
    else
      flow.waitEnded = true;
  }
  SignalProtocolGuid(kPostWaitStartSignal);
  while (!flow.waitEnded) {
    if (flow.enterSetupRequested || flow.bootFlowCode != boot_flow::kNone) break;
    KeyPollDispatch();
    HookDispatch(HookId::HOOK_POST_WAIT_IDLE, HookStub);
    fw::Stall(kWaitPassMicroseconds);
  }
  SignalProtocolGuid(kPostWaitEndSignal);
  flow.waitTimer.Close();
}

// Everything of POST up to the decision; nothing when a fast boot or a request ends the run here.
std::optional<efi::Status> PostToDecision() {
  PostFlowState& flow = EnginePostFlow();
  EnterUpdateRead();
  HookDispatch(HookId::HOOK_POST_START, HookStub);
  if (!EnginePostScreen().screenSetUp) {
    PostScreenSetup();
    PostRunPasswordAndKeyPoll();
  }
  if (!EngineVariables().working.Present()) static_cast<void>(VarCacheLoad());
  PostKeyPollStop();
  FastBootKeyWait();
  // The wait runs at the application's priority, whatever the caller's was.
  fw::Boot().RaiseTpl(efi::tpl::kHighLevel);
  fw::Boot().RestoreTpl(efi::tpl::kApplication);

  static_cast<void>(BootOptionsLoad());
  EnginePostLinks().languageListBuild();
  EnginePostLinks().versionStringsFormat();
  flow.status = PostStatus::BootOptionsRead;

  WaitTenths wait = TimeoutRead();
  KeyPollDispatch();
  if (BootFlowSettle()) {
    BootFlowReset();
    return status::kUnsupported;
  }
  SignalProtocolGuid(kPostFlowGoingOnSignal);
  PlatformNoticeCheck();

  const efi::Status request = BootFlowAction();
  if (request == status::kUnsupported) {
    flow.setupOnlyFlow = true;
    wait = std::nullopt;
  } else if (request == status::kNotStarted) {
    wait = 0;
  }
  if (flow.bootFlowCode == boot_flow::kFastBoot) {
    if (flow.accessLevel == SetupAccessLevel::None && (EnginePostLinks().setupPasswordsInstalled() & 1) != 0) {
      BootFlowReset();
      return status::kUnsupported;
    }
  } else {
    flow.bootFlowCode = boot_flow::kNone;
  }

  PostWait(flow.setupOnlyFlow ? WaitTenths() : wait);
  if (!flow.setupOnlyFlow && flow.bootFlowCode != boot_flow::kNone) {
    static_cast<void>(BootFlowWrite(flow.bootFlowCode));
    BootFlowAction();
  }
  return std::nullopt;
}

// ---- Setup ------------------------------------------------------------------------------------

// How entering setup went: not asked for, refused at user level, or the display's own outcome.
efi::Status SetupEnter() {
  PostFlowState& flow = EnginePostFlow();
  PostServicesState& services = EnginePostServices();
  TraceDebugMessage(kTraceInfo, "Vorn setup: entering setup\n");
  services.messagesOn = false;
  flow.setupRunning = true;
  if (flow.status != PostStatus::BootMenuRequested) flow.status = PostStatus::InSetup;
  if (efi::SimpleTextInputProtocol* input = fw::System().conIn) input->Reset(input, false);
  const efi::Status result = EnginePostLinks().formDisplayRun();
  SignalProtocolGuid(kSetupLeftSignal);
  flow.setupRunning = false;
  services.messagesOn = true;
  if (efi::IsError(result)) TraceDebugMessage(kTraceInfo, "Vorn setup: setup did not run (%r)\n", result);
  return result;
}

// ---- Booting ----------------------------------------------------------------------------------

// Where the boot path goes next: back to the setup decision once every option failed, or out of
// the run.
enum class BootStep { Setup, Return };
struct BootOutcome {
  BootStep step;
  efi::Status status;
};

std::vector<uint16_t> BootOrderRead() {
  std::vector<uint16_t> order;
  if (auto variable = VariableRead(u"BootOrder", efi::kGlobalVariableGuid)) {
    order.resize(variable->size / sizeof(uint16_t));
    std::memcpy(order.data(), variable->data.get(), order.size() * sizeof(uint16_t));
  }
  return order;
}

// The options at the head of the order that exist and are active.
size_t LeadingActiveOptions(std::span<const uint16_t> order) {
  size_t count = 0;
  while (count < order.size()) {
    const BootOptionRecord* option = BootOptionFind(order[count]);
    if (option == nullptr || !option->IsActive()) break;
    ++count;
  }
  return count;
}

// A legacy group whose order entry is missing, empty, runs past the value or starts with a
// disabled device is not booted.
bool LegacyGroupBootable(const BootOptionRecord& option) {
  auto order = VarCacheOrStoreRead(Index(SetupVariable::LegacyDeviceOrder));
  if (!order || !order->HasData()) return false;
  const auto group = LegacyGroupAt(order->View(), option.legacyGroupOffset);
  if (!group || group->EntryCount() == 0) return false;
  return LoadU16(order->View(), group->EntriesAt()) < kLegacyDisabledEntries;
}

void EngineVariableRepair() {
  auto engine = VarCacheOrStoreRead(Index(SetupVariable::EngineSetup));
  if (engine && engine->Size() >= kEngineVariableSize) return;
  EngineTeardown(SetupDataPrepare().status());
}

// BootNext goes first and once; nothing when there is none. Fast boot ends the run here.
std::optional<efi::Status> BootNextTry() {
  auto next = VariableRead(u"BootNext", efi::kGlobalVariableGuid);
  if (!next || next->size != sizeof(uint16_t)) return std::nullopt;
  uint16_t number = 0;
  std::memcpy(&number, next->data.get(), sizeof number);
  static_cast<void>(fw::VariableWrite(u"BootNext", efi::kGlobalVariableGuid, kBootNextAttributes, {}));
  if (EnginePostFlow().bootFlowCode == boot_flow::kFastBoot) return BootFlowReset();
  TraceDebugMessage(kTraceInfo, "Vorn setup: booting Boot%04x (BootNext)\n", uint32_t(number));
  BootOptionBoot(number, nullptr, 0);
  return std::nullopt;
}

// No option to boot: the request may say to wait for a key and try again.
std::optional<BootOutcome> NothingToBoot() {
  PostFlowState& flow = EnginePostFlow();
  efi::Status failed = BootFlowFailAction();
  while (failed == status::kNotStarted) {
    if (efi::SimpleTextOutputProtocol* console = fw::System().conOut)
      if (auto text = HiiStringGet(EnginePackage(), strings::kNoBootOption))
        console->OutputString(console, text->c_str());
    if (efi::SimpleTextInputProtocol* input = fw::System().conIn)
      static_cast<void>(KeyEventWait(input->waitForKey, kWaitWithoutLimit));
    KeyPollDispatch();
    if (flow.enterSetupRequested) return BootOutcome{BootStep::Setup, status::kNotFound};
    failed = BootFlowFailAction();
    flow.bootFlowCode = boot_flow::kNone;
  }
  return std::nullopt;
}

// Boots the leading active options in turn until one does not come back; the request may say to
// wait for a key and go round again.
std::optional<BootOutcome> BootOptionsTry(std::span<const uint16_t> order) {
  PostFlowState& flow = EnginePostFlow();
  if (!flow.enterSetupRequested) flow.waitTimer.Close();
  bool first = true;
  for (;;) {
    for (size_t j = 0; j < order.size(); ++j) {
      const BootOptionRecord* option = BootOptionFind(order[j]);
      if (option == nullptr || !option->IsActive()) continue;
      if (option->IsBbs() && !LegacyGroupBootable(*option)) continue;
      TraceDebugMessage(kTraceInfo, "Vorn setup: booting Boot%04x\n", uint32_t(order[j]));
      const efi::Status booted = BootOptionBoot(order[j], &order[j], uint16_t(order.size() - j));
      TraceDebugMessage(kTraceInfo, "Vorn setup: Boot%04x returned (%r)\n", uint32_t(order[j]), booted);
      if (first) {
        first = false;
        SignalProtocolGuid(kFirstBootTriedSignal);
        if (flow.bootFlowCode == boot_flow::kFastBoot) {
          BootFlowReset();
          return BootOutcome{BootStep::Return, booted};
        }
      }
    }
    if (BootFlowFailAction() != status::kNotStarted) return std::nullopt;
    KeyPollDispatch();
    if (flow.enterSetupRequested) return BootOutcome{BootStep::Setup, status::kNotFound};
  }
}

void LegacyBootTry() {
  auto bios = fw::LocateProtocol<efi::LegacyBiosProtocol>(efi::kLegacyBiosProtocolGuid);
  if (bios) (*bios)->LegacyBoot(*bios, nullptr, 0, nullptr);
}

BootOutcome BootPath() {
  PostFlowState& flow = EnginePostFlow();
  EngineVariableRepair();
  flow.status = PostStatus::Booting;
  HookDispatch(HookId::HOOK_BOOT_START, HookStub);
  if (auto ended = BootNextTry()) return {BootStep::Return, *ended};

  const std::vector<uint16_t> order = BootOrderRead();
  const size_t leading = LeadingActiveOptions(order);
  const auto decided = leading == 0 ? NothingToBoot() : BootOptionsTry(std::span(order).first(leading));
  if (decided) return *decided;

  TraceDebugMessage(kTraceInfo, "Vorn setup: no boot option could be booted\n");
  if (flow.accessLevel != SetupAccessLevel::User) return {BootStep::Setup, status::kNotFound};
  LegacyBootTry();
  return {flow.enterSetupRequested ? BootStep::Setup : BootStep::Return, status::kNotFound};
}

efi::Status PostRunLeave(efi::Status status) {
  PostFlowState& flow = EnginePostFlow();
  if (flow.runDepth > 0) --flow.runDepth;
  return status;
}

// The setup decision and the boot path, round again until a boot succeeds or the run ends. A
// setup that cannot run (no display, or the user level) ends the run with its failure when it was
// all that was asked for, or when nothing could be booted, instead of going round for ever.
efi::Status SetupOrBoot(bool enter, efi::Status result) {
  PostFlowState& flow = EnginePostFlow();
  bool afterFailedBoots = false;
  for (;;) {
    efi::Status setup = status::kNotStarted;
    if (flow.accessLevel == SetupAccessLevel::User && enter) {
      enter = false;
      setup = status::kAccessDenied;
    }
    flow.enterSetupRequested = enter;
    if (enter) result = setup = SetupEnter();
    if (flow.runDepth != 1) return PostRunLeave(result);
    const bool setupFailed = efi::IsError(setup);
    if (flow.setupOnlyFlow) {
      if (setupFailed) return PostRunLeave(setup);
      enter = true;
      continue;
    }
    if (afterFailedBoots && setupFailed) return PostRunLeave(setup == status::kNotStarted ? result : setup);

    const BootOutcome outcome = BootPath();
    result = outcome.status;
    if (outcome.step == BootStep::Return) return PostRunLeave(outcome.status);
    afterFailedBoots = true;
    enter = true;
  }
}

}  // namespace

efi::Status EFIAPI PostRunToBoot() {
  PostFlowState& flow = EnginePostFlow();
  if (flow.runDepth++ != 0) return SetupOrBoot(true, status::kUnsupported);
  if (auto ended = PostToDecision()) return *ended;
  return SetupOrBoot(flow.enterSetupRequested, status::kSuccess);
}

}  // namespace vorn::engine
