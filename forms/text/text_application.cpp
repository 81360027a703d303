/*
 * Runs the text browser: builds a page object for the engine's page records, routes keys and
 * clicks, and moves between pages. An action goes from TextBrowserStep to the application first,
 * where hot keys, click areas and lock keys may take it, and then to the current page, which
 * offers it to its frames before trying Escape. SetCurrentPage keeps the application and
 * EngineTextLoop() agreed on the page, and the history records moves so that a later step back can
 * find its target. Initialize has to succeed before the first step, since it creates the action
 * object the step reads into.
 */
#include "forms/text/text_application.h"

#include "core/hii/hii_strings.h"
#include "core/hooks/hook_table.h"
#include "core/input/action_map.h"
#include "core/save/confirmations.h"
#include "core/save/discard.h"
#include "core/save/load_defaults.h"
#include "core/save/save_changes.h"
#include "core/screen/screen_buffer.h"
#include "core/setup_data/setup_data.h"
#include "core/variables/var_cache_state.h"
#include "forms/config/driver_context.h"
#include "forms/logic/condition_state.h"
#include "forms/parse/package_queue.h"
#include "forms/records/form_tables.h"
#include "forms/text/browser_links.h"
#include "forms/text/screen_layout.h"
#include "forms/text/text_control_common.h"
#include "forms/text/text_memos.h"
#include "forms/text/ui_message_box.h"
#include "forms/text/ui_prompt_control.h"
#include "resources/string_tokens.h"

