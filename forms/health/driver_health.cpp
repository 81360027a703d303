#include "forms/health/driver_health.h"

#include <array>

#include "core/boot/device_path_text.h"
#include "core/hii/hii_protocols.h"
#include "core/hii/hii_strings.h"
#include "core/links/form_engine.h"
#include "core/util/text.h"
#include "forms/browser/form_display.h"
#include "forms/records/form_tables.h"
#include "platform/base/format.h"
#include "platform/services/firmware.h"
#include "platform/services/variables.h"
#include "platform/uefi/protocols/misc.h"
#include "platform/uefi/protocols/post_services.h"
#include "resources/string_tokens.h"

namespace vorn::engine {
namespace {

using efi::DriverHealthStatus;

constexpr std::array<std::u16string_view, efi::kDriverHealthStatusCount> kStatusTexts = {
    u"Healthy", u"Repair Required", u"Configuration Required", u"Failed", u"Reconnect Required", u"Reboot Required",
};

constexpr std::u16string_view kColumnGap = u"     ";
constexpr efi::StringId kNoString = 0xFFFF;

// What GetHealthStatus answered.
struct Health {
  uint32_t status = 0;
  efi::DriverHealthHiiMessage* messages = nullptr;
  efi::HiiHandle form = nullptr;
};

Result<Health> AskHealth(efi::DriverHealthProtocol* protocol, efi::Handle controller, efi::Handle child) {
  DriverHealthStatus status = DriverHealthStatus::Healthy;
  Health health;
  void* form = nullptr;
  TRY_STATUS(protocol->GetHealthStatus(protocol, controller, child, &status, &health.messages, &form));
  health.form = static_cast<efi::HiiHandle>(form);
  health.status = uint32_t(status);
  return health;
}

// The first language of a Component Name 2 language list ("en-US;fr-FR" -> "en-US").
std::string FirstLanguage(const char* languages) {
  if (languages == nullptr) return {};
  const std::string_view all(languages);
  return std::string(all.substr(0, all.find(';')));
}

efi::ComponentName2Protocol* ComponentName(efi::Handle driver) {
  return fw::HandleProtocol<efi::ComponentName2Protocol>(driver, efi::kComponentName2ProtocolGuid).value_or(nullptr);
}

std::optional<std::u16string> DriverName(efi::Handle driver) {
  if (efi::ComponentName2Protocol* names = ComponentName(driver)) {
    const std::string language = FirstLanguage(names->supportedLanguages);
    efi::Char16* name = nullptr;
    if (!efi::IsError(names->GetDriverName(names, language.c_str(), &name)) && name != nullptr)
      return std::u16string(WideView(name));
  }
  if (auto path = fw::HandleProtocol<efi::DevicePathProtocol>(driver, efi::kDevicePathProtocolGuid))
    if (auto text = DevicePathToDisplayText(*path)) return *text;
  return std::nullopt;
}

std::u16string WithStatus(std::u16string name, uint32_t status) {
  const auto text = DriverHealthStatusText(status);
  if (!text) return name;
  return name + std::u16string(kColumnGap) + std::u16string(*text);
}

struct FoundDriver {
  efi::Handle handle;
  efi::DriverHealthProtocol* protocol;
};

// The index counts the handles whose protocol can be had.
std::optional<FoundDriver> DriverAt(uint32_t index) {
  auto handles = fw::LocateHandles(efi::kDriverHealthProtocolGuid);
  if (!handles) return std::nullopt;
  uint32_t seen = 0;
  for (efi::Handle handle : *handles) {
    auto protocol = fw::HandleProtocol<efi::DriverHealthProtocol>(handle, efi::kDriverHealthProtocolGuid);
    if (!protocol) continue;
    if (seen++ == index) return FoundDriver{handle, *protocol};
  }
  return std::nullopt;
}

Result<fw::HandleBuffer> AllHandles() {
  uintptr_t count = 0;
  efi::Handle* handles = nullptr;
  TRY_STATUS(fw::Boot().LocateHandleBuffer(efi::LocateSearchType::AllHandles, nullptr, nullptr, &count, &handles));
  return fw::HandleBuffer(handles, count);
}

void ShowMessages(const Health& health) { DriverHealthMessagesShow(health.messages); }

bool Confirm(efi::StringId message) { return FormConfirm(ConfirmationBox{strings::kDriverHealthTitle, message}); }

// The driver's form becomes reachable from the line: the line leads to its first page, which is
// no longer hidden and hangs under the line's page.
void OpenConfigurationForm(ControlRecord& control, efi::HiiHandle form) {
  FormsView& forms = Forms();
  for (uint32_t i = 0; i < forms.PageCount(); ++i) {
    PageRecord* page = forms.Page(i);
    if (page == nullptr || page->hiiHandle != form) continue;
    control.refPageIndex = uint16_t(i);
    page->flags &= ~page_flag::kHidden;
    page->parentIndex = control.pageIndex;
    return;
  }
}

void RepairAndReport(DriverHealthState& state, const DriverHealthNode& node, ControlRecord& control);

void Configure(const Health& health, ControlRecord& control) {
  if (health.form == nullptr) return;
  ShowMessages(health);
  OpenConfigurationForm(control, health.form);
}

void Reconnect(const DriverHealthNode& node) {
  if (!Confirm(strings::kDriverHealthReconnect)) return;
  fw::Boot().DisconnectController(node.controller, nullptr, nullptr);
  fw::Boot().ConnectController(node.controller, nullptr, nullptr, true);
}

void Reboot(DriverHealthState& state) {
  if (!Confirm(strings::kDriverHealthReboot)) return;
  for (const DriverHealthNode& node : state.controllers)
    if (node.status == uint32_t(DriverHealthStatus::RepairRequired))
      state.protocol->Repair(state.protocol, node.controller, node.child, nullptr);
  DriverHealthRelease();
  fw::System().runtimeServices->ResetSystem(efi::ResetType::Cold, status::kSuccess, 0, nullptr);
}

void RepairAndReport(DriverHealthState& state, const DriverHealthNode& node, ControlRecord& control) {
  if (efi::IsError(state.protocol->Repair(state.protocol, node.controller, node.child, nullptr))) return;
  auto health = AskHealth(state.protocol, node.controller, node.child);
  if (!health) return;
  if (health->status == uint32_t(DriverHealthStatus::ConfigurationRequired))
    Configure(*health, control);
  else
    ShowMessages(*health);
}

}  // namespace

DriverHealthState& EngineDriverHealth() {
  static DriverHealthState state;
  return state;
}

std::optional<std::u16string_view> DriverHealthStatusText(uint32_t status) {
  if (status >= kStatusTexts.size()) return std::nullopt;
  return kStatusTexts[status];
}

std::optional<std::u16string> DriverHealthDriverText(uint32_t index) {
  const auto driver = DriverAt(index);
  if (!driver) return std::nullopt;
  auto name = DriverName(driver->handle);
  if (!name) return WideFormat(u"Driver At Handle %x", uintptr_t(driver->handle));
  const auto health = AskHealth(driver->protocol, nullptr, nullptr);
  if (!health) return *name;
  return WithStatus(*name, health->status);
}

uint16_t DriverHealthControllerListBuild(uint32_t index) {
  DriverHealthState& state = EngineDriverHealth();
  const auto driver = DriverAt(index);
  if (!driver) return 0;
  state.driver = driver->handle;
  state.protocol = driver->protocol;
  auto handles = AllHandles();
  if (!handles) return 0;
  for (efi::Handle controller : *handles) {
    const auto health = AskHealth(state.protocol, controller, nullptr);
    if (!health) continue;
    state.controllers.push_back({controller, nullptr, health->status});
    for (efi::Handle child : *handles)
      if (auto childHealth = AskHealth(state.protocol, controller, child))
        state.controllers.push_back({controller, child, childHealth->status});
  }
  return uint16_t(state.controllers.size());
}

Result<void> DriverHealthControllersBuild(uint32_t index) {
  DriverHealthRelease();
  const uint64_t count = DriverHealthControllerListBuild(index);
  return fw::VariableWrite(kDriverHealthCountName, kDriverHealthCountGuid, efi::variable_attribute::kBootServiceAccess,
                           AsBytes(&count, sizeof count));
}

std::optional<std::u16string> DriverHealthControllerText(DriverHealthNode& node) {
  DriverHealthState& state = EngineDriverHealth();
  if (state.protocol == nullptr) return std::nullopt;
  const auto health = AskHealth(state.protocol, node.controller, node.child);
  if (!health) return std::nullopt;
  node.status = health->status;
  std::optional<std::u16string> name;
  if (efi::ComponentName2Protocol* names = ComponentName(state.driver)) {
    const std::string language = FirstLanguage(names->supportedLanguages);
    efi::Char16* text = nullptr;
    if (!efi::IsError(names->GetControllerName(names, node.controller, node.child, language.c_str(), &text)) &&
        text != nullptr)
      name = std::u16string(WideView(text));
  }
  if (!name) name = WideFormat(u"Controller %x Child %x", uintptr_t(node.controller), uintptr_t(node.child));
  return WithStatus(*name, node.status);
}

std::u16string DriverHealthMessagesJoin(const efi::DriverHealthHiiMessage* list) {
  std::u16string joined;
  if (list == nullptr) return joined;
  for (size_t i = 0; i < kDriverHealthMessageLimit && list[i].hiiHandle != nullptr; ++i) {
    if (list[i].stringId == kNoString) continue;
    if (auto text = HiiStringGet(list[i].hiiHandle, list[i].stringId)) joined += *text + u"\n";
  }
  return joined;
}

void DriverHealthMessagesShow(const efi::DriverHealthHiiMessage* list) {
  auto* box = EngineDisplayLinks().messageBox;
  if (box == nullptr) return;
  const auto title = HiiStringGet(EnginePackage(), strings::kDriverHealthTitle).value_or(u"");
  box(title, DriverHealthMessagesJoin(list));
}

void DriverHealthControllerProcess(ControlRecord& control, uint32_t index) {
  DriverHealthState& state = EngineDriverHealth();
  if (state.protocol == nullptr || index >= state.controllers.size()) return;
  // The messages and questions go through the POST services; without them nothing is acted on.
  if (!fw::LocateProtocol<efi::PostServicesProtocol>(efi::kPostServicesProtocolGuid)) return;
  const DriverHealthNode node = state.controllers[index];
  switch (DriverHealthStatus(node.status)) {
    case DriverHealthStatus::Healthy:
    case DriverHealthStatus::Failed:
      if (auto health = AskHealth(state.protocol, node.controller, node.child)) ShowMessages(*health);
      break;
    case DriverHealthStatus::RepairRequired: RepairAndReport(state, node, control); break;
    case DriverHealthStatus::ConfigurationRequired:
      if (auto health = AskHealth(state.protocol, node.controller, node.child)) Configure(*health, control);
      break;
    case DriverHealthStatus::ReconnectRequired: Reconnect(node); break;
    case DriverHealthStatus::RebootRequired: Reboot(state); break;
    default: break;  // a status no driver may report asks for nothing
  }
}

void DriverHealthRelease() { EngineDriverHealth() = DriverHealthState{}; }

}  // namespace vorn::engine
