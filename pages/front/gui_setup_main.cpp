#include "pages/front/gui_setup_main.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/defaults/defaults.h"
#include "core/entry/engine_entry.h"
#include "core/hooks/hook_table.h"
#include "core/input/action_map.h"
#include "core/post/post_flow.h"
#include "core/post/post_services.h"
#include "core/trace/stack_report.h"
#include "core/trace/trace.h"
#include "core/variables/platform_setup_variable.h"
#include "core/variables/var_cache.h"
#include "core/variables/var_cache_load.h"
#include "core/variables/var_cache_state.h"
#include "core/variables/variable_records.h"
#include "forms/browser/form_browser.h"
#include "forms/browser/setup_enter.h"
#include "forms/logic/driver_callback.h"
#include "forms/parse/forms_observer.h"
#include "forms/parse/package_queue.h"
#include "forms/parse/parse_manager.h"
#include "forms/records/form_tables.h"
#include "pages/bridge/engine_rows.h"
#include "pages/bridge/refresh_follower.h"
#include "pages/bridge/special_rows.h"
#include "pages/events/dialog_stores.h"
#include "pages/events/page_event_callback.h"
#include "pages/front/front_links.h"
#include "pages/front/gui_boot_menu.h"
#include "pages/front/gui_fonts.h"
#include "pages/front/gui_pointer.h"
#include "pages/front/gui_state.h"
#include "pages/tree/page_template.h"
#include "pages/tree/page_walks.h"
#include "platform/hw/hardware.h"
#include "platform/services/firmware.h"
#include "platform/services/variables.h"
#include "platform/uefi/protocols/picture_provider.h"
#include "platform/uefi/protocols/pointer_device.h"
#include "platform/uefi/setup_variables.h"
#include "toolkit/app/application.h"
#include "toolkit/app/application_hooks.h"
#include "toolkit/app/toolkit_teardown.h"
#include "toolkit/compositor/screen_surface.h"
#include "toolkit/compositor/window_manager.h"
#include "toolkit/input/pointer_device.h"
#include "toolkit/input/pointer_dispatcher.h"
#include "toolkit/text/font_table.h"
#include "toolkit/view/default_view_controller.h"
#include "toolkit/widgets/image_view.h"
#include "toolkit/widgets/text_tag.h"

namespace vorn::pages {
namespace {

using engine::TraceDebugMessage;
namespace trace_level = engine::trace_level;

constexpr uint32_t kGuiWidth = 1024;
// The form the Advanced mode starts on when the boot flow named no start page.
constexpr uint16_t kDefaultStartForm = 10004;
constexpr uint32_t kAllReports = efi::pointer_reports::kPosition | efi::pointer_reports::kButtons;

// The reset control register: bit 3 set means a write of 0x0E resets the machine at once.
constexpr uint16_t kResetControlPort = 0xCF9;
constexpr uint8_t kResetControlFullReset = 0x08;
constexpr uint8_t kResetControlColdReset = 0x0E;

constexpr const efi::Guid& kFlashUpdateVariableGuid = efi::kUpdateRequestVariableGuid;
constexpr uint8_t kFlashUpdateRequested = efi::kUpdateRequested;

// The page shown while data is prepared: the whole screen black (786 high, as the design has it).
constexpr NodeId kBlankPageNode{0x1100};
constexpr TemplateEntry kBlankPageEntries[] = {{.element = 1, .node = kBlankPageNode, .kind = NodeKind::PageContainer}};
constexpr AttributeEntry kBlankPageLook[] = {
    {kBlankPageNode, Attr::X, 0},
    {kBlankPageNode, Attr::Y, 0},
    {kBlankPageNode, Attr::Width, 1024},
    {kBlankPageNode, Attr::Height, 786},
    {kBlankPageNode, Attr::BackgroundColour, 0xFF000000},
};

// What the main loop asks of the pages: the engine's key map, and the form sets that came, went
// or changed since the last pass.
class FrontEndHooks final : public toolkit::ApplicationHooks {
 public:
  uint32_t MapKeyToAction(const efi::KeyCodeRecord& key) override {
    return engine::HookMapKeyToAction(key, engine::KeyToAction);
  }
  void ShowRequestedPage() override {}
  void ApplyHiiChanges() override { GuiApplyHiiChanges(); }
  // A progress box of another driver draws one pass of its loop and returns to its caller.
  bool ProgressActive() override { return Gui().dialogSinglePass; }
};

efi::Status EFIAPI ProgressBarSetupIgnored(uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t) {
  return efi::status::kSuccess;
}
efi::Status EFIAPI ProgressBarDrawIgnored() { return efi::status::kSuccess; }

// Other drivers' popups are drawn graphically while the front end runs; the engine's come back
// when it ends, whatever way it ends.
class PopupTakeover {
 public:
  PopupTakeover() {
    efi::PostServicesProtocol& table = engine::EnginePostServices().table;
    saved_ = table;
    const FrontEndLinks& links = FrontLinks();
    if (links.postMessageBox != nullptr) table.PostShowMessageBox = links.postMessageBox;
    if (links.postShowMenu != nullptr) table.PostShowMenu = links.postShowMenu;
    if (links.postProgressBox != nullptr) table.PostShowProgressBox = links.postProgressBox;
    table.PostProgressBarSetup = ProgressBarSetupIgnored;
    table.PostProgressBarDraw = ProgressBarDrawIgnored;
  }
  ~PopupTakeover() {
    efi::PostServicesProtocol& table = engine::EnginePostServices().table;
    table.PostShowMessageBox = saved_.PostShowMessageBox;
    table.PostShowMenu = saved_.PostShowMenu;
    table.PostShowProgressBox = saved_.PostShowProgressBox;
    table.PostProgressBarSetup = saved_.PostProgressBarSetup;
    table.PostProgressBarDraw = saved_.PostProgressBarDraw;
  }
  PopupTakeover(const PopupTakeover&) = delete;
  PopupTakeover& operator=(const PopupTakeover&) = delete;

