#include "core/entry/engine_entry.h"

#include <string>

#include "core/boot/boot_device.h"
#include "core/boot/legacy_bios.h"
#include "core/boot/legacy_device_order.h"
#include "core/hii/hii_protocols.h"
#include "core/hii/hii_strings.h"
#include "core/hooks/hook_table.h"
#include "core/logo/bgrt.h"
#include "core/passwords/drive_security.h"
#include "core/passwords/security_links.h"
#include "core/passwords/setup_passwords.h"
#include "core/platform/platform_state.h"
#include "core/post/boot_flow.h"
#include "core/post/post_flow.h"
#include "core/post/post_neighbours.h"
#include "core/post/post_popups.h"
#include "core/post/post_run.h"
#include "core/post/post_screen.h"
#include "core/post/post_services.h"
#include "core/screen/screen_buffer.h"
#include "core/setup_data/setup_data.h"
#include "core/trace/trace.h"
#include "core/variables/var_cache.h"
#include "core/variables/var_cache_state.h"
#include "forms/browser/form_browser.h"
#include "forms/browser/setup_enter.h"
#include "forms/health/driver_health.h"
#include "forms/logic/driver_callback.h"
#include "forms/logic/form_logic.h"
#include "forms/parse/engine_links.h"
#include "forms/parse/parse_manager.h"
#include "platform/hw/board_registers.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/console.h"
#include "platform/uefi/protocols/hii.h"
#include "resources/string_tokens.h"