namespace vorn::engine::ui {
namespace {

// Lock keys and key records without a key are consumed by the application.
constexpr efi::KeyPosition kCapsLockKey = efi::KeyPosition(31);
constexpr efi::KeyPosition kNumLockKey = efi::KeyPosition(85);
constexpr efi::KeyPosition kScrollLockKey = efi::KeyPosition(103);

// Stored in pageChangeKind by GoToParent; UiPage::Draw puts it back to 0 while a redraw is
// requested.
constexpr uint32_t kPageChangeParent = 2;
constexpr uint32_t kClickKindExit = 1;

// The navigation frame's lines, counted from the hot click's top row.
enum class NavigationLine : uint32_t {
  GeneralHelp = 4,
  PreviousValues = 5,
  OptimizedDefaults = 6,
  SaveAndExit = 7,
  Exit = 8
};

void MainAreaClick(void* context, UiObject&, void*);
void NavigationClick(void* context, UiObject&, void*);
void Ignore(void*, UiObject&, void*) {}

struct HotClickArea {
  // Screen cells. The top row also becomes the hot click's tag, from which NavigationClick counts
  // its lines.
  uint32_t left, top, right, bottom;
  UiCallback handler;
};
// The first three serve the 100x31 screen, the next three the 80x24 one.
constexpr HotClickArea kHotClickTable[UiApplication::kHotClicks] = {
    {1, 3, 65, 29, MainAreaClick}, {67, 3, 99, 14, Ignore}, {67, 16, 99, 29, NavigationClick},
    {1, 3, 52, 21, MainAreaClick}, {54, 3, 78, 11, Ignore}, {54, 13, 78, 21, NavigationClick},
    {0, 0, 0, 0, nullptr},
};
constexpr size_t kWideScreenAreas = 0;
constexpr size_t kNarrowScreenAreas = 3;
constexpr size_t kAreasPerScreen = 3;

void RunHotKey(void* context, UiObject&, void*) {
  // The context is the hot-key table entry itself, passed by address in MakeHotKeys.
  const auto* key = static_cast<const BrowserHotKey*>(context);
  if (key->handler != nullptr) key->handler();
}

void MainAreaClick(void* context, UiObject&, void*) {
  auto& app = *static_cast<UiApplication*>(context);
  // The result overwrites the exit flag, so false leaves the browser running.
  if (app.OfferedClick().kind == kClickKindExit) app.SetExit(ExitWithoutSaving());
}

constexpr uint8_t kGeneralHelpBox = 0x11;  // one "Ok" button, the text left-justified

void ShowGeneralHelp() {
  const MessageBoxRecord box{
      .titleToken = strings::kGeneralHelpTitle, .handle = EnginePackage(), .textToken = strings::kGeneralHelpText};
  (void)MessageBoxShow(box, kGeneralHelpBox);
}

void NavigationClick(void* context, UiObject& sender, void*) {
  auto& app = *static_cast<UiApplication*>(context);
  // The click map gets a copy, so the stored click still holds the row read below.
  ClickRecord click = app.OfferedClick();
  const uint32_t code = HookMapClickToAction(click, ClickToAction);
  if (code != Code(EngineAction::Click) && code != Code(EngineAction::Enter)) return;
  const uint32_t top = static_cast<const UiHotClick&>(sender).Tag();
  const bool onRoot = app.CurrentPage() == 0;
  // Subtracting the area's top lets the same line numbers serve both screens: row 23 on the 100x31
  // screen (top 16) and row 20 on the 80x24 one (top 13) both give 7, SaveAndExit. A row without
  // an enumerator matches no case and does nothing.
  switch (NavigationLine(app.OfferedClick().row - top)) {
    case NavigationLine::GeneralHelp:
      if (!onRoot) ShowGeneralHelp();
      break;
    case NavigationLine::PreviousValues:
      if (!onRoot) (void)LoadPreviousValues(true);
      break;
    case NavigationLine::OptimizedDefaults:
      // Through the hook, so that a board's own loader runs in its place.
      if (!onRoot)
        HookDispatchWithArgs(HookId::HOOK_LOAD_DEFAULTS, LoadDefaultValuesHook,
                             reinterpret_cast<uintptr_t>(&EngineVariables().standard),
                             reinterpret_cast<uintptr_t>(&kLoadOptimizedDefaultsBox));
      break;
    case NavigationLine::SaveAndExit: {
      const auto saved = SaveChanges(&kSaveAndExitBox);
      // A failed save and a false answer both end up false here, and SetExit then keeps the
      // browser open.
      const bool done = saved && *saved;
      if (done) EngineVariables().changesSavedFlag = true;
      app.SetExit(done);
      break;
    }
    // PageGoBack pushes the move to the history itself, because a click taken by the application
    // does not reach UiPage::HandleAction.
    case NavigationLine::Exit: app.PageGoBack(); break;
  }
}

bool ScreenIs(uint32_t columns, uint32_t rows) {
  return EngineScreen().columns == columns && EngineScreen().rows == rows;
}

}  // namespace

// Returns a reference to the pointer, so the same call reads and sets the instance. The pointer
// does not own the object.
UiApplication*& UiApplicationInstance() {
  static UiApplication* instance = nullptr;
  return instance;
}

const PageRecord* CurrentTextPageRecord() {
  UiApplication* app = UiApplicationInstance();
  if (app == nullptr) return nullptr;
  UiPage* page = app->Current();
  return page != nullptr ? &page->Record() : nullptr;
}

bool CurrentPageHasActiveControl() {
  UiApplication* app = UiApplicationInstance();
  UiPage* page = app != nullptr ? app->Current() : nullptr;
  return page != nullptr && page->HasActiveControl();
}

// Searches in control order and returns the first control whose type, package and question all
// match. The frame owns the result, so do not keep it across a page rebuild.
UiControl* PageControlFind(EngineControlType type, efi::HiiHandle handle, efi::QuestionId questionId) {
  UiApplication* app = UiApplicationInstance();
  UiPage* page = app != nullptr ? app->Current() : nullptr;
  UiFrame* main = page != nullptr ? page->MainFrame() : nullptr;
  if (main == nullptr) return nullptr;
  for (size_t i = 0; i < main->Count(); ++i) {
    UiControl* control = main->ControlAt(i);
    const ControlRecord& record = control->Record();
    if (record.Type() == type && record.hiiHandle == handle && record.questionId == questionId) return control;
  }
  return nullptr;
}

// ---- Page -----------------------------------------------------------------------------------------

Result<void> UiPage::Initialize(const PageRecord& record) {
  record_ = record;
  frames_.clear();
  Result<void> populated = Ok();
  // Frames are appended in layout order, because FrameOf uses the layout position as an index into
  // frames_.
  for (const FrameLayout& layout : CurrentScreenLayout()) {
    auto frame = UiCreate<UiFrame>();
    if (!frame) return Fail(frame.status());
    (*frame)->SetPageIndex(record.pageIndex);
    // The page index has to be set before this call, which derives hasBlankLine_ from it.
    TRY((*frame)->Initialize(layout));
    populated = (*frame)->Populate(record_);
    // The frame is kept even when Populate failed, so the frames after it stay at their layout
    // positions.
    frames_.push_back(std::move(*frame));
  }
  return populated;
}

// Gives null for a type the layout lacks, and for a frame not built because Initialize stopped
// early.
UiFrame* UiPage::FrameOf(FrameType type) const {
  const auto position = LayoutPosition(type);
  return position && *position < frames_.size() ? frames_[*position].get() : nullptr;
}

bool UiPage::HasActiveControl() const {
  for (const auto& frame : frames_)
    if (UiControl* focused = frame->Focused(); focused != nullptr && focused->Active()) return true;
  return false;
}

// Changes nothing for token 0 or a frame without controls. The memo is taken to be control 0, and
// the prompt is written straight into its opcode, so those bytes must be writable.
void UiPage::FrameTextSet(FrameType type, efi::HiiHandle handle, efi::StringId token) {
  UiFrame* frame = FrameOf(type);
  if (frame == nullptr || token == 0 || frame->Count() == 0) return;
  UiControl& memo = *frame->ControlAt(0);
  memo.Record().hiiHandle = handle;
  if (memo.Record().Type() == EngineControlType::Subtitle) {
    auto* opcode = reinterpret_cast<uint8_t*>(uintptr_t(memo.Record().opcode));
    if (opcode != nullptr && opcode[0] == uint8_t(Opcode::Subtitle))
      reinterpret_cast<ifr::Subtitle*>(opcode)->statement.prompt = token;
  }
}

void UiPage::HelpTextRefresh() {
  // Goes in first, so it is what remains when there is no focus or the focused control has no help
  // token.
  FrameTextSet(FrameType::Help, EnginePackage(), strings::kEmptyText);
  UiFrame* main = MainFrame();
  UiControl* focused = main != nullptr ? main->Focused() : nullptr;
  if (focused != nullptr && focused->Focused() && focused->Record().helpToken != 0)
    FrameTextSet(FrameType::Help, focused->Record().hiiHandle, focused->Record().helpToken);
}

Result<void> UiPage::Draw() {
  HelpTextRefresh();
  const efi::StringId defaultTitle = EngineSetupData().Ready() && EngineSetupData().Tables().screenText != nullptr
                                         ? EngineSetupData().Tables().screenText->titleToken
                                         : efi::StringId(strings::kSetupTitleLine);
  FrameTextSet(FrameType::Title, EnginePackage(), defaultTitle);
  if (record_.titleToken != 0) FrameTextSet(FrameType::SubTitle, record_.hiiHandle, record_.titleToken);
  FrameTextSet(FrameType::Navigation, EnginePackage(), strings::kNavigationHelp);
  if (EngineTextLoop().redrawRequested) EngineTextLoop().pageChangeKind = 0;

  UiFrame* main = MainFrame();
  // While a control is being edited or shows its popup, the other frames are not drawn, so they
  // cannot paint over it.
  if (main != nullptr && main->Focused() != nullptr && main->Focused()->Active()) return main->Draw();
  // Drawing the main frame can drop or pick a focus, which would leave the help text set above out
  // of date.
  const std::optional<size_t> focusBefore = main != nullptr ? main->Focus() : std::nullopt;
  for (size_t i = 0; i < frames_.size(); ++i) {
    (void)frames_[i]->Draw();
    if (main != nullptr && frames_[i].get() == main && main->Focus() != focusBefore) {
      HelpTextRefresh();
      // The frames after the main one show the new focus's help.
      for (size_t j = 1; j < frames_.size(); ++j)
        if (j != i) (void)frames_[j]->Draw();
      // The inner loop has drawn the frames still to come. Frame 0 is not in it, being either the
      // main frame itself or one drawn earlier.
      break;
    }
  }
  return Ok();
}

void UiPage::ProcessPackageChanges() {
  // The queue stays pending while a control is active, and a later action handled by the page
  // tries again.
  if (!PackageNotifyPending() || HasActiveControl()) return;
  if (EngineDriverCalls().insideDriverCallback) return;  // after the driver's call returns
  (void)PackageNotifyQueueDrain();
}

// Answers kUnsupported for anything but Escape, from a key or from a click mapped to it. With
// parentIndex 0 the target comes from the history, and a failed lookup is returned without a move;
// otherwise GoToParent decides. A page that is its own parent, such as page 5 with parentIndex 5,
// takes the action and stays.
Result<void> UiPage::HandleEscape(UiAction& action) {
  const ActionRecord& record = action.Record();
  uint32_t code = 0;
  if (record.IsKey()) {
    code = KeyActionOf(record.key);
  } else if (record.IsMouse()) {
    ClickRecord click = record.click;
    code = HookMapClickToAction(click, ClickToAction);
  }
  if (code != Code(EngineAction::Escape)) return Fail(status::kUnsupported);
  UiApplication* app = UiApplicationInstance();
  if (app == nullptr) return Fail(status::kUnsupported);
  if (record_.parentIndex == 0) {
    if (app->Current() == nullptr) return Fail(status::kAborted);
    const uint16_t parent = TRY(app->History().FindParent(app->CurrentPage()));
    app->SetCurrentPage(parent);
    return Ok();
  }
  if (record_.parentIndex != record_.pageIndex) app->GoToParent(*this);
  return Ok();
}

Result<void> UiPage::HandleAction(UiAction& action) {
  Result<void> result = Fail(status::kUnsupported);
  bool consumed = false;
  // The main frame is asked first, and the first frame to accept ends the search.
  for (FrameType type : {FrameType::Main, FrameType::Title, FrameType::Help, FrameType::Navigation, FrameType::SubTitle,
                         FrameType::StatusLine}) {
    UiFrame* frame = FrameOf(type);
    if (frame != nullptr && frame->HandleAction(action)) {
      consumed = true;
      result = Ok();
      break;
    }
  }
  if (!consumed) {
    // Escape does not leave a modal page: a key is cleared, and HandleEscape, the package queue
    // and the history are not reached.
    if (PageIsModal(record_.pageIndex)) {
      if (action.Record().IsKey()) action.Clear();
      return Fail(status::kUnsupported);
    }
    result = HandleEscape(action);
  }
  ProcessPackageChanges();
  // record_ names the page the action began on, while CurrentPage() may already be another, so the
  // pair describes the move.
  if (result)
    if (UiApplication* app = UiApplicationInstance()) (void)app->History().Push(record_.pageIndex, app->CurrentPage());
  return result;
}

// ---- Application ----------------------------------------------------------------------------------

namespace {

// Compares addresses and reads nothing from the control itself.
bool ShownOnCurrentPage(const UiControl& control) {
  UiApplication* app = UiApplicationInstance();
  UiPage* page = app != nullptr ? app->Current() : nullptr;
  UiFrame* main = page != nullptr ? page->MainFrame() : nullptr;
  if (main == nullptr) return false;
  for (size_t i = 0; i < main->Count(); ++i)
    if (main->ControlAt(i) == &control) return true;
  return false;
}

}  // namespace

UiApplication::~UiApplication() {
  // The shared links and pointers are withdrawn here because action_ and the pages are destroyed
  // right after this body.
  EngineTextPageLinks() = TextPageLinks{};
  TextLoopState& loop = EngineTextLoop();
  // Cleared only when it is this object's, so another application's action stays in place.
  if (loop.sharedAction == action_.get()) loop.sharedAction = nullptr;
  loop.currentPage.reset();
  if (UiApplicationInstance() == this) UiApplicationInstance() = nullptr;
}

// currentPage_ and the loop's 16-bit copy must agree, so page moves go through here. The index is
// not checked; PageAt gives null for one past the end.
void UiApplication::SetCurrentPage(uint32_t index) {
  currentPage_ = index;
  EngineTextLoop().currentPage = uint16_t(index);
}

UiPage* UiApplication::PageAt(uint32_t index) const { return index < pages_.size() ? pages_[index].get() : nullptr; }

// Appends one entry on every path, null when the record has no package or the page cannot be
// built, so a bad page does not shift the ones added after it.
Result<void> UiApplication::AddPage(const PageRecord& record) {
  if (record.hiiHandle == nullptr) {
    pages_.push_back(nullptr);
    return Ok();
  }
  auto page = UiCreate<UiPage>();
  if (!page) {
    pages_.push_back(nullptr);
    return Fail(page.status());
  }
  const auto initialized = (*page)->Initialize(record);
  pages_.push_back(initialized ? std::move(*page) : nullptr);
  return initialized;
}

Result<void> UiApplication::Initialize() {
  action_ = TRY(UiAction::Create());
  EngineTextLoop().sharedAction = action_.get();
  EngineTextPageLinks() =
      TextPageLinks{.hasActiveControl = CurrentPageHasActiveControl, .stillShown = ShownOnCurrentPage};
  EngineTextLoop().redrawRequested = true;
  const uint32_t count = Forms().PageCount();
  if (count == 0) return Fail(status::kOutOfResources);
  for (uint32_t i = 0; i < count; ++i) {
    // While a page's controls are made, the loop state names that page as the current one.
    SetCurrentPage(i);
    if (const PageRecord* record = Forms().Page(i)) (void)AddPage(*record);
  }
  SetCurrentPage(0);
  MakeHotKeys();
  MakeHotClicks();
  return Ok();
}

void UiApplication::MakeHotKeys() {
  hotKeys_.clear();
  // The entry's address becomes the callback's context, so the table must stay in place as long as
  // hotKeys_ is in use. A hot key that cannot be created is skipped.
  for (const BrowserHotKey& entry : EngineTextBrowserLinks().hotKeys) {
    auto hotKey = UiCreate<UiHotKey>();
    if (!hotKey) continue;
    (void)(*hotKey)->Initialize(HotKeySpec{entry.key, entry.shiftState, RunHotKey, 0});
    (void)(*hotKey)->SetCallback(const_cast<BrowserHotKey*>(&entry), RunHotKey, nullptr);
    hotKeys_.push_back(std::move(*hotKey));
  }
}

void UiApplication::MakeHotClicks() {
  // A slot whose object cannot be created stays empty, and HandleAction tests for that.
  for (size_t i = 0; i < kHotClicks; ++i) {
    const HotClickArea& area = kHotClickTable[i];
    auto hotClick = UiCreate<UiHotClick>();
    if (!hotClick) continue;
    (void)(*hotClick)->Initialize(HotClickSpec{area.left, area.top, area.right, area.bottom, area.handler, area.top});
    (void)(*hotClick)->SetCallback(this, area.handler, nullptr);
    hotClicks_[i] = std::move(*hotClick);
  }
}

// Ok means the action is used up and the page does not see it. Hot keys come before everything
// else.
Result<void> UiApplication::HandleAction(UiAction& action) {
  for (auto& hotKey : hotKeys_)
    if (hotKey->HandleAction(action)) return Ok();
  const ActionRecord& record = action.Record();
  // Stays empty on any other screen size, and clicks are then not offered to the areas.
  std::optional<size_t> areas;
  if (ScreenIs(100, 31)) areas = kWideScreenAreas;
  if (ScreenIs(80, 24)) areas = kNarrowScreenAreas;
  if (areas && record.IsMouse()) {
    // Stored before the areas are tried, because their handlers read it through OfferedClick().
    offeredClick_ = record.click;
    for (size_t i = *areas; i < *areas + kAreasPerScreen; ++i)
      if (hotClicks_[i] && hotClicks_[i]->HandleAction(action)) return Ok();
  }
  if (record.IsKey()) {
    const efi::KeyPosition key = record.key.keyCode;
    if (key == kCapsLockKey || key == kNumLockKey || key == kScrollLockKey ||
        (record.key.key.scanCode == 0 && record.key.key.unicodeChar == 0))
      return Ok();
  }
  return Fail(status::kUnsupported);
}

// Stays put when PageCheckInconsistent reports true. Otherwise the page being left has its focus
// and window reset to the top before the move.
void UiApplication::GoToParent(const UiPage& page) {
  if (PageCheckInconsistent(page.Record())) return;
  if (UiFrame* main = page.MainFrame()) (void)main->FocusFirst();
  const auto parent =
      Current() != nullptr ? history_.FindParent(currentPage_) : Result<uint16_t>(Fail(status::kNotFound));
  // The history wins over the record: a page with parentIndex 3 goes to page 7 if the history
  // answers 7, and to 3 if the lookup fails.
  SetCurrentPage(parent ? *parent : page.Record().parentIndex);
  EngineTextLoop().redrawRequested = true;
  EngineTextLoop().pageChangeKind = kPageChangeParent;
}

void UiApplication::PageGoBack() {
  UiPage* page = Current();
  if (page == nullptr) return;
  const PageRecord& record = page->Record();
  const uint16_t from = record.pageIndex;
  // Escape consults the history in this case; the Exit line runs ExitWithoutSaving instead.
  if (record.parentIndex == 0) {
    exit_ = ExitWithoutSaving();
  } else if (record.parentIndex != record.pageIndex) {
    GoToParent(*page);
  }
  (void)history_.Push(from, currentPage_);
}

bool TextBrowserStep(UiApplication& app) {
  UiAction& action = app.Action();
  if (EngineTextLoop().redrawRequested) {
    if (UiPage* page = app.Current()) (void)page->Draw();
    // Cleared after Draw, which reads the flag to reset pageChangeKind. A request made while
    // handling the action below lasts into the next pass.
    EngineTextLoop().redrawRequested = false;
    ScreenFlush();
  }
  action.Clear();
  if (!action.GetAction()) return !app.Exit();
  if (!app.HandleAction(action))
    if (UiPage* page = app.Current()) (void)page->HandleAction(action);
  // The page is looked up afresh, since handling the action may have moved to another one.
  if (UiPage* page = app.Current()) (void)page->Draw();
  ScreenFlush();
  return !app.Exit();
}

}  // namespace vorn::engine::ui
