#include "features/modes/pinned_editor.h"

#include <algorithm>
#include <vector>

#include "core/hii/hii_strings.h"
#include "core/input/action_map.h"
#include "core/trace/trace.h"
#include "features/board/hii_text.h"
#include "features/dialogs/dialog_look.h"
#include "features/dialogs/dialog_tree.h"
#include "features/modes/advanced_mode.h"
#include "features/modes/pinned_items.h"
#include "forms/records/form_tables.h"
#include "forms/values/question_values.h"
#include "pages/events/event_roles.h"
#include "pages/front/gui_state.h"
#include "pages/tree/node_data.h"
#include "pages/tree/page_template.h"
#include "pages/tree/page_walks.h"
#include "pages/widgets/control_base.h"
#include "pages/widgets/widget_messages.h"
#include "platform/uefi/protocols/picture_provider.h"
#include "resources/picture_ids.h"
#include "resources/string_tokens.h"
#include "toolkit/app/application.h"
#include "toolkit/view/view.h"

namespace vorn::features {
namespace {

using namespace pinned_node;
namespace str = strings;

constexpr efi::Guid kPictures = efi::kGuiPictureFileGuid;
constexpr SubKind kFormTabRole{0x10004};  // its label is its page's title
constexpr uint32_t kHintColour = 0xFFB5B5B6;
// The event details of the map's questions and the pinned items.
constexpr uint32_t kBecameCurrent = 3;
constexpr uint32_t kOpenPage = 3;
// Forms whose submenus the map does not open.
constexpr uint16_t kNotExpanded[] = {10025, 10022, 10023, 10024, 10039, 10074, 10251, 10027, 10028};
constexpr uint16_t kNeverShown = 0xFFFF;

void RecoverDefault(ItemDescriptor&, const PageEvent&);
void DeleteAll(ItemDescriptor&, const PageEvent&);
void ExitEditor(ItemDescriptor&, const PageEvent&);
void FormTabEvent(ItemDescriptor&, const PageEvent&);
void ScrollUp(ItemDescriptor&, const PageEvent&);
void ScrollDown(ItemDescriptor&, const PageEvent&);
void ToggleExpand(ItemDescriptor&, const PageEvent&);

constexpr TemplateEntry Text(pages::ElementId element, pages::ElementId parent, NodeId node, efi::StringId token,
                             pages::ElementHandler callback = nullptr, NodeKind kind = NodeKind::Text) {
  return {.element = element,
          .parent = parent,
          .node = node,
          .kind = kind,
          .valueType = ValueType::Text,
          .token = token,
          .callback = callback};
}

constexpr TemplateEntry kEditor[] = {
    Node(36864, 0, kRoot, NodeKind::PageContainer),
    Node(36865, 36864, 38913, NodeKind::PictureBox),
    Node(36866, 36864, 38914, NodeKind::PictureBox),
    Node(36866, 36864, 38915, NodeKind::PictureBox),
    Text(36868, 36864, 38916, str::kPinnedTreeTitle),
    Text(36868, 36864, 38917, str::kPinnedListTitle),
    Node(36870, 36864, 38918, NodeKind::PageContainer),
    Node(36871, 36870, kFormTabs, NodeKind::VerticalList),
    Node(36872, 36864, kTreeArea, NodeKind::PageContainer),
    Node(36876, 36864, 38926, NodeKind::PageContainer),
    Node(36878, 36876, kScrollUpButton, NodeKind::Submenu, ScrollUp),
    Node(36879, 36876, kScrollDownButton, NodeKind::Submenu, ScrollDown),
    Node(36880, 36876, kExpandButton, NodeKind::Submenu, ToggleExpand),
    Text(36881, 36876, kExpandText, str::kPinnedExpandAll),
    Node(36874, 36864, 38923, NodeKind::PageContainer),
    Node(36875, 36874, kPinnedList, NodeKind::VerticalList),
    Node(36877, 36864, 38927, NodeKind::PageContainer),
    Node(36887, 36864, 38937, NodeKind::PageContainer),
    Text(36889, 36887, 38939, str::kPinnedRecoverDefault, RecoverDefault, NodeKind::Submenu),
    Text(36890, 36887, 38940, str::kPinnedDeleteAll, DeleteAll, NodeKind::Submenu),
    Text(36891, 36887, 38941, str::kExitEscButton, ExitEditor, NodeKind::Submenu),
    Node(36899, 36864, 38944, NodeKind::PictureBox),
    Text(36888, 36864, kHelpText, str::kPinnedHints),
};
constexpr pages::ElementRole kRoles[] = {{36878, pages::role::kButton}, {36879, pages::role::kButton},
                                         {36880, pages::role::kButton}, {36889, pages::role::kButton},
                                         {36890, pages::role::kButton}, {36891, pages::role::kButton}};

constexpr std::array<AttributeEntry, 2> Picture(NodeId node, uint16_t id) {
  return {{{node, Attr::NormalPictureFile, kPictures}, {node, Attr::NormalPicture, id}}};
}
// A tool button's three pictures, normal, hovered and focused, in a row of the picture file; focused
// and under the pointer it keeps the focused one.
constexpr uint16_t kHoverFrame = 1;
constexpr uint16_t kFocusedFrame = 2;
constexpr std::array<AttributeEntry, 8> ToolPictures(NodeId node, uint16_t first) {
  return {{{node, Attr::NormalPictureFile, kPictures},
           {node, Attr::NormalPicture, first},
           {node, Attr::HoverPictureFile, kPictures},
           {node, Attr::HoverPicture, uint16_t(first + kHoverFrame)},
           {node, Attr::FocusedPictureFile, kPictures},
           {node, Attr::FocusedPicture, uint16_t(first + kFocusedFrame)},
           {node, Attr::FourthPictureFile, kPictures},
           {node, Attr::FourthPicture, uint16_t(first + kFocusedFrame)}}};
}
constexpr std::array<AttributeEntry, 1> One(NodeId node, Attr id, pages::AttrValue value) {
  return {{{node, id, value}}};
}
constexpr auto Row(NodeId node, int32_t width, int32_t height) {
  return Join(std::array<AttributeEntry, 2>{{{node, Attr::Width, width}, {node, Attr::Height, height}}},
              WhiteText(node, 14),
              std::array<AttributeEntry, 3>{{{node, Attr::FocusedTextColour, kCyan},
                                             {node, Attr::HoverTextColour, kCyan},
                                             {node, Attr::FocusedBackgroundColour, 0xFF243040}}});
}

constexpr auto kLook = Join(
    Box(kRoot, 0, 0, 1024, 768), One(kRoot, Attr::NavigationMode, 8), Backdrop(38913), Box(38914, 0, 54, 1024, 649),
    Picture(38914, pictures::kPinnedPanel), One(38914, Attr::BackgroundColour, 0xFF141A22), Box(38915, 0, 0, 1024, 768),
    Picture(38915, pictures::kPinnedOverlay), Place(38916, 14, 82, 300), WhiteText(38916, 18),
    Place(38917, 624, 82, 380), WhiteText(38917, 18), Box(38918, 15, 108, 127, 550), Box(kFormTabs, 2, 2, 123, 546),
    Box(kTreeArea, 143, 108, 469, 516), Box(38926, 143, 626, 469, 31), Box(kScrollUpButton, 9, 3, 24, 24),
    ToolPictures(kScrollUpButton, pictures::kPinnedUp), Box(kScrollDownButton, 48, 3, 24, 24),
    ToolPictures(kScrollDownButton, pictures::kPinnedDown), Box(kExpandButton, 90, 3, 24, 24),
    ToolPictures(kExpandButton, pictures::kPinnedExpand), Box(kExpandText, 118, 3, 220, 24), WhiteText(kExpandText, 12),
    One(kExpandText, pages::kLabelVerticalAlign, 1), Box(38927, 624, 466, 382, 32), Box(38923, 624, 108, 382, 357),
    Box(kPinnedList, 5, 2, 372, 353), Box(38937, 623, 624, 384, 34), Button(38939, 0, 0, 126, 35),
    Button(38940, 129, 0, 126, 35), Button(38941, 258, 0, 126, 35), Box(38944, 623, 515, 26, 26),
    Picture(38944, pictures::kHelpIcon), Place(kHelpText, 657, 516, 349), WhiteText(kHelpText, 14),
    One(kHelpText, Attr::TextColour, kHintColour), Row(kFormTab, 123, 23), Box(kTreeList, 5, 2, 459, 512),
    Row(kSubmenuItem, 445, 23), Row(kQuestionItem, 445, 23), Row(kPinnedItem, 362, 23));

pages::PageItemPtr& EditorTree() {
  static pages::PageItemPtr& tree = *new pages::PageItemPtr;
  return tree;
}
PageItem* Find(NodeId id) { return EditorTree() ? pages::PageItemFindById(*EditorTree(), id) : nullptr; }
// Whether the last toggle expanded the shown map.
bool& TreeExpanded() {
  static bool expanded = false;
  return expanded;
}

const engine::PageRecord* PageOfForm(uint16_t formId) {
  const engine::FormsView& forms = engine::Forms();
  for (uint32_t p = 0; p < forms.PageCount(); ++p) {
    const engine::PageRecord* page = forms.Page(p);
    if (page != nullptr && page->formId == formId && page->hiiHandle != nullptr) return page;
  }
  return nullptr;
}

// An item standing for a question: the prompt as its label, the control behind it.
pages::PageItemPtr QuestionItem(NodeKind kind, NodeId node, engine::ControlRecord& control,
                                pages::ElementHandler handler) {
  auto item = std::make_unique<PageItem>();
  auto descriptor = std::make_unique<ItemDescriptor>();
  descriptor->subKind = SubKind::BoundElement;
  descriptor->payload = std::make_unique<pages::ElementPayload>();
  descriptor->payload->token = control.promptToken;
  descriptor->payload->control = &control;
  descriptor->payload->choice = handler;
  descriptor->pageIndex = control.pageIndex;
  item->Own(std::move(descriptor));
  item->nodeKind = kind;
  item->nodeId = node;
  item->valueType = ValueType::Text;
  item->valueKind = pages::ValueKind::TextLimits;
  item->wantsCallback = true;
  item->pendingUpdate = pages::PendingUpdate::Value;
  return item;
}

bool OnTheMap(const engine::ControlRecord& control) {
  const engine::EngineControlType type = control.Type();
  return control.promptToken != 0 && type != engine::EngineControlType::Label &&
         type != engine::EngineControlType::Text && type != engine::EngineControlType::Subtitle &&
         engine::ControlGetSpecialKind(control) != kNeverShown;
}

bool Expandable(const engine::PageRecord& target, uint16_t from) {
  return target.pageIndex != from && target.formId != 0 && target.formId != adv_form::kNeverListed &&
         std::find(std::begin(kNotExpanded), std::end(kNotExpanded), target.formId) == std::end(kNotExpanded);
}

// The page's questions under `parent`, each submenu's page below it. Pages are walked from a work
// list and each is expanded once, so forms that link in a circle end.
void AddTreeItems(PageItem& parent, const engine::PageRecord& first) {
  struct Work {
    PageItem* parent;
    const engine::PageRecord* page;
  };
  const engine::FormsView& forms = engine::Forms();
  std::vector<Work> work{{&parent, &first}};
  std::vector<uint16_t> expanded{first.pageIndex};
  while (!work.empty()) {
    const Work next = work.back();
    work.pop_back();
    for (uint32_t i = 0; i < forms.ControlCount(next.page->pageIndex); ++i) {
      engine::ControlRecord* control = forms.Control(next.page->pageIndex, i);
      if (control == nullptr || !OnTheMap(*control)) continue;
      const bool submenu = control->Type() == engine::EngineControlType::Submenu;
      pages::PageItemAppendChild(*next.parent, QuestionItem(NodeKind::TreeNode, submenu ? kSubmenuItem : kQuestionItem,
                                                            *control, PinnedTreeItemEvent));
      PageItem* item = next.parent->children.back().get();
      if (!submenu) continue;
      const engine::PageRecord* target = forms.Page(control->refPageIndex);
      if (target == nullptr || !Expandable(*target, next.page->pageIndex)) continue;
      if (std::find(expanded.begin(), expanded.end(), target->pageIndex) != expanded.end()) continue;
      expanded.push_back(target->pageIndex);
      work.push_back({item, target});
    }
  }
}

// Items added after the editor got its widgets (a form's map, a new pin) get theirs here: the
// show pass only draws what already has a control.
void GiveWidgets(PageItem& item) {
  if (item.parent == nullptr || item.parent->View() == nullptr || item.View() != nullptr) return;
  pages::PageItemCreateWidgets(item);
  pages::PageItemBindWidgets(item, pages::BindPass::Describe);
  pages::PageItemBindWidgets(item, pages::BindPass::Values);
  pages::PageItemRefreshTexts(item);
  pages::PageItemApplyUpdates(item);
}

void Focus(toolkit::CView* view) {
  if (view != nullptr && toolkit::CApplication::Exists()) toolkit::CApplication::Instance().BroadcastSetFocus(view);
}

PageItem* TreeListOf(uint16_t formId) {
  PageItem* area = Find(kTreeArea);
  if (area == nullptr) return nullptr;
  for (auto& list : area->children)
    if (list->descriptor != nullptr && list->descriptor->formId == formId) return list.get();
  return nullptr;
}

PageItem* BuildTreeList(const engine::PageRecord& page) {
  PageItem* area = Find(kTreeArea);
  if (area == nullptr) return nullptr;
  auto list = std::make_unique<PageItem>();
  auto descriptor = std::make_unique<ItemDescriptor>();
  descriptor->itemClass = pages::ItemClass::EngineControl;
  descriptor->pageIndex = page.pageIndex;
  descriptor->formId = page.formId;
  list->Own(std::move(descriptor));
  list->nodeKind = NodeKind::VerticalList;
  list->nodeId = kTreeList;
  list->pendingUpdate = pages::PendingUpdate::Value;
  AddTreeItems(*list, page);
  pages::PageItemAppendChild(*area, std::move(list));
  PageItem* built = area->children.back().get();
  pages::PageItemApplyAttributeTable(*built, kLook);
  return built;
}

void AppendPinnedItem(engine::ControlRecord& control) {
  PageItem* list = Find(kPinnedList);
  if (list == nullptr) return;
  pages::PageItemAppendChild(*list, QuestionItem(NodeKind::FavouriteRow, kPinnedItem, control, PinnedListItemEvent));
  pages::PageItemApplyAttributeTable(*list->children.back(), kLook);
  GiveWidgets(*list->children.back());
}

void RebuildPinnedList() {
  PageItem* list = Find(kPinnedList);
  if (list == nullptr) return;
  pages::PageItemDropWidgets(*list);
  list->children.clear();
  for (const PinnedRecord& record : Pinned().records)
    if (engine::ControlRecord* control = PinnedFindQuestion(record)) AppendPinnedItem(*control);
  list->RaiseUpdate(pages::PendingUpdate::Rebuild);
}

void Redraw() {
  if (EditorTree() == nullptr || pages::GuiShownPage() != EditorTree().get()) return;
  pages::PageItemShow(EditorTree().get(), nullptr);
}

void BuildFormTabs() {
  PageItem* tabs = Find(kFormTabs);
  if (tabs == nullptr) return;
  for (const AdvState::Tab& advTab : Adv().tabs) {
    if (advTab.formId == adv_form::kFavourites) continue;
    auto tab = std::make_unique<PageItem>();
    auto descriptor = std::make_unique<ItemDescriptor>();
    descriptor->subKind = kFormTabRole;
    descriptor->payload = std::make_unique<pages::ElementPayload>();
    descriptor->payload->callback = FormTabEvent;
    descriptor->pageIndex = advTab.pageIndex;
    descriptor->formId = advTab.formId;
    tab->Own(std::move(descriptor));
    tab->nodeKind = NodeKind::Submenu;
    tab->nodeId = kFormTab;
    tab->valueType = ValueType::Text;
    tab->valueKind = pages::ValueKind::TextLimits;
    tab->wantsCallback = true;
    tab->pendingUpdate = pages::PendingUpdate::Value;
    pages::PageItemAppendChild(*tabs, std::move(tab));
  }
  pages::PageItemApplyAttributeTable(*tabs, kLook);
}

// The map on the screen: the tree list whose view is visible.
PageItem* VisibleTree() {
  PageItem* area = Find(kTreeArea);
  if (area == nullptr) return nullptr;
  for (auto& list : area->children)
    if (const toolkit::CView* view = list->View(); view != nullptr && view->Visible()) return list.get();
  return nullptr;
}

// The map's keys go to the question it last focused, or to its first.
void MapKey(engine::EngineAction action) {
  PageItem* tree = VisibleTree();
  toolkit::CView* view = tree != nullptr ? tree->View() : nullptr;
  if (view == nullptr) return;
  toolkit::CView* entry = view->LinkedView();
  if (entry == nullptr) entry = view->FindFocusableForward(view);
  if (entry != nullptr) (void)entry->KeyEvent(uint32_t(action));
}

void ScrollUp(ItemDescriptor&, const PageEvent& event) {
  if (event.Is(pages::EventCode::Activate)) MapKey(engine::EngineAction::PageUp);
}
void ScrollDown(ItemDescriptor&, const PageEvent& event) {
  if (event.Is(pages::EventCode::Activate)) MapKey(engine::EngineAction::PageDown);
}

void SetPictures(PageItem& button, uint16_t first) {
  const std::pair<pages::Attr, uint16_t> pictures[] = {{Attr::NormalPicture, first},
                                                       {Attr::HoverPicture, uint16_t(first + kHoverFrame)},
                                                       {Attr::FocusedPicture, uint16_t(first + kFocusedFrame)},
                                                       {Attr::FourthPicture, uint16_t(first + kFocusedFrame)}};
  for (const auto& [attr, picture] : pictures) {
    const pages::Attr id = attr;  // clang 14 cannot capture a structured binding in a lambda
    const pages::AttrValue value(picture);
    const std::span<const uint8_t> bytes(value.bytes, sizeof(uint16_t));
    auto found = std::find_if(button.attributes.begin(), button.attributes.end(),
                              [&](const pages::AttributeRecord& record) { return record.id == id; });
    if (found != button.attributes.end())
      found->value.assign(bytes.begin(), bytes.end());
    else
      pages::AttributeRecordAppend(button.attributes, id, bytes);
  }
  // The look the control is in now takes the new picture at once.
  if (pages::CControlBase* control = button.widget.get()) {
    control->ApplyAttributes(button.attributes);
    control->ApplyStateColours();
  }
  if (toolkit::CView* view = button.View()) view->SetRenderDirty();
}

// Every node of the shown map opens (or closes); the map goes back to its top, and the tool
// offers the other way.
void ToggleExpand(ItemDescriptor&, const PageEvent& event) {
  if (!event.Is(pages::EventCode::Activate)) return;
  PageItem* tree = VisibleTree();
  if (tree == nullptr) return;
  const bool expand = !TreeExpanded();
  const uint32_t message = pages::Code(expand ? pages::WidgetMessage::ExpandAll : pages::WidgetMessage::CollapseAll);
  pages::PageItemWalk(*tree, [&](PageItem& node) {
    if (node.nodeKind == NodeKind::TreeNode && node.widget != nullptr) node.widget->OnMessage(message);
  });
  if (tree->widget != nullptr) {
    if (toolkit::CView* content = tree->widget->GetContentView()) {
      content->SetX(0);
      content->SetY(0);
    }
  }
  TreeExpanded() = expand;
  if (PageItem* text = Find(kExpandText); text != nullptr && text->descriptor != nullptr && text->descriptor->payload) {
    text->descriptor->payload->token = expand ? str::kPinnedCollapseAll : str::kPinnedExpandAll;
    pages::PageItemRefreshTexts(*text);
    pages::PageItemApplyUpdates(*text);
  }
  if (PageItem* button = Find(kExpandButton))
    SetPictures(*button, expand ? pictures::kPinnedCollapse : pictures::kPinnedExpand);
}

void FormTabEvent(ItemDescriptor& descriptor, const PageEvent& event) {
  if (event.Is(pages::EventCode::Activate)) PinnedShowTree(descriptor.formId);
}
void RecoverDefault(ItemDescriptor&, const PageEvent& event) {
  if (!event.Is(pages::EventCode::Activate)) return;
  PinnedRecoverDefault();
  RebuildPinnedList();
  Redraw();
}
void DeleteAll(ItemDescriptor&, const PageEvent& event) {
  if (!event.Is(pages::EventCode::Activate)) return;
  PinnedDeleteAll();
  RebuildPinnedList();
  Redraw();
}
void ExitEditor(ItemDescriptor&, const PageEvent& event) {
  if (event.Is(pages::EventCode::Activate)) pages::PageItemShow(pages::Gui().mainPage, pages::Gui().mainFocus);
}

// The row that takes the focus when `item` leaves the list: the next shown one, else the previous.
toolkit::CView* NeighbourOf(PageItem& list, const PageItem& item) {
  const auto at = std::find_if(list.children.begin(), list.children.end(),
                               [&](const pages::PageItemPtr& child) { return child.get() == &item; });
  if (at == list.children.end()) return nullptr;
  const auto shown = [](const pages::PageItemPtr& child) {
    const toolkit::CView* view = child->View();
    return view != nullptr && view->Visible();
  };
  if (const auto next = std::find_if(std::next(at), list.children.end(), shown); next != list.children.end())
    return (*next)->View();
  const auto before = std::find_if(std::make_reverse_iterator(at), list.children.rend(), shown);
  return before != list.children.rend() ? (*before)->View() : nullptr;
}

const engine::PageRecord* PageOfControl(const engine::ControlRecord& control) {
  return engine::Forms().Page(control.pageIndex);
}

// The page's top-level page: the climb through the parents ends below the main form, and after as
// many steps as there are pages, so a loop of parents cannot hold it.
const engine::PageRecord* TopPageOf(const engine::PageRecord& page) {
  const engine::FormsView& forms = engine::Forms();
  const engine::PageRecord* top = &page;
  for (uint32_t steps = 0; steps < forms.PageCount(); ++steps) {
    const engine::PageRecord* parent = top->parentIndex != 0 ? forms.Page(top->parentIndex) : nullptr;
    if (parent == nullptr || parent->formId == adv_form::kMain) break;
    top = parent;
  }
  return top;
}

}  // namespace

void PinnedBuildEditor() {
  const pages::PageTemplate page{
      .entries = kEditor, .attributes = kLook, .roles = kRoles, .rootSubKind = pages::role::kTextEntryRoot};
  auto root = pages::PageTemplateBuild(page);
  if (!root) return;
  (*root)->wantsCallback = true;
  EditorTree() = std::move(*root);
  BuildFormTabs();
  for (const uint16_t form : {adv_form::kMain}) {
    if (const engine::PageRecord* start = PageOfForm(form)) BuildTreeList(*start);
  }
  RebuildPinnedList();
}

void PinnedShowTree(uint16_t formId) {
  PageItem* area = Find(kTreeArea);
  if (area == nullptr) return;
  PageItem* list = TreeListOf(formId);
  if (list == nullptr) {
    const engine::PageRecord* page = PageOfForm(formId);
    if (page == nullptr) return;
    list = BuildTreeList(*page);
    if (list == nullptr) return;
  }
  GiveWidgets(*list);
  for (auto& other : area->children)
    if (toolkit::CView* view = other->View()) view->SetVisible(other.get() == list);
  Redraw();
  if (toolkit::CView* view = list->View()) {
    view->SetVisible(true);
    view->BringToFront();
    Focus(view->FindFocusableForward(view));
  }
}

void PinnedHotKey() {
  if (EditorTree() == nullptr || Adv().root == nullptr || pages::GuiShownPage() != Adv().root.get()) return;
  RebuildPinnedList();  // the list as the favourites tab last left it
  pages::PageItemRefreshTexts(*EditorTree());
  pages::PageItemShow(EditorTree().get(), nullptr);
  PinnedShowTree(adv_form::kStart);
  const PageItem* list = Find(kPinnedList);
  engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: pinned items editor shown with %u items\n",
                            unsigned(list != nullptr ? list->children.size() : 0));
}

