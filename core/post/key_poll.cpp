#include "core/post/key_poll.h"

#include <span>

#include "core/boot/boot_device.h"
#include "core/boot/key_options.h"
#include "core/hii/hii_protocols.h"
#include "core/hii/hii_strings.h"
#include "core/hooks/hook_table.h"
#include "core/input/key_read.h"
#include "core/logo/bgrt.h"
#include "core/logo/post_logos.h"
#include "core/post/post_flow.h"
#include "core/post/post_links.h"
#include "core/post/post_screen.h"
#include "core/post/post_services.h"
#include "resources/string_tokens.h"

namespace vorn::engine {
namespace {

constexpr uint32_t kNoModifier = 0;
constexpr char16_t kTab = u'\t';
constexpr char16_t kSetupCharacter = u'.';

// A platform key check: claims a key (scan code, character, shift state) and names what its
// boot-flow request does. The board has none.
using PlatformKeyCheck = bool (*)(uint16_t scanCode, char16_t character, uint32_t shiftState,
                                  efi::Status (**callback)());
constexpr std::span<const PlatformKeyCheck> kPlatformKeyChecks{};

bool StateOnly(const efi::KeyData& key) {
  return (key.state.toggleState & efi::toggle_state::kExposed) != 0 && key.key.scanCode == efi::scan::kNull &&
         key.key.unicodeChar == 0;
}

// Keys typed ahead of the one read are dropped, so that one press does not act twice.
void DropQueuedKeys(efi::SimpleTextInputExProtocol* input) {
  for (;;) {
    efi::KeyData extra{};
    if (efi::IsError(input->ReadKeyStrokeEx(input, &extra)) || StateOnly(extra)) return;
  }
}

bool IsSetupKey(const efi::InputKey& key) {
  const bool scanKey = (key.scanCode == efi::scan::kDelete || key.scanCode == efi::scan::kF2) && key.unicodeChar == 0;
  const bool dot = key.scanCode == efi::scan::kNull && key.unicodeChar == kSetupCharacter;
  return scanKey || dot;
}

const KeyOptionRecord* HotKeyOf(const efi::KeyData& key) {
  for (const KeyOptionRecord& option : EngineKeyOptions())
    if (option.scanCode == key.key.scanCode && option.unicodeChar == key.key.unicodeChar &&
        ShiftStateMatches(key.state.shiftState, option.shiftState))
      return &option;
  return nullptr;
}

void BootMenuAnnounce() {
  PostFlowState& flow = EnginePostFlow();
  if (flow.bootMenuMessageShown) return;
  flow.bootMenuMessageShown = true;
  if (auto text = HiiStringGet(EnginePackage(), strings::kEnteringBootMenu)) PostPrintMessage(text->c_str());
}

// TAB takes the quiet-boot logo away for the text POST screen.
void QuietBootLeaveForText() {
  EnginePostScreen().quietBootLogo = 0;
  GopClearScreen();
  BgrtStatusClear();
  HookDispatch(HookId::HOOK_QUIET_BOOT_EXIT, HookStub);
  PostLogoShowText();
}

void KeyHandle(const efi::KeyData& key) {
  PostFlowState& flow = EnginePostFlow();
  const bool plain = ShiftStateMatches(key.state.shiftState, kNoModifier);
  if (plain && IsSetupKey(key.key)) {
    flow.enterSetupRequested = true;
  } else if (plain && key.key.scanCode == efi::scan::kF8 && key.key.unicodeChar == 0) {
    BootMenuAnnounce();
    flow.bootFlowCode = boot_flow::kBootMenu;
  } else if (const KeyOptionRecord* hotKey = HotKeyOf(key)) {
    flow.bootFlowCode = boot_flow::kKeyOptionBoot;
    EngineBootState().keyOptionBootNumber = hotKey->bootOption;
  } else if (PostKeyCheckRun(key)) {
    flow.bootFlowCode = boot_flow::kPlatformKey;
  } else if (plain && key.key.unicodeChar == kTab && key.key.scanCode == efi::scan::kNull &&
             EnginePostScreen().quietBootLogo != 0) {
    QuietBootLeaveForText();
  }
}

}  // namespace

efi::Status PostKeyPoll() {
  efi::SystemTable& system = fw::System();
  auto input =
      fw::HandleProtocol<efi::SimpleTextInputExProtocol>(system.consoleInHandle, efi::kSimpleTextInputExProtocolGuid);
  if (!input) return input.status();
  const PostFlowState& flow = EnginePostFlow();
  if (system.conIn == nullptr || flow.enterSetupRequested || flow.bootFlowCode != boot_flow::kNone)
    return status::kSuccess;
  for (;;) {
    efi::KeyData key{};
    efi::Status read = (*input)->ReadKeyStrokeEx(*input, &key);
    if (!efi::IsError(read) && StateOnly(key)) read = status::kNotReady;
    if (efi::IsError(read)) return read;
    DropQueuedKeys(*input);
    KeyHandle(key);
  }
}

void PostKeyPollHook(uintptr_t, uintptr_t) { PostKeyPoll(); }

bool PostKeyCheckRun(const efi::KeyData& key) {
  for (PlatformKeyCheck check : kPlatformKeyChecks) {
    efi::Status (*callback)() = nullptr;
    if (check(key.key.scanCode, key.key.unicodeChar, key.state.shiftState, &callback) && callback != nullptr) {
      EnginePostFlow().platformKeyCallback = callback;
      return true;
    }
  }
  return false;
}

}  // namespace vorn::engine