 private:
  efi::PostServicesProtocol saved_{};
};

// The picture file is open for the run.
class PictureFileScope {
 public:
  PictureFileScope() {
    auto provider = fw::LocateProtocol<efi::PictureProviderProtocol>(efi::kPictureProviderProtocolGuid);
    if (provider) provider_ = *provider;
    if (provider_ != nullptr) provider_->open(&efi::kGuiPictureFileGuid);
  }
  ~PictureFileScope() {
    if (provider_ != nullptr) provider_->close(&efi::kGuiPictureFileGuid);
  }
  PictureFileScope(const PictureFileScope&) = delete;
  PictureFileScope& operator=(const PictureFileScope&) = delete;

 private:
  efi::PictureProviderProtocol* provider_ = nullptr;
};

// What one run of the front end builds and releases: the root views, the blank page and the page
// of an engine form shown when no Advanced mode is there.
struct FrontEndRun {
  toolkit::RefPtr<toolkit::CView> screenRoot;
  toolkit::CView* pageRoot = nullptr;
  PageItemPtr blankPage;
  PageItemPtr enginePage;
};

FrontEndRun& Run() {
  static FrontEndRun run;
  return run;
}

bool& EngineReady() {
  static bool ready = false;
  return ready;
}

void ReleaseEnginePage() {
  PageItemPtr& page = Run().enginePage;
  if (page == nullptr) return;
  if (Gui().mainPage == page.get()) {
    Gui().mainPage = nullptr;
    Gui().mainFocus = nullptr;
  }
  PageWalksForget(*page);
  PageItemDropWidgets(*page);
  page.reset();
}

// Without the Advanced mode the one engine page on screen follows its driver's forms: a form set
// removed or replaced takes the page's rows with its controls, and once the queue of changes is
// drained the page the engine asks for (or the first there is) is built on the new controls.
class EnginePageFollower final : public engine::FormsObserver {
 public:
  void PageRemoved(uint32_t pageIndex) override {
    if (shown_ != pageIndex) return;
    ReleaseEnginePage();
    shown_.reset();
  }
  void ShowPage(uint32_t pageIndex) override { wanted_ = pageIndex; }
  std::optional<uint32_t> CurrentPage() override { return shown_; }

