#include "driver/hooks/driver_hooks.h"

#include "core/boot/boot_menu.h"
#include "core/boot/boot_now.h"
#include "core/hooks/color_scheme.h"
#include "core/input/action_map.h"
#include "core/logo/gop_mode.h"
#include "core/logo/post_logos.h"
#include "core/post/key_poll.h"
#include "core/post/post_run.h"

namespace vorn::driver {
namespace {

using engine::HookEntry;
using engine::HookHandler;
using engine::HookId;
using engine::kHookStub;

// Each list holds the handlers that exist, in their running order; a comment names those that
// join the list as their subsystems arrive. A list stays present even while it is empty: an empty
// list runs nothing, not even a call site's default.
constexpr std::span<const HookHandler> kNone{};

constexpr HookHandler kStubOnly[] = {kHookStub};
constexpr HookHandler kStubTwice[] = {kHookStub, kHookStub};
constexpr HookHandler kResetBefore[] = {kHookStub, kHookStub, kHookStub};
constexpr HookHandler kColorScheme[] = {engine::ColorSchemeDefaults};
constexpr HookHandler kEngineInit[] = {engine::EngineInitDefault};
constexpr HookHandler kKeyToAction[] = {engine::KeyToAction};
constexpr HookHandler kPostKeyPoll[] = {engine::PostKeyPollHook};
constexpr HookHandler kClickToAction[] = {engine::ClickToAction};
constexpr HookHandler kBootMenu[] = {engine::BootMenuHookShow};
constexpr HookHandler kBootMenuSelection[] = {engine::BootNowBootSelected};
// The blank-line draw and the pending platform reset join between the two logo steps; the
// console-input-ready signal and the large-screen logo blanking after them.
constexpr HookHandler kPostLogo[] = {engine::QuietLogoShow, engine::LargeScreenLogoShow};
// The legacy-region clean-up joins after the screen mode step.
constexpr HookHandler kLegacyBootBefore[] = {kHookStub, engine::GopModeFromEdid};
// The legacy-region table copy, the platform's pre-boot call and the OS loader redirect join after
// the screen mode step.
constexpr HookHandler kEfiBootBefore[] = {engine::SetupTimerCancel, engine::GopModeFromEdid};

constexpr HookEntry kHooks[] = {
    // POST logo drawing, blank lines below 4K screens, a pending platform reset, the second logo
    // step, the console-input-ready signal, large-screen logo blanking.
    {HookId::HOOK_POST_LOGO, kPostLogo},
    // The setup password check at POST, the drive password check.
    {HookId::HOOK_POST_PASSWORD, kNone},
    // The setup-entry password check, the boot-option drive names, the platform's setup-entry call.
    {HookId::HOOK_SETUP_ENTER, kNone},
    {HookId::HOOK_BOOT_START, kStubOnly},
    // The engine's own initialisation; the POST key service.
    {HookId::HOOK_ENGINE_INIT, kEngineInit},
    {HookId::HOOK_POST_START, kStubOnly},
    {HookId::HOOK_KEY_TO_ACTION, kKeyToAction},
    // The POST key poll; the platform's key-poll call.
    {HookId::HOOK_POST_KEY_POLL, kPostKeyPoll},
    // stub; the pre-boot screen step, legacy-region clean-up.
    {HookId::HOOK_LEGACY_BOOT_BEFORE, kLegacyBootBefore},
    // "LastBoot" removal; stub; legacy boot retry.
    {HookId::HOOK_LEGACY_BOOT_AFTER, kStubOnly},
    // The setup-timer cancel; the pre-boot screen step, the legacy-region table copy, the
    // platform's pre-boot call, the OS loader redirect.
    {HookId::HOOK_EFI_BOOT_BEFORE, kEfiBootBefore},
    // stub; the platform's post-boot call.
    {HookId::HOOK_EFI_BOOT_AFTER, kStubOnly},
    // stub; the update counter.
    {HookId::HOOK_SAVE_AFTER, kStubOnly},
    // stub; the secure-boot state refresh, the security page refresh.
    {HookId::HOOK_DEFAULTS_AFTER, kStubOnly},
    {HookId::HOOK_POST_WAIT_IDLE, kStubOnly},
    {HookId::HOOK_SPARE_10, kStubOnly},
    {HookId::HOOK_SPARE_11, kStubOnly},
    {HookId::HOOK_SPARE_12, kStubOnly},
    {HookId::HOOK_SPARE_13, kStubOnly},
    // Password encoding.
    {HookId::HOOK_PASSWORD_ENCODE, kNone},
    {HookId::HOOK_COLOR_SCHEME, kColorScheme},
    {HookId::HOOK_KEY_REFUSED, kStubOnly},
    {HookId::HOOK_USER_DEFAULTS_AFTER, kStubOnly},
    {HookId::HOOK_DEFAULT_ORDERS_AFTER, kStubOnly},
    // stub; the secure-boot state refresh.
    {HookId::HOOK_DISCARD_AFTER, kStubOnly},
    {HookId::HOOK_VARIABLE_SET_AFTER, kStubOnly},
    {HookId::HOOK_BOOT_MENU, kBootMenu},
    // The boot-menu marker (before the boot).
    {HookId::HOOK_BOOT_MENU_SELECTION, kBootMenuSelection},
    // Loading the default values.
    {HookId::HOOK_LOAD_DEFAULTS, kNone},
    // The CMOS flag clear; three stubs; drive settings preservation off.
    {HookId::HOOK_RESET_BEFORE, kResetBefore},
    {HookId::HOOK_CLICK_TO_ACTION, kClickToAction},
    {HookId::HOOK_BOOT_NOW_BEFORE, kStubOnly},
    {HookId::HOOK_POST_SCREEN_READY, kStubOnly},
    // The page flag edits, the graphical pages' handler.
    {HookId::HOOK_SETUP_PAGES_INIT, kNone},
    // stub; the console-input-ready signal.
    {HookId::HOOK_LOGO_AFTER, kStubOnly},
    {HookId::HOOK_SPARE_24, kStubOnly},
    {HookId::HOOK_QUIET_BOOT_EXIT, kStubOnly},
    // Two stubs; the save-time setup fix-ups, the setup services protocol.
    {HookId::HOOK_SETUP_SERVICES_INIT, kStubTwice},
    {HookId::HOOK_SPARE_27, kNone},
};
static_assert(engine::HookTableIsWellFormed(kHooks));
static_assert(std::size(kHooks) == uint32_t(engine::kLastHook) - uint32_t(engine::kFirstHook) + 1);

}  // namespace

engine::HookTable DriverHookTable() { return kHooks; }

}  // namespace vorn::driver
