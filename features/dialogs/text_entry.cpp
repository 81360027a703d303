#include "features/dialogs/text_entry.h"

#include "core/hii/hii_strings.h"
#include "core/input/action_map.h"
#include "core/trace/trace.h"
#include "features/dialogs/dialog_look.h"
#include "features/dialogs/dialog_tree.h"
#include "features/dialogs/own_strings.h"
#include "pages/events/dialog_stores.h"
#include "pages/events/event_roles.h"
#include "pages/front/gui_state.h"
#include "pages/tree/page_walks.h"
#include "pages/widgets/control_base.h"
#include "resources/string_tokens.h"
#include "toolkit/app/application.h"

namespace vorn::features {
namespace {

constexpr SubKind kTextEntryField{0x1001F};
constexpr uint32_t kFieldDisabledColour = kGrey;

enum Element : pages::ElementId {
  kTitleElement = 36868,
  kPromptElement = 36869,
  kEntryElement = 36870,
  kOkElement = 36871,
  kCancelElement = 36872
};
enum Node : NodeId {
  kRootNode = 40960,
  kBackdropNode = 40961,
  kPanelNode = 40962,
  kTitleNode = 40964,
  kPromptNode = 40965,
  kEntryNode = 40966,
  kOkNode = 40967,
  kCancelNode = 40968,
};

void OnOk(ItemDescriptor& descriptor, const pages::PageEvent& event);
void OnClose(ItemDescriptor& descriptor, const pages::PageEvent& event);

constexpr TemplateEntry kTextEntry[] = {
    FocusRoot(36864, kRootNode),
    Picture(36865, 36864, kBackdropNode),
    Picture(36866, 36864, kPanelNode),
    Text(kTitleElement, 36864, kTitleNode, strings::kEditBoxTitle),
    Text(kPromptElement, 36864, kPromptNode, strings::kEditBoxPrompt),
    Valued(kEntryElement, 36864, kEntryNode, NodeKind::EditBox, ValueType::Text, 0, OnClose),
    Pressable(kOkElement, 36864, kOkNode, strings::kButtonOk, OnOk),
    Pressable(kCancelElement, 36864, kCancelNode, strings::kButtonCancel, OnClose),
};

constexpr pages::ElementRole kRoles[] = {
    {kEntryElement, kTextEntryField},
    {kOkElement, pages::role::kButton},
    {kCancelElement, pages::role::kButton},
};

constexpr auto kTextEntryLook =
    Join(Box(kRootNode, 0, 0, kDesignWidth, 786), Backdrop(kBackdropNode), Panel(kPanelNode, 229, 400),
         Place(kTitleNode, 222, 239, 512), WhiteText(kTitleNode, 18), Place(kPromptNode, 222, 275, 512),
         WhiteText(kPromptNode, 14), Box(kEntryNode, 222, 475, 522, 30),
         std::array<AttributeEntry, 8>{{{kEntryNode, Attr::MarginX, 5},
                                        {kEntryNode, Attr::MarginY, 5},
                                        {kEntryNode, Attr::FontSize, 16},
                                        {kEntryNode, Attr::Font, pages::kGuiFontA},
                                        {kEntryNode, kEditLabelX, 5},
                                        {kEntryNode, Attr::TextColour, kWhite},
                                        {kEntryNode, Attr::FocusedTextColour, kCyan},
                                        {kEntryNode, Attr::DisabledTextColour, kFieldDisabledColour}}},
         Button(kOkNode, 470, 526, 130, 35), Button(kCancelNode, 610, 526, 130, 35));

struct TextEntryState {
  DialogTree tree;
  // Strings of this driver's package that hold a caller's title and prompt, so that the built-in
  // "Edit Box" texts stay as they are for a caller that names no package.
  efi::StringId callerTitle = 0;
  efi::StringId callerPrompt = 0;
};

TextEntryState& Entry() {
  static TextEntryState& state = *new TextEntryState;  // released by the front end, never at exit
  return state;
}

void ShowMain() { pages::PageItemShow(pages::Gui().mainPage, pages::Gui().mainFocus); }

void OnClose(ItemDescriptor&, const pages::PageEvent&) {
  pages::GuiState& gui = pages::Gui();
  if (gui.dialogActive) {
    gui.dialogActive = false;
    if (toolkit::CApplication::Exists()) toolkit::CApplication::Instance().SetModalDone(true);
  }
  ShowMain();
}

// Ok is Enter on the entry: it commits the text (within its limits) and closes the dialog.
void OnOk(ItemDescriptor&, const pages::PageEvent&) {
  PageItem* root = Entry().tree.Root();
  if (root == nullptr) return;
  for (const pages::PageItemPtr& child : root->children) {
    if (child->elementId != kEntryElement) continue;
    if (pages::CControlBase* entry = child->widget.get()) {
      toolkit::RefPtr<pages::CControlBase> hold(entry);
      entry->OnKey(uint32_t(engine::EngineAction::Enter));
    }
  }
  ShowMain();
}

// The token the title or prompt node shows: the built-in one, or a copy of the caller's text.
efi::StringId ShownToken(efi::HiiHandle handle, efi::StringId token, efi::StringId builtIn, efi::StringId& copy) {
  if (handle == nullptr) return builtIn;
  const std::u16string text = engine::HiiStringGet(handle, token).value_or(std::u16string());
  copy = OwnStringSet(copy, text);
  return copy != 0 ? copy : builtIn;
}

void ShowTokens(efi::StringId title, efi::StringId prompt) {
  PageItem* root = Entry().tree.Root();
  if (root == nullptr) return;
  for (const pages::PageItemPtr& child : root->children) {
    pages::ItemDescriptor* descriptor = child->descriptor;
    if (descriptor == nullptr || descriptor->payload == nullptr) continue;
    if (child->elementId == kTitleElement) descriptor->payload->token = title;
    if (child->elementId == kPromptElement) descriptor->payload->token = prompt;
  }
}

}  // namespace

bool BuildTextEntryTree() {
  if (!Entry().tree.Build({.entries = kTextEntry, .attributes = kTextEntryLook, .roles = kRoles})) return false;
  PageItem& root = *Entry().tree.Root();
  root.wantsCallback = true;
  for (const pages::PageItemPtr& child : root.children) {
    if (child->elementId == kEntryElement) child->valueKind = pages::ValueKind::TextLimits;
  }
  return true;
}

PageItem* TextEntryTree() { return Entry().tree.Root(); }

void TextEntryRelease() {
  Entry().tree.Release();
  pages::DialogStores& stores = pages::GuiDialogStores();
  stores.textEntry = nullptr;
  stores.textEntryLimit = 0;
}

void TextEntryDialogShow(efi::HiiHandle handle, efi::StringId title, efi::StringId prompt, std::u16string& text,
                         size_t limit) {
  pages::GuiState& gui = pages::Gui();
  pages::DialogStores& stores = pages::GuiDialogStores();
  if (text.size() > limit) text.resize(limit);
  stores.textEntry = &text;
  stores.textEntryLimit = limit;
  gui.dialogActive = true;
  TextEntryState& entry = Entry();
  const efi::StringId shownTitle = ShownToken(handle, title, strings::kEditBoxTitle, entry.callerTitle);
  const efi::StringId shownPrompt = ShownToken(handle, prompt, strings::kEditBoxPrompt, entry.callerPrompt);
  if (BuildTextEntryTree()) {
    ShowTokens(shownTitle, shownPrompt);
    pages::PageItemShow(Entry().tree.Root(), nullptr);
    engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: text entry shown, up to %u characters\n",
                              unsigned(limit));
    if (gui.dialogActive && toolkit::CApplication::Exists()) {
      toolkit::CApplication& app = toolkit::CApplication::Instance();
      app.ClearPointerPressed();
      app.RunModalLoop();
    }
  }
  gui.dialogActive = false;
  stores.textEntry = nullptr;
  stores.textEntryLimit = 0;
  ShowMain();
}

}  // namespace vorn::features
