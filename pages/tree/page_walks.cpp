#include "pages/tree/page_walks.h"

#include "pages/front/gui_state.h"
#include "pages/tree/node_data.h"
#include "pages/widgets/control_base.h"
#include "toolkit/app/application.h"
#include "toolkit/compositor/window_manager.h"
#include "toolkit/view/default_view_controller.h"
#include "toolkit/view/view_layout.h"
#include "toolkit/view/view_timer_service.h"

namespace vorn::pages {
namespace {

// The page timer: the shown page's view gets OnTimer once a second.
constexpr int32_t kPageTimerTicks = 10;
constexpr int32_t kNoTimerSlot = -1;
constexpr int32_t kTimerNotTaken = -2;

// What the walks remember between shows; one owner for the front end's run.
struct PageWalkState {
  PageItem* shownPage = nullptr;  // GuiShownPage
  uint32_t lastShownTag = 0;      // LastShownDescriptor, told apart by its page tag
  bool focusListRebuild = false;  // FocusListRebuild
  int32_t timerSlot = kTimerNotTaken;
  PageEventSink sink = nullptr;
  PageShowObserver showObserver = nullptr;
  toolkit::WeakPtr<toolkit::CView> pageRoot;
};

PageWalkState& Walks() {
  static PageWalkState state;
  return state;
}

bool IsEngineItem(const PageItem& node) {
  return node.descriptor != nullptr && node.descriptor->itemClass == ItemClass::EngineControl;
}

uint32_t TagOf(const PageItem& node) { return node.descriptor != nullptr ? node.descriptor->pageTag : 0; }

bool TakesPageTag(NodeKind kind) {
  return kind == NodeKind::PageContainer || kind == NodeKind::FocusCycle || kind == NodeKind::VornSetupPage;
}

toolkit::CView* ParentViewFor(const PageItem& node) {
  if (node.parent == nullptr) return PageRootView();
  if (node.parent->nodeKind == NodeKind::PlainView) return node.parent->plainView.get();
  CControlBase* parent = node.parent->widget.get();
  return parent != nullptr ? parent->GetContentView() : nullptr;
}

// The bare full-screen view of a PlainView node; the parent view owns it.
toolkit::CView* MakePlainView(toolkit::CView* parent) {
  auto* view = new toolkit::CView(parent);
  const toolkit::CDefaultViewController& screen = toolkit::CDefaultViewController::Instance();
  view->SetWidth(int32_t(screen.ScreenWidth() != 0 ? screen.ScreenWidth() : uint32_t(parent->Width())));
  view->SetHeight(int32_t(screen.ScreenHeight() != 0 ? screen.ScreenHeight() : uint32_t(parent->Height())));
  return view;
}

void CreateNodeWidget(PageItem& node) {
  if (node.View() != nullptr) return;
  toolkit::CView* parent = ParentViewFor(node);
  if (parent == nullptr) return;  // under a node that got no control: nowhere to go
  if (node.nodeKind == NodeKind::PlainView) {
    node.plainView = MakePlainView(parent);
    return;
  }
  CControlBase* control = ControlFactoryCreate(node, parent);
  node.widget = control;
  if (control != nullptr && TakesPageTag(node.nodeKind)) control->View()->SetId(TagOf(node));
}

// Every view of the subtree leaves the focus lists, so that no list keeps a dropped control.
void ForgetFocusEntries(toolkit::CView& top) {
  toolkit::CApplication& app = toolkit::CApplication::Instance();
  std::vector<toolkit::CView*> pending{&top};
  while (!pending.empty()) {
    toolkit::CView* view = pending.back();
    pending.pop_back();
    if (view->Focusable()) app.BroadcastRemoveFocusable(view);
    for (toolkit::CView* child = view->FirstChild(); child != nullptr; child = child->NextSibling()) {
      pending.push_back(child);
    }
  }
}

bool FocusableFor(const PageItem& node) {
  const ItemDescriptor* descriptor = node.descriptor;
  if (descriptor == nullptr) return false;
  if (descriptor->itemClass == ItemClass::TemplateElement || descriptor->itemClass == ItemClass::TokenElement) {
    if (descriptor->subKind == SubKind{0x10017} || descriptor->subKind == SubKind{0x10026}) return false;
    switch (node.nodeKind) {
      case NodeKind::Submenu:
      case NodeKind::CheckBox:
      case NodeKind::ListBox:
      case NodeKind::EditBox:
      case NodeKind::OneOf:
      case NodeKind::ListItem:
      case NodeKind::Clock:
      case NodeKind::ImageCheckBox:
      case NodeKind::FavouriteRow:
      case NodeKind::TreeNode: return true;
      default: return false;
    }
  }
  const engine::ControlRecord* control = descriptor->control;
  if (control == nullptr) return descriptor->subKind == SubKind::AlwaysFocusablePrompt;
  const bool readOnly = (control->flags & engine::control_flag::kReadOnly) != 0;
  using engine::EngineControlType;
  const EngineControlType type = control->Type();
  switch (descriptor->subKind) {
    case SubKind::Prompt:
      return !readOnly && (type == EngineControlType::Submenu || type == EngineControlType::Password ||
                           type == EngineControlType::Action);
    case SubKind::Value:
      return !readOnly && type != EngineControlType::Text && type != EngineControlType::Date &&
             type != EngineControlType::Time && type != EngineControlType::Subtitle &&
             type != EngineControlType::Action;
    case SubKind::AlwaysFocusablePrompt: return true;
    default: return false;
  }
}

// Puts the tree's controls back into the focus lists, in the tree's order, as showing it does.
void RegisterFocusEntries(PageItem& root) {
  PageItemWalk(root, [](PageItem& each) {
    if (CControlBase* control = each.widget.get()) control->UpdateFocusEntry();
  });
}

void Rebuild(PageItem& node) {
  toolkit::CApplication& app = toolkit::CApplication::Instance();
  const bool listsEmptied = !Walks().focusListRebuild;
  if (listsEmptied) app.BroadcastClearFocusList();
  app.BroadcastForgetHover();
  PageItemDropWidgets(node);
  PageItemCreateWidgets(node);
  PageItemBindWidgets(node, BindPass::Describe);
  PageItemBindWidgets(node, BindPass::Values);
  // The lists were emptied for the new controls: the page on the screen takes all its entries back
  // (a frame's tabs and buttons round a rebuilt list among them), or its other controls could no
  // longer take the focus.
  if (listsEmptied && Walks().shownPage != nullptr) {
    app.BroadcastClearFocusList();
    RegisterFocusEntries(*Walks().shownPage);
  }
}

// The page timer goes to the shown page's view: taken once, then handed on.
void GivePageTimer(PageItem& root) {
  PageWalkState& walks = Walks();
  toolkit::CView* view = root.View();
  if (view == nullptr || walks.timerSlot == kNoTimerSlot) return;
  toolkit::CViewTimerService& timers = toolkit::CViewTimerService::Instance();
  if (walks.timerSlot == kTimerNotTaken) {
    walks.timerSlot = kNoTimerSlot;
    for (size_t slot = 0; slot < toolkit::CViewTimerService::kEntries; ++slot) {
      toolkit::CViewTimerService::ViewTimer& timer = timers.ViewTimerAt(slot);
      if (timer.active) continue;
      timer = {.active = true,
               .view = view,
               .period = kPageTimerTicks,
               .countdown = kPageTimerTicks,
               .timerId = uint32_t(slot)};
      walks.timerSlot = int32_t(slot);
      return;
    }
    return;
  }
  if (&root != walks.shownPage) timers.ViewTimerAt(size_t(walks.timerSlot)).view = view;
}

toolkit::CView* FindShownPageView(const PageItem& root) {
  toolkit::CView* pages = PageRootView();
  if (pages == nullptr) return nullptr;
  const uint32_t tag = TagOf(root);
  for (toolkit::CView* child = pages->FirstChild(); child != nullptr; child = child->NextSibling()) {
    if (child == root.View() || (tag != 0 && child->Id() == tag)) return child;
  }
  return nullptr;
}

template <typename Operation>
void ForEachFocusManager(Operation operation) {
  toolkit::CApplication& app = toolkit::CApplication::Instance();
  for (size_t slot = 0; slot < toolkit::CApplication::kKeyHandlers; ++slot) {
    if (toolkit::KeyHandler* handler = app.KeyHandlerAt(slot)) operation(*handler);
  }
}

// The dialog shown until now leaves the screen when another page is shown over it: its panel and
// buttons would otherwise show round a smaller dialog, through that dialog's backdrop.
void HideReplacedPage(const PageItem& root) {
  const PageItem* before = Walks().shownPage;
  const PageItem* main = Gui().mainPage;
  if (before == nullptr || before == &root || before == main || &root == main) return;
  if (toolkit::CView* view = before->View()) view->SetVisible(false);
}

}  // namespace

void SetPageEventSink(PageEventSink sink) { Walks().sink = sink; }
void SetPageShowObserver(PageShowObserver observer) { Walks().showObserver = observer; }

toolkit::CView* PageRootView() {
  if (toolkit::CView* view = Walks().pageRoot.get()) return view;
  return toolkit::CDefaultViewController::Instance().RootView();
}
void SetPageRootView(toolkit::CView* view) { Walks().pageRoot = view; }

PageItem* GuiShownPage() { return Walks().shownPage; }

namespace {
uint32_t& ForgottenPages() {
  static uint32_t count = 0;
  return count;
}
}  // namespace

void PageWalksForget(const PageItem& root) {
  ++ForgottenPages();
  PageWalkState& walks = Walks();
  if (walks.shownPage == &root) walks.shownPage = nullptr;
  if (walks.lastShownTag != 0 && walks.lastShownTag == TagOf(root)) walks.lastShownTag = 0;
}

uint32_t PageWalksForgottenCount() { return ForgottenPages(); }

void PageWalksReset() {
  PageWalkState& walks = Walks();
  const PageEventSink sink = walks.sink;
  const PageShowObserver observer = walks.showObserver;
  if (walks.timerSlot >= 0 && toolkit::CViewTimerService::Exists()) {
    toolkit::CViewTimerService::Instance().RemoveTimer(uint32_t(walks.timerSlot));
  }
  walks = PageWalkState{};
  // The links the front end set stay: they are code, not state of a run.
  walks.sink = sink;
  walks.showObserver = observer;
}

// Both walks lay each container out once, when they end, rather than at every row they add or
// size: a page of n rows costs n, not n squared.
void PageItemCreateWidgets(PageItem& node) {
  const toolkit::LayoutBatch batch;
  PageItemWalk(node, CreateNodeWidget);
}

void PageItemBindWidgets(PageItem& node, BindPass pass) {
  const toolkit::LayoutBatch batch;
  // A PlainView node has nothing to bind; its children do.
  PageItemWalk(node, [pass](PageItem& each) {
    if (each.nodeKind == NodeKind::PlainView) return;
    if (pass == BindPass::Describe) {
      PageItemBindNode(each);
    } else {
      PageItemApplyValue(each);
    }
  });
}

void PageItemBindNode(PageItem& node) {
  CControlBase* control = node.widget.get();
  if (control == nullptr) return;
  control->SetDescriptor(node.descriptor);
  if (!node.attributes.empty()) control->ApplyAttributes(node.attributes);
  if (node.wantsCallback || (IsEngineItem(node) && node.nodeKind == NodeKind::Text)) {
    control->SetEventCallback(Walks().sink);
  }
}

void PageItemApplyValue(PageItem& node) {
  CControlBase* control = node.widget.get();
  if (control == nullptr) return;
  if (node.valueKind != ValueKind::None) {
    ValueRecord record = NodeBuildValueRecord(node);
    control->SetValueKind(node.valueKind);
    control->SetValue(std::move(record));
  }
  PageItemApplyLabel(node);
  PageItemApplyFocusability(node);
  PageItemApplyState(node);
}

void PageItemApplyLabel(PageItem& node) {
  if (node.valueType == ValueType::None) return;
  NodeValue text = NodeReadText(node);
  if (node.descriptor != nullptr) node.descriptor->text = text;
  if (CControlBase* control = node.widget.get()) {
    control->SetValueType(node.valueType);
    control->SetText(std::move(text));
  }
}

void PageItemApplyFocusability(PageItem& node) {
  const bool focusable = FocusableFor(node);
  if (CControlBase* control = node.widget.get()) control->SetFocusable(focusable);
}

void PageItemApplyState(PageItem& node) {
  const ItemState state = NodeComputeState(node);
  if (node.descriptor != nullptr) node.descriptor->state = state;
  if (CControlBase* control = node.widget.get()) {
    control->SetState(state);
    control->UpdateFocusEntry();
  }
}

void PageItemApplyUpdates(PageItem& root) {
  std::vector<PageItem*> pending{&root};
  while (!pending.empty()) {
    PageItem& node = *pending.back();
    pending.pop_back();
    const PendingUpdate code = std::exchange(node.pendingUpdate, PendingUpdate::None);
    switch (code) {
      case PendingUpdate::State: PageItemApplyState(node); break;
      case PendingUpdate::Label:
        PageItemApplyLabel(node);
        PageItemApplyState(node);
        break;
      case PendingUpdate::Value: PageItemApplyValue(node); break;
      case PendingUpdate::Rebuild: Rebuild(node); continue;  // the rebuild covered the children
      case PendingUpdate::None:
        if (Walks().focusListRebuild) {
          if (CControlBase* control = node.widget.get()) control->UpdateFocusEntry();
        }
        break;
      default: break;  // no such update
    }
    for (auto child = node.children.rbegin(); child != node.children.rend(); ++child) pending.push_back(child->get());
  }
}

void PageItemDropWidgets(PageItem& node) {
  if (toolkit::RefPtr<toolkit::CView> view = node.View()) {
    ForgetFocusEntries(*view);
    if (toolkit::CView* parent = view->Parent()) parent->RemoveChild(view.get());
  }
  PageItemClearWidgetLinks(node);
}

void PageItemClearWidgetLinks(PageItem& node) {
  PageItemWalk(node, [](PageItem& each) {
    each.widget.reset();
    each.plainView.reset();
  });
}

void PageItemShow(PageItem* root, const ItemDescriptor* focus) {
  if (root == nullptr) return;
  PageWalkState& walks = Walks();
  toolkit::CApplication& app = toolkit::CApplication::Instance();
  if (toolkit::RefPtr<toolkit::CView> tooltip = toolkit::CWindowManager::Instance().Tooltip()) {
    tooltip->SendToBack();
    tooltip->InvalidateBounds();
  }
  walks.focusListRebuild = false;

  HideReplacedPage(*root);
  toolkit::CView* shown = FindShownPageView(*root);
  if (shown == nullptr) {
    PageItemCreateWidgets(*root);
    PageItemBindWidgets(*root, BindPass::Describe);
    walks.focusListRebuild = true;
  } else {
    shown->SetVisible(true);
    shown->BringToFront();
    if (TagOf(*root) != walks.lastShownTag) walks.focusListRebuild = true;
  }
  if (walks.focusListRebuild) {
    app.CancelPointerCaptures();
    app.BroadcastClearFocusList();
  }
  PageItemApplyUpdates(*root);
  GivePageTimer(*root);

  if (focus != nullptr) {
    if (PageItem* node = PageItemFindByDescriptor(focus, *root)) {
      if (toolkit::CView* view = node->View()) app.BroadcastSetFocus(view);
    }
  }
  ForEachFocusManager([](toolkit::KeyHandler& handler) { handler.EnsureFocus(); });
  if (shown != nullptr && walks.focusListRebuild) shown->InvalidateBounds();
  if (walks.showObserver != nullptr) walks.showObserver(*root, walks.shownPage);

  walks.shownPage = root;
  walks.focusListRebuild = false;
  walks.lastShownTag = TagOf(*root);
}

}  // namespace vorn::pages
