#include "features/dialogs/popup_list.h"

#include <vector>

#include "core/hii/hii_protocols.h"
#include "core/hii/hii_strings.h"
#include "features/dialogs/confirm_box.h"
#include "features/dialogs/dialog_fit.h"
#include "features/dialogs/dialog_look.h"
#include "features/dialogs/dialog_tree.h"
#include "features/dialogs/own_strings.h"
#include "pages/events/dialog_stores.h"
#include "pages/events/event_roles.h"
#include "pages/front/front_links.h"
#include "pages/front/gui_state.h"
#include "pages/tree/page_walks.h"
#include "resources/string_tokens.h"
#include "toolkit/app/application.h"

namespace vorn::features {
namespace {

constexpr SubKind kPopupRoot{0x10160};
constexpr SubKind kDialogList{0x1001E};
// An item's token that stands for an entry without text.
constexpr efi::StringId kNoTextToken = 1;
constexpr efi::StringId kNoTitle = 0xFFFF;
constexpr uint32_t kSeparatorColour = 0xFF777777;
constexpr int32_t kListHeight = 300;

enum Element : pages::ElementId {
  kRootElement = 17,
  kTitleElement = 20,
  kListElement = 21,
  kRowElement = 24,
  kHelpElement = 27,
};
enum Node : NodeId {
  kListNode = 16384,
  kRootNode = 16385,
  kBackdropNode = 16386,
  kTitleNode = 16388,
  kOkNode = 16389,
  kCancelNode = 16390,
  kListPageNode = 16392,
  kSeparatorNode = 16393,
  kHelpNode = 16394,
  kButtonsNode = 16395,
  kRowNode = 24,
};

void OnOk(ItemDescriptor& descriptor, const pages::PageEvent& event);
void OnCancel(ItemDescriptor& descriptor, const pages::PageEvent& event);

constexpr TemplateEntry kPopupList[] = {
    FocusRoot(kRootElement, kRootNode),
    Picture(18, 17, kBackdropNode),
    Row(kRowElement, 17, kRowNode),
    Text(kTitleElement, kRowElement, kTitleNode, strings::kSelectFileSystem),
    Text(kHelpElement, kRowElement, kHelpNode, strings::kEmptyText),
    Separator(26, kRowElement, kSeparatorNode),
    Frame(25, kRowElement, kListPageNode),
    List(kListElement, 25, kListNode),
    Frame(28, 25, kButtonsNode),
    Pressable(22, 28, kOkNode, strings::kButtonOk, OnOk),
    Pressable(23, 28, kCancelNode, strings::kButtonCancel, OnCancel),
};

constexpr pages::ElementRole kRoles[] = {
    {kTitleElement, pages::role::kTemplateText},
    {kHelpElement, pages::role::kTemplateText},
    {kListElement, kDialogList},
    {22, pages::role::kTemplateText, pages::CallbackWord::FollowUp},
    {23, pages::role::kTemplateText, pages::CallbackWord::FollowUp},
};

constexpr auto kPopupListLook = Join(
    Box(kRootNode, 0, 0, kDesignWidth, 786), Backdrop(kBackdropNode),
    std::array<AttributeEntry, 7>{{{kRowNode, Attr::X, 0},
                                   {kRowNode, Attr::Y, 229},
                                   {kRowNode, Attr::Width, kDesignWidth},
                                   {kRowNode, Attr::AutoHeight, 1},
                                   {kRowNode, Attr::BackgroundColour, kPanelColour},
                                   {kRowNode, Attr::Extra0 + 3, 5},
                                   {kRowNode, Attr::Extra0 + 2, 256}}},
    std::array<AttributeEntry, 1>{{{kTitleNode, Attr::Width, 512}}}, WhiteText(kTitleNode, 18),
    std::array<AttributeEntry, 1>{{{kHelpNode, Attr::Width, 512}}}, WhiteText(kHelpNode, 14),
    std::array<AttributeEntry, 3>{{{kSeparatorNode, Attr::Width, 512},
                                   {kSeparatorNode, Attr::Height, 10},
                                   {kSeparatorNode, Attr::TextColour, kSeparatorColour}}},
    Join(Box(kListPageNode, 0, 0, 512, 360), std::array<AttributeEntry, 1>{{{kListPageNode, Attr::NavigationMode, 9}}}),
    Box(kListNode, 0, 0, 512, kListHeight), DialogListStyle(kListNode, kListHeight),
    Join(Box(kButtonsNode, 0, kListHeight, 512, 60),
         std::array<AttributeEntry, 1>{{{kButtonsNode, Attr::NavigationMode, 6}}}),
    Button(kOkNode, 240, 15, 130, 35), Button(kCancelNode, 380, 15, 130, 35));

struct PopupListState {
  DialogTree tree;
  std::unique_ptr<ItemDescriptor> boundQuestion;  // PopupBoundQuestion: the list's own descriptor then
  efi::StringId titleString = 0;                  // the title and help, in the driver's package
  efi::StringId helpString = 0;
};

PopupListState& Popup() {
  static PopupListState& state = *new PopupListState;  // released by the front end, never at exit
  return state;
}

// The caller's items in the order the list shows them, and how many of them are offered.
struct Listing {
  std::vector<uint16_t> order;  // index into the caller's array
  size_t offered = 0;
};

bool NotOffered(const efi::PostMenuItem& item) {
  return item.kind == efi::post_menu_kind::kHidden || item.kind == efi::post_menu_kind::kHotKeyOnly;
}

Listing ListItems(efi::PostMenuItem* items, uint16_t count) {
  Listing listing;
  for (uint16_t i = 0; i < count; ++i) {
    if (NotOffered(items[i])) continue;
    if (items[i].textToken == kNoTextToken) {
      items[i].kind = efi::post_menu_kind::kHidden;
      continue;
    }
    listing.order.push_back(i);
  }
  listing.offered = listing.order.size();
  for (uint16_t i = 0; i < count; ++i) {
    if (NotOffered(items[i])) listing.order.push_back(i);
  }
  return listing;
}

PageItem* ElementOf(PageItem& root, pages::ElementId element) {
  PageItem* found = nullptr;
  pages::PageItemWalk(root, [&](PageItem& node) {
    if (found == nullptr && node.elementId == element) found = &node;
  });
  return found;
}

void SetTexts(efi::StringId title, efi::StringId help) {
  PageItem* root = Popup().tree.Root();
  if (root == nullptr) return;
  for (const auto& [element, token] : {std::pair{kTitleElement, title}, std::pair{kHelpElement, help}}) {
    PageItem* node = ElementOf(*root, element);
    if (node == nullptr || node->descriptor == nullptr || node->descriptor->payload == nullptr) continue;
    node->descriptor->payload->token = token;
    node->RaiseUpdate(pages::PendingUpdate::Label);
  }
}

// The caller's string of the token, copied into the driver's package; 0 for no text.
efi::StringId OwnCopy(efi::HiiHandle handle, efi::StringId token, efi::StringId& kept) {
  if (token == kNoTitle || token == 0) return strings::kEmptyText;
  const std::u16string text = engine::HiiStringGet(handle, token).value_or(std::u16string());
  kept = OwnStringSet(kept, text);
  return kept != 0 ? kept : efi::StringId(strings::kEmptyText);
}

void EndChoice() {
  pages::GuiState& gui = pages::Gui();
  gui.popupChoice = 0;
  pages::DialogStores& stores = pages::GuiDialogStores();
  std::vector<efi::StringId>().swap(stores.popupOffered);
  if (gui.dialogActive) {
    gui.popupChosen = false;
    if (toolkit::CApplication::Exists()) toolkit::CApplication::Instance().SetModalDone(true);
  }
}

void OnOk(ItemDescriptor&, const pages::PageEvent&) {
  EndChoice();
  pages::PageItemShow(pages::Gui().mainPage, nullptr);
}

void OnCancel(ItemDescriptor& descriptor, const pages::PageEvent&) {
  if (reinterpret_cast<uintptr_t>(&descriptor) == ~uintptr_t{0}) return;
  EndChoice();
  pages::GuiState& gui = pages::Gui();
  gui.dialogActive = false;
  // On the Advanced page the row or tab it remembered takes the focus again.
  const pages::FrontEndLinks& links = pages::FrontLinks();
  const bool advanced = links.advRoot != nullptr && gui.mainPage == links.advRoot();
  pages::PageItemShow(gui.mainPage, advanced && links.advFocusItem != nullptr ? links.advFocusItem() : nullptr);
}

uint16_t Run(efi::HiiHandle handle, efi::StringId title, efi::StringId help, const efi::PostMenuItem* items,
             const Listing& listing) {
  pages::GuiState& gui = pages::Gui();
  pages::DialogStores& stores = pages::GuiDialogStores();
  std::vector<efi::StringId>().swap(stores.popupOffered);
  gui.popupChoice = 0;
  gui.popupChosen = false;
  if (listing.offered == 0) {
    ConfirmBoxOpen({strings::kErrorTitle, strings::kNoValidFile}, ConfirmKind::PopupListError);
    return 0;
  }
  for (size_t i = 0; i < listing.offered; ++i) stores.popupOffered.push_back(items[listing.order[i]].textToken);
  stores.offeredPackage = handle;
  gui.dialogActive = true;
  if (!BuildPopupListTree()) {
    gui.dialogActive = false;
    return 0;
  }
  SetTexts(OwnCopy(handle, title, Popup().titleString), OwnCopy(handle, help, Popup().helpString));
  pages::PageItemShow(Popup().tree.Root(), nullptr);
  // A few entries (a boot menu of two devices) leave no empty band under them: the band follows
  // the list's box, which follows the entries.
  FitListDialog(*Popup().tree.Root(),
                {.list = kListNode, .listHeight = kListHeight, .shorten = {kListPageNode}, .raise = {kButtonsNode}});
  if (gui.dialogActive && toolkit::CApplication::Exists()) {
    toolkit::CApplication& app = toolkit::CApplication::Instance();
    app.ClearPointerPressed();
    app.RunModalLoop();
  }
  gui.dialogActive = false;
  // A chosen entry ended the loop without a button: the dialog ends on the main page all the same.
  if (Popup().tree.Shown()) pages::PageItemShow(gui.mainPage, gui.mainFocus);
  return uint16_t(gui.popupChoice);
}

}  // namespace

bool BuildPopupListTree() {
  if (!Popup().tree.Build(
          {.entries = kPopupList, .attributes = kPopupListLook, .roles = kRoles, .rootSubKind = kPopupRoot}))
    return false;
  pages::PageItemWalk(*Popup().tree.Root(), [](PageItem& node) {
    node.wantsCallback = true;
    node.valueKind = pages::ValueKind::Options;
  });
  return true;
}

void PopupListSetControl(ItemDescriptor& question) {
  PageItem* root = Popup().tree.Root();
  if (root == nullptr) return;
  PageItem* list = ElementOf(*root, kListElement);
  if (list == nullptr) return;
  auto bound = std::make_unique<ItemDescriptor>();
  bound->itemClass = question.itemClass;
  bound->subKind = SubKind::Value;
  bound->control = question.EngineControl();
  list->ownedDescriptor.reset();
  list->descriptor = bound.get();
  Popup().boundQuestion = std::move(bound);
}

efi::Status ShowPopupList(efi::HiiHandle handle, efi::StringId title, efi::StringId help, efi::PostMenuItem* items,
                          uint16_t count, uint16_t* selection) {
  if (items == nullptr || selection == nullptr) return efi::status::kInvalidParameter;
  const Listing listing = ListItems(items, count);
  const efi::HiiHandle strings = handle != nullptr ? handle : engine::EnginePackage();
  const uint16_t position = Run(strings, title, help, items, listing);
  if (!pages::Gui().popupChosen) return efi::status::kUnsupported;
  // The answer names the caller's item by its place in the list, not by its token (tokens repeat).
  *selection = position < listing.offered ? listing.order[position] : position;
  return efi::status::kSuccess;
}

efi::Status EFIAPI GuiPostShowMenu(efi::HiiHandle handle, efi::StringId title, efi::StringId help,
                                   efi::PostMenuItem* items, uint16_t count, uint16_t* selection) {
  return ShowPopupList(handle, title, help, items, count, selection);
}

void PopupListPrepare(ItemDescriptor& question) {
  if (!BuildPopupListTree()) return;
  PopupListSetControl(question);
}

void PopupListDismiss() { EndChoice(); }

bool PopupListShown() { return Popup().tree.Shown(); }

PageItem* PopupListTree() { return Popup().tree.Root(); }

void PopupListRelease() {
  Popup().tree.Release();
  Popup().boundQuestion.reset();
  std::vector<efi::StringId>().swap(pages::GuiDialogStores().popupOffered);
}

}  // namespace vorn::features