PageItem* PinnedEditorRoot() { return EditorTree().get(); }

void PinnedTreeItemEvent(ItemDescriptor& descriptor, const PageEvent& event) {
  engine::ControlRecord* control = descriptor.payload ? descriptor.payload->control : nullptr;
  if (control == nullptr) return;
  if (event.detail == kBecameCurrent) {
    const engine::PageRecord* page = PageOfControl(*control);
    if (page == nullptr) return;
    (void)HiiSetStringPrintf(engine::EnginePackage(), str::kPinnedHints, u"%s",
                             engine::HiiStringGet(page->hiiHandle, control->helpToken).value_or(u""));
    if (PageItem* help = Find(kHelpText)) {
      pages::PageItemRefreshTexts(*help);
      pages::PageItemApplyUpdates(*help);
    }
    return;
  }
  const engine::PageRecord* page = PageOfControl(*control);
  if (page == nullptr || !PinnedAdd(*page, *control)) return;
  AppendPinnedItem(*control);
  Redraw();
  engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: question pinned from form %u, %u pinned\n",
                            unsigned(page->formId), unsigned(Pinned().records.size()));
}

void PinnedListItemEvent(ItemDescriptor& descriptor, const PageEvent& event) {
  engine::ControlRecord* control = descriptor.payload ? descriptor.payload->control : nullptr;
  if (control == nullptr) return;
  const engine::PageRecord* page = PageOfControl(*control);
  if (page == nullptr) return;
  if (event.detail == kOpenPage) {
    pages::PageItemShow(pages::Gui().mainPage, pages::Gui().mainFocus);
    AdvFocusTab(TopPageOf(*page)->formId);
    AdvShowPage(page->pageIndex);
    (void)AdvFocusQuestion(*control);
    return;
  }
  if (!PinnedRemove(*page, *control)) return;
  PageItem* list = Find(kPinnedList);
  if (list == nullptr) return;
  toolkit::CView* neighbour = nullptr;
  if (PageItem* item = pages::PageItemFindByDescriptor(&descriptor, *list)) {
    neighbour = NeighbourOf(*list, *item);
    if (toolkit::CView* view = item->View()) view->SetVisible(false);
    pages::PageWalksForget(*item);
    pages::PageItemDropWidgets(*item);
    (void)pages::PageItemRemoveChild(*list, *item);
  }
  Redraw();
  Focus(neighbour);
}

void PinnedEditorRelease() {
  if (EditorTree() != nullptr) {
    pages::PageWalksForget(*EditorTree());
    pages::PageItemDropWidgets(*EditorTree());
    EditorTree().reset();
  }
  TreeExpanded() = false;
}

}  // namespace vorn::features
