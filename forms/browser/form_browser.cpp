#include "forms/browser/form_browser.h"

#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "core/boot/boot_options.h"
#include "core/hii/hii_protocols.h"
#include "core/post/post_flow.h"
#include "core/post/post_screen.h"
#include "core/trace/trace.h"
#include "core/util/config_hex.h"
#include "core/util/text.h"
#include "core/variables/setup_variable.h"
#include "core/variables/var_cache.h"
#include "core/variables/var_cache_state.h"
#include "core/variables/variable_records.h"
#include "forms/browser/form_display.h"
#include "forms/browser/setup_enter.h"
#include "forms/config/config_variable.h"
#include "forms/config/driver_context.h"
#include "forms/parse/parse_manager.h"
#include "forms/records/form_tables.h"
#include "forms/records/variable_naming.h"
#include "forms/text/text_application.h"
#include "platform/base/format.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/console.h"

namespace vorn::engine {
namespace {

constexpr std::u16string_view kOffsetField = u"OFFSET=";
constexpr std::u16string_view kWidthField = u"&WIDTH=";
constexpr std::u16string_view kValueField = u"&VALUE=";

constexpr std::u16string_view kNestedTitle = u"SendForm Unsupported";
constexpr std::u16string_view kNestedText = u"SendForm Not suppored Nestedly or from Valid Setup Context!";

// ---- Selecting the variable -------------------------------------------------------------------

bool IsBufferStore(const VariableRecord& record) {
  return (record.flags & (variable_flag::kEfiStore | variable_flag::kNameValue)) == 0;
}

// The buffer store of that GUID and name; one of the current Config Access context's package
// list wins over the others, else the last one listed.
Result<uint32_t> VariableByName(const efi::Guid& guid, const efi::Char16* name) {
  if (name == nullptr) return Fail(status::kNotFound);
  const std::u16string_view wanted = WideView(name);
  const efi::HiiHandle context = ConfigContextCurrent().handle;
  std::optional<uint32_t> found;
  for (uint32_t i = 0; i < VariableCount(); ++i) {
    const VariableRecord& record = *VariableRecordAt(i).value();
    if (record.guid != guid || !IsBufferStore(record) || VariableName(record) != wanted) continue;
    if (record.hiiHandle == context) return i;
    found = i;
  }
  if (!found) return Fail(status::kNotFound);
  return *found;
}

// The variable a BrowserCallback is about: named, or the one the driver is being asked about.
Result<uint32_t> CallbackVariable(const efi::Guid* guid, const efi::Char16* name) {
  if (VariableCount() == 0) return Fail(status::kNotFound);
  if (guid != nullptr) return VariableByName(*guid, name);
  const uint32_t index = ConfigContextCurrent().variableIndex;
  auto record = VariableRecordAt(index);
  if (!record) return Fail(status::kNotFound);
  if (((*record)->flags & variable_flag::kEfiStore) != 0) return Fail(status::kInvalidParameter);
  return index;
}

// ---- Retrieving and setting -------------------------------------------------------------------

Result<efi::HiiConfigRoutingProtocol*> Routing() {
  if (Hii().configRouting == nullptr) TRY(HiiLocateProtocols());
  return Hii().configRouting;
}

struct PoolText {
  efi::Char16* text = nullptr;
  ~PoolText() { fw::FreeAndNull(text); }
};

// The cached value as "OFFSET=0&WIDTH=..&VALUE=..", sized for the caller's buffer.
Result<void> RetrieveValue(const std::u16string& header, const VariableRecord& record, const VarCacheEntry& value,
                           uintptr_t& resultsSize, efi::Char16* results) {
  const std::u16string request = header + WideFormat(u"&OFFSET=0&WIDTH=%x", uint64_t(record.size));
  efi::HiiConfigRoutingProtocol* routing = TRY(Routing());
  PoolText config;
  efi::Char16* progress = nullptr;
  TRY_STATUS(
      routing->BlockToConfig(routing, request.c_str(), value.View().data(), value.Size(), &config.text, &progress));
  const std::u16string_view whole = WideView(config.text);
  const size_t skip = header.size() + 1;  // the header and its '&'
  if (whole.size() < skip) return Fail(status::kNotFound);
  const std::u16string_view answer = whole.substr(skip);
  const uintptr_t needed = (answer.size() + 1) * sizeof(char16_t);
  const uintptr_t given = resultsSize;
  resultsSize = needed;
  if (given < needed) return Fail(status::kBufferTooSmall);
  std::memcpy(results, answer.data(), answer.size() * sizeof(char16_t));
  results[answer.size()] = u'\0';
  return Ok();
}

// The hexadecimal number right behind `field` at or after `from`, and where it ends.
struct Field {
  uint64_t value = 0;
  size_t end = 0;
};
Result<Field> NumberAfter(std::u16string_view text, std::u16string_view field, size_t from) {
  const size_t at = text.find(field, from);
  if (at == std::u16string_view::npos) return Fail(status::kInvalidParameter);
  const size_t start = at + field.size();
  const HexSpan span = MeasureHex(text.substr(start));
  if (span.digits == 0 || span.bytes > sizeof(uint64_t)) return Fail(status::kInvalidParameter);
  uint64_t value = 0;
  TRY(HexTextToNumberBytes(text.substr(start), MutableBytes(reinterpret_cast<uint8_t*>(&value), sizeof value)));
  return Field{value, start + span.digits};
}

// Applies each "OFFSET=..&WIDTH=..&VALUE=.." block of a response at its offset in `value`. A
// block that reaches past the value is refused, and so is a response without any block.
Result<void> ApplyBlocks(std::u16string_view response, MutableBytes value) {
  size_t at = 0;
  bool applied = false;
  while ((at = response.find(kOffsetField, at)) != std::u16string_view::npos) {
    const Field offset = TRY(NumberAfter(response, kOffsetField, at));
    const Field width = TRY(NumberAfter(response, kWidthField, offset.end));
    const size_t digitsAt = response.find(kValueField, width.end);
    if (digitsAt == std::u16string_view::npos) return Fail(status::kInvalidParameter);
    if (offset.value > value.size() || width.value > value.size() - offset.value)
      return Fail(status::kInvalidParameter);
    const std::u16string_view digits = response.substr(digitsAt + kValueField.size());
    const HexSpan span = MeasureHex(digits);
    if (span.bytes > width.value) return Fail(status::kInvalidParameter);
    MutableBytes target = value.subspan(offset.value, width.value);
    std::memset(target.data(), 0, target.size());
    TRY(HexTextToNumberBytes(digits, target));
    at = digitsAt + kValueField.size() + span.digits;
    applied = true;
  }
  if (!applied) return Fail(status::kInvalidParameter);
  return Ok();
}

// The legacy device order follows the legacy group the page shows; while that group's option
// is gone, a driver's change to it has nowhere to go.
bool LegacyGroupPresent() {
  const BootOptionRecord* group = EngineBootOptions().selectedLegacyGroup;
  return group != nullptr && BootOptionFind(group->number) == group;
}

Result<void> SetValue(uint32_t index, std::u16string_view response, VarCacheEntry& copy) {
  TRY(ApplyBlocks(response, copy.Span()));
  if (index == uint32_t(SetupVariable::LegacyDeviceOrder) && !LegacyGroupPresent()) return Ok();
  return VarCacheSetValue(index, 0, copy.View());
}

Result<void> Callback(uintptr_t* resultsSize, efi::Char16* results, bool retrieve, const efi::Guid* guid,
                      const efi::Char16* name) {
  const DriverCallState& calls = EngineDriverCalls();
  if (!calls.insideDriverCallback && !calls.callbackSweep) return Fail(status::kUnsupported);
  if (resultsSize == nullptr || (*resultsSize != 0 && results == nullptr)) return Fail(status::kInvalidParameter);

  const uint32_t index = TRY(CallbackVariable(guid, name));
  const VariableRecord& record = *TRY(VariableRecordAt(index));
  if (IsNameValueStore(record)) return Fail(status::kUnsupported);
  if (EngineVariables().working.At(index) == nullptr) return Fail(status::kNotFound);
  VarCacheEntry copy = TRY(VarCacheCopyOut(index));
  if (copy.Size() == 0) return Fail(status::kNotFound);
  const std::u16string header = TRY(ConfigHeaderGet(record));
  if (retrieve) return RetrieveValue(header, record, copy, *resultsSize, results);
  if (results == nullptr) return Fail(status::kInvalidParameter);
  auto set = SetValue(index, WideView(results), copy);
  if (!set) *resultsSize = 0;
  return set;
}

efi::Status EFIAPI BrowserCallback(const efi::FormBrowser2Protocol*, uintptr_t* resultsSize, efi::Char16* results,
                                   efi::Boolean retrieve, const efi::Guid* guid, const efi::Char16* name) {
  return Callback(resultsSize, results, retrieve != 0, guid, name).status();
}

// ---- SendForm ---------------------------------------------------------------------------------

void ShowMessage(std::u16string_view title, std::u16string_view text) {
  if (auto* box = EngineDisplayLinks().messageBox) box(title, text);
  TraceDebugMessage(trace_level::kInfo, "Vorn setup: SendForm refused while a display runs\n");
}

// The handles among those given whose package lists carry forms.
std::vector<efi::HiiHandle> HandlesWithForms(std::span<efi::HiiHandle> handles) {
  std::vector<efi::HiiHandle> kept;
  for (efi::HiiHandle handle : handles)
    if (HiiExportFormsPackage(handle)) kept.push_back(handle);
  return kept;
}

void ResetConsoleInput() {
  efi::SimpleTextInputProtocol* input = fw::System().conIn;
  if (input != nullptr) input->Reset(input, false);
}

// Runs the display at application priority, as the front end needs, and gives the caller its
// own priority back afterwards.
efi::Status RunAtApplicationPriority() {
  const efi::Tpl caller = fw::Boot().RaiseTpl(efi::tpl::kHighLevel);
  fw::Boot().RestoreTpl(efi::tpl::kApplication);
  const efi::Status result = FormDisplayRun();
  if (caller > efi::tpl::kApplication) {
    (void)fw::Boot().RaiseTpl(caller);
  }
  return result;
}

// A SendForm that comes before the consoles made the POST screen draws it, and asks for the
// POST password, first.
void PostScreenEnsure() {
  PostScreenState& screen = EnginePostScreen();
  if (screen.screenSetUp) return;
  PostScreenSetup();
  if (!screen.keyPollStarted) {
    screen.keyPollStarted = true;
    PostRunPasswordAndKeyPoll();
  }
}

// The display owns the keys while it runs: the POST key poll stops, and a key it would have
// taken for "enter setup" must not change what the POST flow does after the run.
efi::Status RunWithoutKeyPoll() {
  PostFlowState& flow = EnginePostFlow();
  const bool enterSetup = flow.enterSetupRequested;
  PostKeyPollStop();
  const efi::Status result = RunAtApplicationPriority();
  flow.enterSetupRequested = enterSetup;
  return result;
}

efi::Status SendFormRunDisplay() {
  if (EngineVariables().working.Count() == 0) {
    VarCacheFreeOriginal();
    if (auto loaded = VarCacheLoad(); !loaded) return loaded.status();
  }
  VersionStringsFormat();
  ResetConsoleInput();
  return RunWithoutKeyPoll();
}

// SendForm runs one display at a time, and never inside setup or the text browser.
bool DisplayBusy() { return EngineFormBrowser().displayRunning || ui::UiApplicationInstance() != nullptr; }

efi::Status EFIAPI SendForm(const efi::FormBrowser2Protocol*, efi::HiiHandle* handles, uintptr_t handleCount,
                            const efi::Guid* formSetGuid, efi::FormId, const efi::ScreenDescriptor*,
                            efi::BrowserActionRequest* actionRequest) {
  FormBrowserState& browser = EngineFormBrowser();
  if (actionRequest != nullptr) *actionRequest = efi::browser_request::kNone;
  if (DisplayBusy()) {
    ShowMessage(kNestedTitle, kNestedText);
    return status::kUnsupported;
  }
  if (handles == nullptr || handleCount == 0) return status::kInvalidParameter;
  PostScreenEnsure();

  browser.sendFormHandles = HandlesWithForms(std::span(handles, handleCount));
  browser.sendFormSet = formSetGuid != nullptr ? *formSetGuid : efi::Guid{};
  browser.lastActionRequest = efi::browser_request::kNone;
  efi::Status result = status::kNotFound;
  if (!browser.sendFormHandles.empty()) result = SendFormRunDisplay();
  browser.sendFormHandles.clear();
  VarCacheFreeOriginal();
  if (actionRequest != nullptr) *actionRequest = browser.lastActionRequest;
  return result;
}

constexpr efi::FormBrowser2Protocol kFormBrowser2 = {SendForm, BrowserCallback};

// ---- Action requests --------------------------------------------------------------------------

void CallIfSet(void (*link)()) {
  if (link != nullptr) link();
}
void CallIfSet(void (*link)(uint32_t), uint32_t page) {
  if (link != nullptr) link(page);
}

}  // namespace

FormBrowserState& EngineFormBrowser() {
  static FormBrowserState state;
  return state;
}

FormDisplayLinks& EngineDisplayLinks() {
  static FormDisplayLinks links;
  return links;
}

const efi::FormBrowser2Protocol& EngineFormBrowser2() { return kFormBrowser2; }

void FormBrowser2RemoveExisting() {
  auto handles = fw::LocateHandles(efi::kFormBrowser2ProtocolGuid);
  if (!handles) return;
  for (efi::Handle handle : *handles) {
    void* instance = nullptr;
    if (efi::IsError(fw::Boot().HandleProtocol(handle, &efi::kFormBrowser2ProtocolGuid, &instance))) continue;
    // Every other browser goes, each from the handle it sits on; the engine's own stays.
    if (instance == &kFormBrowser2) continue;
    if (efi::IsError(
            fw::Boot().UninstallMultipleProtocolInterfaces(handle, &efi::kFormBrowser2ProtocolGuid, instance, nullptr)))
      continue;
    EngineFormBrowser().replaced.push_back({handle, instance});
  }
}

void FormBrowser2Withdraw(efi::Handle handle) {
  (void)fw::Boot().UninstallMultipleProtocolInterfaces(handle, &efi::kFormBrowser2ProtocolGuid,
                                                       const_cast<efi::FormBrowser2Protocol*>(&kFormBrowser2), nullptr);
  for (FormBrowserState::Replaced& other : EngineFormBrowser().replaced) {
    // A handle left with no protocol is gone; the browser then gets a handle of its own.
    if (!efi::IsError(fw::Boot().InstallMultipleProtocolInterfaces(&other.handle, &efi::kFormBrowser2ProtocolGuid,
                                                                   other.instance, nullptr)))
      continue;
    efi::Handle fresh = nullptr;
    (void)fw::Boot().InstallMultipleProtocolInterfaces(&fresh, &efi::kFormBrowser2ProtocolGuid, other.instance,
                                                       nullptr);
  }
  EngineFormBrowser().replaced.clear();
}

Result<void> FormBrowser2Install(efi::Handle& handle) {
  FormBrowser2RemoveExisting();
  return Check(fw::Boot().InstallMultipleProtocolInterfaces(
      &handle, &efi::kFormBrowser2ProtocolGuid, const_cast<efi::FormBrowser2Protocol*>(&kFormBrowser2), nullptr));
}

efi::Status BrowserActionRequestHandle(efi::BrowserActionRequest request) {
  namespace req = efi::browser_request;
  FormDisplayLinks& links = EngineDisplayLinks();
  FormBrowserState& browser = EngineFormBrowser();
  const uint32_t page = EngineCurrentPageIndex();
  switch (request) {
    case req::kReset: CallIfSet(links.confirmResetWithoutSaving); break;
    case req::kSubmit: CallIfSet(links.confirmSaveAndExit); break;
    case req::kExit: CallIfSet(links.confirmExitWithoutSaving); break;
    case req::kFormSubmitExit:
      CallIfSet(links.formSubmit, page);
      CallIfSet(links.navigateBack);
      break;
    case req::kFormDiscardExit:
      browser.valueDiscarded = true;
      CallIfSet(links.formDiscard, page);
      CallIfSet(links.navigateBack);
      break;
    case req::kFormApply: CallIfSet(links.formSubmit, page); break;
    case req::kFormDiscard:
      browser.valueDiscarded = true;
      CallIfSet(links.formDiscard, page);
      break;
    default: return status::kSuccess;
  }
  browser.lastActionRequest = request;
  return status::kSuccess;
}

efi::Status FormDisplayRun() {
  // Setup is on the screen: the POST wait's time-out must no longer boot.
  EnginePostFlow().waitTimer.Close();
  FormBrowserState& browser = EngineFormBrowser();
  browser.displayRunning = true;
  VersionLineRefresh();
  efi::Status result = status::kNotReady;
  if (auto* main = EngineDisplayLinks().setupMain)
    result = main();
  else
    TraceDebugMessage(trace_level::kError, "Vorn setup: no display available\n");
  browser.displayRunning = false;
  return result;
}

}  // namespace vorn::engine
