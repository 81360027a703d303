// The periodic re-reading of live values on the Advanced mode's page lists: a question with a
// refresh interval of its own, a driver's live one-of or check box, a polled action and the board's
// memory read-back boxes. Each counts down in seconds; the due ones are read again the way their
// source wants and their rows shown afresh.
#include <algorithm>

#include "forms/logic/driver_callback.h"
#include "forms/records/ifr_accessors.h"
#include "forms/values/question_values.h"
#include "pages/bridge/engine_rows.h"
#include "pages/front/front_links.h"
#include "pages/front/gui_state.h"
#include "pages/tree/node_data.h"
#include "pages/tree/page_walks.h"
#include "pages/widgets/focus_trail.h"
#include "toolkit/app/application.h"
#include "toolkit/view/view.h"

namespace vorn::pages {
namespace {

using engine::ControlRecord;
using engine::EngineControlType;

// An action hidden while its question holds this value waits for its driver: it is polled with
// its prompt.
constexpr uint16_t kPolledActionValue = 11;
// The hardware monitor's form: its live rows stand still while the pointer is pressed on them.
constexpr uint16_t kMonitorForm = 10013;

// Seconds between re-reads of a refreshing question (its refresh byte holds the interval x 5).
uint8_t RefreshSeconds(const ControlRecord& control, uint8_t period) {
  const auto count =
      uint8_t((control.flags & engine::control_flag::kRefreshCountMask) >> engine::control_flag::kRefreshCountShift);
  uint8_t seconds = 0;
  switch (control.Type()) {
    case EngineControlType::Date:
    case EngineControlType::Time: seconds = count / 5; break;
    case EngineControlType::Action: seconds = count; break;
    default: seconds = period != 0 ? period : count / 10; break;
  }
  // A countdown reloaded with 0 would never run out again: a short interval refreshes every tick.
  return std::max<uint8_t>(seconds, 1);
}

bool Interactive(const ControlRecord& control) { return (control.flags & engine::control_flag::kInteractive) != 0; }

bool PointerBusy() { return toolkit::CApplication::Exists() && toolkit::CApplication::Instance().PointerPressed(); }

uint16_t CurrentFormId() {
  const FrontEndLinks& links = FrontLinks();
  return links.advCurrentFormId != nullptr ? links.advCurrentFormId() : 0;
}

bool AdvancedRootIsMain() {
  const FrontEndLinks& links = FrontLinks();
  return links.advRoot != nullptr && Gui().mainPage != nullptr && links.advRoot() == Gui().mainPage;
}

bool IsPolledAction(const ControlRecord& control) {
  return control.Type() == EngineControlType::Action &&
         engine::IfrSuppressIfCompareValue(engine::ControlCondition(control), engine::ControlOpcode(control)) ==
             kPolledActionValue;
}

// A driver's live question: one the page lists gave a period of their own.
bool IsLiveQuestion(const ControlRecord& control, const ItemDescriptor& descriptor) {
  const EngineControlType type = control.Type();
  const bool kind =
      type == EngineControlType::OneOf || type == EngineControlType::Checkbox || type == EngineControlType::String;
  return kind && descriptor.refreshPeriod != 0 && !(CurrentFormId() == kMonitorForm && PointerBusy());
}

bool ShownOnScreen(const PageItem& node) {
  const toolkit::CView* view = node.View();
  if (view == nullptr) return false;
  for (; view != nullptr; view = view->Parent())
    if (!view->Visible()) return false;
  return true;
}

// How a due node was read again.
enum class Reread : uint8_t { Failed, FromSource, ByDriver, LiveQuestion, LiveQuestionByDriver };

Reread PollAction(PageItem& node, ControlRecord& control) {
  if (Interactive(control) && !engine::ControlInvokePromptCallback(control, control.questionId)) return Reread::Failed;
  // Its result may show on any row of its list.
  if (PageItem* list = node.parent != nullptr ? node.parent->parent : nullptr) {
    for (const PageItemPtr& row : list->children) row->RaiseUpdate(PendingUpdate::Label);
  }
  return Interactive(control) ? Reread::ByDriver : Reread::FromSource;
}

// Only a driver knows a live question's value: it is asked while no page moves.
Reread AskDriver(ControlRecord& control) {
  if (!PageTransitionIdle() || !Interactive(control) || control.Type() == EngineControlType::String)
    return Reread::LiveQuestion;
  engine::CallbackSaveOldValue(nullptr);
  if (!engine::ControlInvokeCallback(control, control.questionId, efi::browser_action::kChanging))
    return Reread::Failed;
  return Reread::LiveQuestionByDriver;
}

Reread ReadAgain(PageItem& node, ItemDescriptor& descriptor, ControlRecord& control) {
  if (IsPolledAction(control)) return PollAction(node, control);
  if (IsLiveQuestion(control, descriptor)) return AskDriver(control);
  return engine::ControlRefreshFromStorage(control) ? Reread::FromSource : Reread::Failed;
}

void ShowReread(PageItem& node, Reread how) {
  const bool live = how == Reread::LiveQuestion || how == Reread::LiveQuestionByDriver;
  PageItem* row = node.parent;
  if (live && PageTransitionIdle() && AdvancedRootIsMain()) {
    if (row != nullptr) RowRefresh(*row, true);
    if (node.nodeId == engine_node::kOneOfValue) node.RaiseUpdate(PendingUpdate::Value);
    PageItemMarkOneOfValues(node);
    return;
  }
  const bool askedDriver = how == Reread::ByDriver || how == Reread::LiveQuestionByDriver;
  if (row != nullptr) RowRefresh(*row, askedDriver);
}

// A memory read-back box shows what the board reads now, while nothing on the screen moves.
bool RefreshReadback(PageItem& node) {
  if (!PageTransitionIdle() || Gui().valueCommitInProgress || PointerBusy() || !ShownOnScreen(node)) return false;
  node.RaiseUpdate(PendingUpdate::Label);
  return true;
}

// Counts the node down; true when it is due (its countdown then starts again).
bool CountDown(PageItem& node, ItemDescriptor& descriptor, const ControlRecord& control) {
  if (--descriptor.refreshCountdown != 0) return false;
  descriptor.refreshCountdown = RefreshSeconds(control, descriptor.refreshPeriod);
  if (control.Type() == EngineControlType::Action) node.RaiseUpdate(PendingUpdate::Label);
  return true;
}

}  // namespace

void NodeArmRefresh(ItemDescriptor& descriptor) {
  if (const ControlRecord* control = descriptor.EngineControl()) {
    if ((control->flags & engine::control_flag::kRefreshCountMask) != 0 || descriptor.refreshPeriod != 0) {
      descriptor.refreshCountdown = RefreshSeconds(*control, descriptor.refreshPeriod);
    }
  }
}

bool PeriodicRefresh(PageItem& root) {
  bool changed = false;
  const uint32_t pagesBefore = PageWalksForgottenCount();
  std::vector<PageItem*> pending{&root};
  while (!pending.empty()) {
    PageItem& node = *pending.back();
    pending.pop_back();
    ItemDescriptor* descriptor = node.descriptor;
    ControlRecord* control = descriptor != nullptr ? descriptor->EngineControl() : nullptr;
    if (control != nullptr && descriptor->refreshCountdown != 0 && CountDown(node, *descriptor, *control)) {
      if (descriptor->subKind == SubKind::HookText && descriptor->refreshPeriod != 0) {
        if (RefreshReadback(node)) changed = true;
      } else {
        const Reread how = ReadAgain(node, *descriptor, *control);
        if (how != Reread::Failed) changed = true;
        // A driver may have changed its forms meanwhile, and a page of them may be gone.
        if (PageWalksForgottenCount() != pagesBefore) return changed;
        if (how != Reread::Failed) ShowReread(node, how);
      }
    }
    for (auto child = node.children.rbegin(); child != node.children.rend(); ++child) pending.push_back(child->get());
  }
  return changed;
}

}  // namespace vorn::pages
