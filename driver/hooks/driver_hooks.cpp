#include "driver/hooks/driver_hooks.h"

#include "core/boot/boot_menu.h"
#include "core/boot/boot_now.h"
#include "core/boot/drive_names.h"
#include "core/hooks/color_scheme.h"
#include "core/input/action_map.h"
#include "core/logo/gop_mode.h"
#include "core/logo/post_logos.h"
#include "core/passwords/drive_security.h"
#include "core/passwords/setup_password_checks.h"
#include "core/passwords/setup_passwords.h"
#include "core/platform/platform_hooks.h"
#include "core/post/key_poll.h"
#include "core/post/post_run.h"
#include "core/save/load_defaults.h"
#include "features/board/setup_services.h"
#include "pages/engine_bridge/text_control_overrides.h"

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
constexpr HookHandler kLoadDefaults[] = {engine::LoadDefaultValuesHook};
constexpr HookHandler kColorScheme[] = {engine::ColorSchemeDefaults};
constexpr HookHandler kBootMenu[] = {engine::BootMenuHookShow};
constexpr HookHandler kKeyToAction[] = {engine::KeyToAction};
constexpr HookHandler kClickToAction[] = {engine::ClickToAction};

constexpr HookHandler kPostLogo[] = {engine::QuietLogoShow,        engine::PostTextLineBlank,
                                     engine::PlatformResetPending, engine::LargeScreenLogoShow,
                                     engine::ConsoleInReadySignal, engine::LargeScreenLogoBlank};
constexpr HookHandler kPostPassword[] = {engine::PostPasswordCheck, engine::HddSecInit};
constexpr HookHandler kSetupEnter[] = {engine::SetupEnterPasswordCheck, engine::HardDriveOptionNamesRefresh,
                                       engine::SetupEnterPlatformCall};
constexpr HookHandler kEngineInit[] = {engine::EngineInitDefault, engine::PostKeyServiceInstall};
constexpr HookHandler kPostKeyPoll[] = {engine::PostKeyPollHook, engine::PlatformKeyPoll};
constexpr HookHandler kLegacyBootBefore[] = {kHookStub, engine::GopModeFromEdid, engine::LegacyRegionCleanup};
constexpr HookHandler kLegacyBootAfter[] = {engine::LastBootClear, kHookStub, engine::LegacyBootRetry};
constexpr HookHandler kEfiBootBefore[] = {engine::SetupTimerCancel, engine::GopModeFromEdid,
                                          engine::LegacyRegionTablesCopy, engine::BootNotifyBefore,
                                          engine::OsLoaderRedirect};
constexpr HookHandler kEfiBootAfter[] = {kHookStub, engine::BootNotifyAfter};
constexpr HookHandler kSaveAfter[] = {kHookStub, engine::UpdateCountIncrement};
constexpr HookHandler kDefaultsAfter[] = {kHookStub, engine::SecureVarStateRefresh, engine::TpmPageRefresh};
constexpr HookHandler kPasswordEncode[] = {engine::PasswordEncode};
constexpr HookHandler kDiscardAfter[] = {kHookStub, engine::SecureVarStateRefresh};
constexpr HookHandler kBootMenuSelection[] = {engine::BootMenuMarkAndBoot};
constexpr HookHandler kResetBefore[] = {engine::ResetCmosFlagClear, kHookStub, kHookStub, kHookStub,
                                        engine::DriveSettingsPreservationOff};
constexpr HookHandler kSetupPagesInit[] = {engine::PageFlagEdits, pages::GuiPatchEngineTextControls};
constexpr HookHandler kLogoAfter[] = {kHookStub, engine::ConsoleInReadySignal};
constexpr HookHandler kSetupServicesInit[] = {kHookStub, kHookStub, engine::SaveFixupsRegister,
                                              features::SetupServicesInstall};

constexpr HookEntry kHooks[] = {
    {HookId::HOOK_POST_LOGO, kPostLogo},
    {HookId::HOOK_POST_PASSWORD, kPostPassword},
    {HookId::HOOK_SETUP_ENTER, kSetupEnter},
    {HookId::HOOK_BOOT_START, kStubOnly},
    {HookId::HOOK_ENGINE_INIT, kEngineInit},
    {HookId::HOOK_POST_START, kStubOnly},
    {HookId::HOOK_KEY_TO_ACTION, kKeyToAction},
    {HookId::HOOK_POST_KEY_POLL, kPostKeyPoll},
    {HookId::HOOK_LEGACY_BOOT_BEFORE, kLegacyBootBefore},
    {HookId::HOOK_LEGACY_BOOT_AFTER, kLegacyBootAfter},
    {HookId::HOOK_EFI_BOOT_BEFORE, kEfiBootBefore},
    {HookId::HOOK_EFI_BOOT_AFTER, kEfiBootAfter},
    {HookId::HOOK_SAVE_AFTER, kSaveAfter},
    {HookId::HOOK_DEFAULTS_AFTER, kDefaultsAfter},
    {HookId::HOOK_POST_WAIT_IDLE, kStubOnly},
    {HookId::HOOK_SPARE_10, kStubOnly},
    {HookId::HOOK_SPARE_11, kStubOnly},
    {HookId::HOOK_SPARE_12, kStubOnly},
    {HookId::HOOK_SPARE_13, kStubOnly},
    {HookId::HOOK_PASSWORD_ENCODE, kPasswordEncode},
    {HookId::HOOK_COLOR_SCHEME, kColorScheme},
    {HookId::HOOK_KEY_REFUSED, kStubOnly},
    {HookId::HOOK_USER_DEFAULTS_AFTER, kStubOnly},
    {HookId::HOOK_DEFAULT_ORDERS_AFTER, kStubOnly},
    {HookId::HOOK_DISCARD_AFTER, kDiscardAfter},
    {HookId::HOOK_VARIABLE_SET_AFTER, kStubOnly},
    {HookId::HOOK_BOOT_MENU, kBootMenu},
    {HookId::HOOK_BOOT_MENU_SELECTION, kBootMenuSelection},
    // Loading the default values.
    {HookId::HOOK_LOAD_DEFAULTS, kLoadDefaults},
    {HookId::HOOK_RESET_BEFORE, kResetBefore},
    {HookId::HOOK_CLICK_TO_ACTION, kClickToAction},
    {HookId::HOOK_BOOT_NOW_BEFORE, kStubOnly},
    {HookId::HOOK_POST_SCREEN_READY, kStubOnly},
    // The graphical pages' handler joins after the page flag edits.
    {HookId::HOOK_SETUP_PAGES_INIT, kSetupPagesInit},
    {HookId::HOOK_LOGO_AFTER, kLogoAfter},
    {HookId::HOOK_SPARE_24, kStubOnly},
    {HookId::HOOK_QUIET_BOOT_EXIT, kStubOnly},
    // The setup services protocol joins after the save-time fix-ups.
    {HookId::HOOK_SETUP_SERVICES_INIT, kSetupServicesInit},
    {HookId::HOOK_SPARE_27, kNone},
};
static_assert(engine::HookTableIsWellFormed(kHooks));
static_assert(std::size(kHooks) == uint32_t(engine::kLastHook) - uint32_t(engine::kFirstHook) + 1);

}  // namespace

engine::HookTable DriverHookTable() { return kHooks; }

}  // namespace vorn::driver