  void Shown(uint32_t pageIndex) {
    shown_ = pageIndex;
    wanted_.reset();
  }
  bool Showing() const { return shown_.has_value(); }
  std::optional<uint32_t> TakeWanted() { return std::exchange(wanted_, std::nullopt); }
  void Forget() {
    shown_.reset();
    wanted_.reset();
  }

 private:
  std::optional<uint32_t> shown_;
  std::optional<uint32_t> wanted_;
};

EnginePageFollower& Follower() {
  static EnginePageFollower follower;
  return follower;
}

bool& Following() {
  static bool following = false;
  return following;
}

Result<void> BuildRootViews(uint32_t width, uint32_t height) {
  FrontEndRun& run = Run();
  run.screenRoot = toolkit::RefPtr<toolkit::CView>::Adopt(new toolkit::CView());
  run.screenRoot->SetWidth(int32_t(width));
  run.screenRoot->SetHeight(int32_t(height));
  run.pageRoot = new toolkit::CView(run.screenRoot.get());
  run.pageRoot->SetWidth(int32_t(width));
  run.pageRoot->SetHeight(int32_t(height));
  SetPageRootView(run.pageRoot);
  toolkit::CDefaultViewController& screen = toolkit::CDefaultViewController::Instance();
  screen.SetRootView(run.pageRoot);
  screen.SetScreenSize(width, height);
  SetPageEventSink(PageEventCallback);

  toolkit::CApplication& app = toolkit::CApplication::Instance();
  toolkit::CWindowManager& windows = toolkit::CWindowManager::Instance();
  if (!windows.SetRoot(run.screenRoot.get())) return Fail(status::kOutOfResources);
  windows.SetNotifySlots(
      app.AddNotifyHandler(windows, toolkit::NotifyKind::kRender, toolkit::CWindowManager::kRenderArgument),
      app.AddNotifyHandler(windows, toolkit::NotifyKind::kComposite, toolkit::CWindowManager::kCompositeArgument));
  // The tooltip tag stands under the cursor picture, both over every page.
  auto* tooltip = new toolkit::CTextTag(run.screenRoot.get());
  tooltip->Release();  // its view holds it
  windows.SetTooltip(tooltip->View());
  screen.SetTooltipController(tooltip);
  auto* cursor = new toolkit::CImageView(run.screenRoot.get());
  cursor->Release();
  cursor->View()->SetX(int32_t(width / 2));
  cursor->View()->SetY(int32_t(height / 2));
  windows.SetCursor(cursor->View());
  screen.SetCursorController(cursor);
  toolkit::CPointerDispatcher::Instance().PushRoot(run.pageRoot);
  return Ok();
}

void BuildBlankPage() {
  const PageTemplate blank{.entries = kBlankPageEntries, .attributes = kBlankPageLook, .rootSubKind = SubKind::None};
  auto page = PageTemplateBuild(blank);
  if (page) Run().blankPage = std::move(*page);
}

// The engine data every screen reads, prepared once a boot; false when it could not be.
bool PrepareEngineData() {
  engine::EnginePostFlow().enterSetupRequested = false;
  const engine::FormBrowserState& browser = engine::EngineFormBrowser();
  // A SendForm run shows only the forms it was handed.
  const engine::SendFormRun sendForm{.handles = browser.sendFormHandles, .formSet = std::nullopt};
  const bool sending = !browser.sendFormHandles.empty();
  if (auto parsed = engine::HiiParseAll(sending ? &sendForm : nullptr); !parsed) {
    TraceDebugMessage(trace_level::kError, "Vorn setup: the forms could not be read (%r)\n", parsed.status());
    return false;
  }
  engine::CallbacksInvokeAll(efi::browser_action::kFormOpen);
  const bool defaults = engine::DefaultsLoad().ok();
  if (!defaults || !engine::VarCacheLoad(&engine::EngineVariables().standard).ok()) {
    engine::VarCacheFreeOriginal();
    TraceDebugMessage(trace_level::kError, "Vorn setup: the settings could not be read\n");
    return false;
  }
  engine::CallbacksInvokeAll(efi::browser_action::kRetrieve);
  engine::VarCacheFreeOriginal();
  engine::HookDispatch(engine::HookId::HOOK_SETUP_PAGES_INIT, engine::HookStub);
  engine::HookDispatch(engine::HookId::HOOK_SETUP_SERVICES_INIT, engine::HookStub);
  // The platform's "setup changed" mark starts clear in every run; a save sets it again.
  if (const auto changed = engine::VarFindByStoreId()) {
    const uint16_t clear = 0;
    (void)engine::VarCacheSetValue(changed->index, 0, AsBytes(&clear, sizeof clear));
  }
  if (auto* prepare = FrontLinks().screensPrepare) prepare();
  return true;
}

// Whether a page may open a run: in a SendForm run only a page of the forms it was handed (of the
// form set it named, when it named one).
bool MayOpenWith(const engine::PageRecord& page) {
  const engine::FormBrowserState& browser = engine::EngineFormBrowser();
  if (browser.sendFormHandles.empty()) return true;
  const auto& handles = browser.sendFormHandles;
  if (std::find(handles.begin(), handles.end(), page.hiiHandle) == handles.end()) return false;
  if (browser.sendFormSet == efi::Guid{}) return true;
  const engine::FormSetRecord* set = engine::Forms().FormSet(page.formSetIndex);
  return set != nullptr && set->guid == browser.sendFormSet;
}

// The start form; else the first page there is, as in a SendForm run, which has no setup form.
std::optional<uint32_t> FirstPageToShow() {
  const engine::FormsView& forms = engine::Forms();
  if (engine::EngineFormBrowser().sendFormHandles.empty()) {
    if (const engine::PageRecord* start = FindSetupFormById(AdvStartFormId())) return start->pageIndex;
  }
  for (uint32_t p = 0; p < forms.PageCount(); ++p) {
    const engine::PageRecord* page = forms.Page(p);
    if (page != nullptr && page->hiiHandle != nullptr && forms.ControlCount(p) > 0 && MayOpenWith(*page)) return p;
  }
  return std::nullopt;
}

bool ShowEnginePageAlone(uint32_t pageIndex) {
  auto list = EnginePageListBuild(pageIndex);
  if (!list) return false;
  ReleaseEnginePage();
  Run().enginePage = std::move(*list);
  ShowEnginePage(*Run().enginePage, pageIndex);
  Follower().Shown(pageIndex);
  const engine::PageRecord* page = engine::Forms().Page(pageIndex);
  TraceDebugMessage(trace_level::kInfo, "Vorn setup: form %u shown with %u rows\n", unsigned(page->formId),
                    unsigned(Run().enginePage->children.size()));
  return true;
}

// Without the Advanced mode the first engine page is shown on its own, so that setup is usable.
bool ShowFirstEnginePage() {
  const auto first = FirstPageToShow();
  if (!first || !ShowEnginePageAlone(*first)) return false;
  if (!Following()) Following() = engine::AddFormsObserver(&Follower()) == efi::status::kSuccess;
  return true;
}

void StopFollowing() {
  if (Following()) engine::RemoveFormsObserver(&Follower());
  Following() = false;
  Follower().Forget();
}

// The engine page shown alone after its forms changed: the page the engine asks for when it may
// open this run; else, when the shown page went, the first there is.
void FollowEngineForms() {
  EnginePageFollower& follower = Follower();
  if (const auto wanted = follower.TakeWanted()) {
    const engine::PageRecord* page = engine::Forms().Page(*wanted);
    if (page != nullptr && page->hiiHandle != nullptr && MayOpenWith(*page) && ShowEnginePageAlone(*wanted)) return;
  }
  if (follower.Showing()) return;
  if (const auto first = FirstPageToShow()) (void)ShowEnginePageAlone(*first);
}

// A "Setup" too short to hold the byte (another driver's older layout) asks for nothing.
bool StartInDashboard() {
  auto setup = fw::VariableReadAlloc(engine::kPlatformSetupVariableName, engine::kPlatformSetupVariableGuid);
  constexpr size_t kNeeded = offsetof(engine::PlatformSetupVariable, startInDashboard) + 1;
  return setup && setup->size >= kNeeded &&
         setup->data.get()[offsetof(engine::PlatformSetupVariable, startInDashboard)] != 0;
}

// Prepares the data (once a boot) and shows the first page; false when there is nothing to show,
// and the front end then ends rather than run a loop on a blank page.
bool InitSetupData() {
  PageItemShow(Run().blankPage.get(), nullptr);
  if (!EngineReady()) {
    engine::SetupEnterNotify();
    if (!PrepareEngineData()) return false;
    EngineReady() = true;
  }
  if (auto* show = FrontLinks().screensShow) {
    show(AdvStartFormId());
    if (Gui().mainPage == nullptr) return false;
    if (auto* dashboard = FrontLinks().jxModeShowPage; dashboard != nullptr && StartInDashboard()) dashboard();
    return true;
  }
  return ShowFirstEnginePage();
}

bool FlashUpdateRequested() {
  auto value = fw::VariableReadAlloc(efi::kUpdateRequestVariableName, kFlashUpdateVariableGuid);
  return value && value->size >= 1 && value->data.get()[0] == kFlashUpdateRequested;
}

void GuiRun(uint32_t width, uint32_t height) {
  if (auto built = BuildRootViews(width, height); !built) return;
  BuildBlankPage();
  LoadGuiFonts();
  PopupTakeover popups;
  RefreshFollowStart();
  // The setup password is asked for before any screen, the flash update's included.
  engine::SetupEnterNotify();
  engine::PostFlowState& flow = engine::EnginePostFlow();
  if (flow.status == engine::PostStatus::BootMenuRequested) {
    flow.enterSetupRequested = false;
    GuiBootMenuRun(Run().blankPage.get());
    flow.enterSetupRequested = true;
  }
  flow.status = engine::PostStatus::FrontEndRunning;
  // A flash-update or recovery boot goes straight to the USB flash update: the setup pages (and
  // the services other drivers call while they run) are not prepared, so that forms that fail to
  // parse cannot stand in the way of the flash that mends them.
  auto* const flash = FrontLinks().flashUpdateRun;
  const bool flashBoot = FrontLinks().flashBootMode != nullptr && FrontLinks().flashBootMode();
  if (flashBoot) {
    if (flash != nullptr) (void)flash();
  } else if (!InitSetupData()) {
    TraceDebugMessage(trace_level::kError, "Vorn setup: no page to show, setup ends\n");
    return;
  }
  if (FlashUpdateRequested() && flash != nullptr) (void)flash();
  TraceDebugMessage(trace_level::kInfo, "Vorn setup: graphical setup shown\n");
  toolkit::CApplication::Instance().Run();
}

void ClearScreen(efi::GraphicsOutputProtocol& gop, uint32_t width, uint32_t height) {
  efi::BltPixel black{};
  gop.Blt(&gop, &black, efi::BltOperation::VideoFill, 0, 0, 0, 0, width, height, 0);
}

// Everything this run built goes, so that setup entered again after a failed boot starts afresh.
void ReleaseRun() {
  if (auto* release = FrontLinks().screensRelease) release();
  StopFollowing();
  RefreshFollowStop();
  FrontEndRun& run = Run();
  for (PageItemPtr* page : {&run.enginePage, &run.blankPage}) {
    if (*page == nullptr) continue;
    PageWalksForget(**page);
    PageItemDropWidgets(**page);
    page->reset();
  }
  SpecialRowCopiesRelease();
  Gui() = GuiState{};
  GuiDialogStores() = DialogStores{};
  PageWalksReset();
  SetPageEventSink(nullptr);
  SetPageRootView(nullptr);
  run.pageRoot = nullptr;
  run.screenRoot.reset();
  toolkit::ToolkitTeardown();
}

// The engine data prepared for the pages goes with the run. When setup ends in a reset nothing of
// the engine is needed any more and all of it goes; when setup hands back to the boot flow, the
// boot tables and the working cache stay for the boot, and only the parsed forms go.
void ReleaseEngineData(bool resetting) {
  if (!EngineReady()) return;
  if (resetting) {
    engine::EngineTeardown(status::kSuccess);
  } else {
    // The drivers hear that their forms close, as they heard them open.
    engine::CallbacksInvokeAll(efi::browser_action::kFormClose);
    engine::HiiParseRelease();
  }
  EngineReady() = false;
}

void ResetSystem() {
  engine::HookDispatch(engine::HookId::HOOK_RESET_BEFORE, engine::HookStub);
  engine::TraceStackDepth("the reset");
  hw::Hardware& hardware = hw::Current();
  if ((hardware.In8(kResetControlPort) & kResetControlFullReset) != 0) {
    hardware.Out8(kResetControlPort, kResetControlColdReset);
    return;
  }
  fw::Runtime().ResetSystem(efi::ResetType::Cold, efi::status::kSuccess, 0, nullptr);
}

}  // namespace

void GuiApplyHiiChanges() {
  if (engine::PackageNotifyPending()) {
    (void)engine::PackageNotifyQueueDrain();
    if (Following()) FollowEngineForms();
  }
  PageItem* list = Gui().mainPage;
  if (auto* current = FrontLinks().advCurrentList) {
    if (PageItem* shown = current()) list = shown;
  }
  if (list != nullptr) (void)RefreshSignalledRows(*list);
}

uint16_t AdvStartFormId() {
  const uint32_t start = engine::EnginePostFlow().setupStartPage;
  if (start != 0) {
    if (const engine::PageRecord* page = engine::Forms().Page(start)) return page->formId;
  }
  return kDefaultStartForm;
}

void SetGuiVideoMode(efi::GraphicsOutputProtocol& gop) {
  for (uint32_t mode = 0; gop.mode != nullptr && mode < gop.mode->maxMode; ++mode) {
    uintptr_t size = 0;
    efi::GraphicsOutputModeInformation* info = nullptr;
    if (efi::IsError(gop.QueryMode(&gop, mode, &size, &info))) return;
    const bool wanted = info->horizontalResolution == kGuiWidth;
    fw::PoolFree(info);
    if (!wanted) continue;
    if (gop.mode->mode != mode) gop.SetMode(&gop, mode);
    return;
  }
}

void SetGuiVideoModeLocated() {
  auto gop = fw::LocateProtocol<efi::GraphicsOutputProtocol>(efi::kGraphicsOutputProtocolGuid);
  if (gop) SetGuiVideoMode(**gop);
}

efi::Status GuiSetupMain() {
  auto located = fw::LocateProtocol<efi::GraphicsOutputProtocol>(efi::kGraphicsOutputProtocolGuid);
  if (!located) return status::kNotFound;
  efi::GraphicsOutputProtocol& gop = **located;
  SetGuiVideoMode(gop);
  const uint32_t width = gop.mode->info->horizontalResolution;
  const uint32_t height = gop.mode->info->verticalResolution;
  CurrentDesignScale() = DesignScale::ForScreen(width, height);
  // The tooltip's text follows the screen's height as the pages' geometry does.
  toolkit::CFontTable::Instance().SetScale(CurrentDesignScale().y);

  auto pointer = fw::LocateProtocol<efi::PointerDeviceProtocol>(efi::kPointerDeviceProtocolGuid);
  if (!pointer) return status::kNotFound;
  efi::PointerDeviceProtocol* device = *pointer;
  device->SetScreenRange(device, 0, 0, width, height);
  device->SetReporting(device, kAllReports);
  device->SetCursorMode(device, efi::pointer_cursor::kShown);
  device->Reset(device);
  GuiPointerSet(device);

  toolkit::CApplication& app = toolkit::CApplication::Instance();
  FrontEndHooks hooks;
  GuiPointerSource source(device);
  app.SetHooks(&hooks);
  app.SetPointerSource(&source);
  toolkit::CScreenSurface::Instance().SetOutput(&gop, width, height);
  {
    PictureFileScope pictures;
    GuiRun(width, height);
  }
  ClearScreen(gop, width, height);

  device->Stop(device);
  GuiPointerSet(nullptr);
  app.SetPointerSource(nullptr);
  app.SetHooks(nullptr);
  ReleaseRun();
  GuiFontsRelease();
  const bool resetting = engine::EngineVariables().setupChangedFlag;
  ReleaseEngineData(resetting);
  if (!resetting) return status::kSuccess;
  ResetSystem();
  return status::kSuccess;
}

}  // namespace vorn::pages