namespace vorn::engine {
namespace {

// The languages the start-up report reads the engine's language name in.
constexpr std::u16string_view kReportLanguages[] = {u"en-US", u"fr-FR"};

// Registers the package list the firmware found in the image's resources. Without one the engine
// runs with no HII handle of its own, and its string lookups find nothing.
void RegisterOwnPackageList(efi::Handle image) {
  void* list = nullptr;
  const efi::Status opened = fw::Boot().OpenProtocol(image, &efi::kHiiPackageListProtocolGuid, &list, image, nullptr,
                                                     efi::open_protocol::kGetProtocol);
  if (efi::IsError(opened) || list == nullptr) return;
  auto database = fw::LocateProtocol<efi::HiiDatabaseProtocol>(efi::kHiiDatabaseProtocolGuid);
  if (!database) return;
  efi::HiiHandle handle = nullptr;
  if (efi::IsError((*database)->NewPackageList(*database, static_cast<const efi::HiiPackageListHeader*>(list), nullptr,
                                               &handle)))
    return;
  SetEngineHiiHandle(handle);
}

// The text browser draws the engine's own title and version lines, whatever the setup data says.
void ForceScreenTextTokens(ScreenTextRecord& record) {
  if (record.titleToken != strings::kSetupTitleLine) record.titleToken = strings::kSetupTitleLine;
  if (record.versionToken != strings::kVersionLine) record.versionToken = strings::kVersionLine;
}

// Locates and checks the setup data; setup data that cannot be used is let go at once.
Result<void> FindSetupData(efi::Handle image) {
  SetupData& data = EngineSetupData();
  TRY(data.Locate(image));
  if (auto read = data.ReadHeader(); !read) {
    data.Release();
    return read;
  }
  ForceScreenTextTokens(*data.Tables().screenText);
  return Ok();
}

// The engine's language name in a language, printable in the ASCII trace: characters beyond ASCII
// are written as \uXXXX.
std::string LanguageNameFor(std::u16string_view language) {
  constexpr char16_t kFirstBeyondAscii = 0x80;
  const auto name = HiiStringGet(EnginePackage(), strings::kLanguageName, language);
  if (!name) return "(none)";
  std::string out;
  for (char16_t c : *name) out += c < kFirstBeyondAscii ? std::string(1, char(c)) : AsciiFormat("\\u%04x", unsigned(c));
  return out;
}

// One start-up line for the debug port: what the setup data holds and that the engine's own
// strings are there.
void ReportStart() {
  const EngineTables& tables = EngineSetupData().Own();
  TraceDebugMessage(trace_level::kInfo, "Vorn setup: setup data with %u pages, %u variables; language %a / %a\n",
                    tables.pages.Count(), tables.variables.Count(), LanguageNameFor(kReportLanguages[0]),
                    LanguageNameFor(kReportLanguages[1]));
}

// The engine's protocols, all on one new handle: the POST services first, then the engine's Form
// Browser2 as it arrives and the boot-logo invalidation. Without the POST services the board
// cannot hand the boot over, and the others are not installed; the entry goes on, watching its
// consoles, so that another driver's SendForm still finds the POST screen.
void InstallEngineProtocols() {
  if (auto installed = PostServicesInstall(); !installed) {
    TraceDebugMessage(trace_level::kError, "Vorn setup: POST services not installed (%r)\n", installed.status());
    return;
  }
  efi::Handle& engineHandle = EnginePostServices().handle;
  if (auto installed = FormBrowser2Install(engineHandle); !installed)
    TraceDebugMessage(trace_level::kError, "Vorn setup: no Form Browser2 (%r)\n", installed.status());
  (void)BootLogoInvalidateInstall(&engineHandle);
}

// Leaves the console as a cleared screen without a cursor.
void ClearConsole() {
  efi::SimpleTextOutputProtocol* console = fw::System().conOut;
  if (console == nullptr) return;
  console->Reset(console, false);
  console->ClearScreen(console);
  console->EnableCursor(console, false);
}

}  // namespace

efi::Status EngineEntry(efi::Handle image, efi::SystemTable* system) {
  fw::Bind(image, system);
  // A board that simulates its registers answers them from here on; a real board has no such protocol.
  hw::ForwardToBoardRegisters();
  RegisterOwnPackageList(image);
  if (auto located = HiiLocateProtocols(); !located) return located.status();
  if (auto found = FindSetupData(image); !found) {
    TraceDebugMessage(trace_level::kError, "Vorn setup: no usable setup data (%r)\n", found.status());
    return EngineTeardown(found.status());
  }
  // Made once the setup data is found, so that a driver without it leaves nothing behind.
  if (auto buffers = ScreenBufferAllocate(); !buffers) return buffers.status();
  FormsParserInstall();
  FormLogicInstall();
  // The cache, the defaults and the boot manager reach the legacy order and the drives through these.
  LegacyOrderLink();
  SecurityLink();
  SetupPasswordsProtect();
  if (auto loaded = VarCacheLoad(); !loaded) return loaded.status();
  HookDispatch(HookId::HOOK_ENGINE_INIT, EngineInitDefault);
  EnginePostFlow().status = PostStatus::Entry;
  PostBootNeighboursLink();
  SetupEnterBootLink();
  PostPopupsLink();
  ReportStart();
  InstallEngineProtocols();
  if (auto watched = ConsoleNotificationsRegister(); !watched) {
    const efi::Handle engineHandle = EnginePostServices().handle;
    PostServicesUninstall();
    // An engine that cannot start leaves SendForm to the browser it replaced.
    FormBrowser2Withdraw(engineHandle);
    return watched.status();
  }
  return status::kSuccess;
}

efi::Status EngineTeardown(efi::Status status) {
  RefreshEventsClose();
  // The drivers hear that their forms close while their values are still cached.
  if (FormsParsed()) CallbacksInvokeAll(efi::browser_action::kFormClose);
  VarCacheFreeWorking();
  HiiParseRelease();
  ReleaseCachedPlatformLanguage();
  ClearConsole();
  return status;
}

void EngineRelease() {
  EngineTeardown(status::kSuccess);
  FormLogicRelease();
  DriverHealthRelease();
  BootStateRelease();
  DriveSecurityRelease();
  PostPopupsRelease();
  BootFlowMessageRelease();
  PlatformHookStateRelease();
  LegacyBiosForget();
  EngineFormBrowser().replaced.clear();
  hw::StopForwardingToBoardRegisters();
}

}  // namespace vorn::engine
