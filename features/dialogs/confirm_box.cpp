/*
 * Keeps one dialog tree for all confirmations and refills its texts, button labels and kind for
 * each question. GuiMessageBox blocks: it shows the box and runs a modal loop until a button
 * reaches MessageBoxAnswer, which stores the answer and ends the loop. ConfirmBoxOpen returns at
 * once, and for kinds other than MessageBox the press goes to the installed handlers. A box with a
 * single button is a temporary rebuild of the same tree, and GuiMessageBox puts the two-button
 * form back before it returns.
 */
#include "features/dialogs/confirm_box.h"

#include <algorithm>

#include "features/dialogs/dialog_look.h"
#include "features/dialogs/dialog_tree.h"
#include "features/dialogs/own_strings.h"
#include "pages/events/event_roles.h"
#include "pages/tree/node_data.h"
#include "pages/tree/page_template.h"
#include "pages/tree/page_walks.h"
#include "resources/string_tokens.h"
#include "toolkit/app/application.h"

namespace vorn::features {
namespace {

using pages::ElementRole;

// Named, unlike the other plain pictures, because FitBandToText has to find the panel among the
// children.
constexpr pages::ElementId kPanelElement = 64;

enum Node : NodeId {
  kFrame = 4096,
  kBackdropNode = 4097,
  kPanelNode = 4098,
  kTitleNode = 4099,
  kTextNode = 4100,
  kOkNode = 4101,
  kCancelNode = 4102,
};
// The Ok button is 130 wide and so ends at 650, which leaves 10 before Cancel at 660.
constexpr int32_t kOkX = 520;
constexpr int32_t kLoneOkX = 480;  // a box of one button has it in the middle
// The box's rows in design pixels; the band is the tallest the box grows to.
constexpr int32_t kPanelY = 229;
// The band ends at 229 + 350 = 579 and the buttons at 534 + 35 = 569, so 10 design pixels remain
// under them.
constexpr int32_t kPanelHeight = 350;
constexpr int32_t kTitleY = 239;
constexpr int32_t kTextY = 279;
constexpr int32_t kButtonY = 534;
constexpr int32_t kButtonHeight = 35;
constexpr int32_t kTextToButtons = 36;  // from the text's last line to the buttons

void OnOk(pages::ItemDescriptor& descriptor, const pages::PageEvent& event);
void OnCancel(pages::ItemDescriptor& descriptor, const pages::PageEvent& event);

// Title and text carry no string here; FillTokens supplies them for each question.
constexpr TemplateEntry kConfirmBox[] = {
    FocusRoot(62, kFrame),
    Picture(63, 62, kBackdropNode),
    Picture(kPanelElement, 62, kPanelNode),
    Text(kConfirmTitleElement, 62, kTitleNode),
    Text(kConfirmTextElement, 62, kTextNode),
    Pressable(kConfirmOkElement, 62, kOkNode, strings::kButtonOk, OnOk),
    Pressable(kConfirmCancelElement, 62, kCancelNode, strings::kButtonCancel, OnCancel),
};

constexpr ElementRole kRoles[] = {
    {kConfirmTitleElement, pages::role::kTemplateText},
    {kConfirmTextElement, pages::role::kTemplateText},
    {kConfirmOkElement, pages::role::kTemplateText, pages::CallbackWord::FollowUp},
    {kConfirmCancelElement, pages::role::kTemplateText, pages::CallbackWord::FollowUp},
};

constexpr auto kConfirmBoxLook =
    Join(Box(kFrame, 0, 0, kDesignWidth, kDesignHeight), Backdrop(kBackdropNode),
         Panel(kPanelNode, kPanelY, kPanelHeight), Place(kTitleNode, 225, kTitleY, 600), WhiteText(kTitleNode, 18),
         Place(kTextNode, 225, kTextY, 600), WhiteText(kTextNode, 14),
         Button(kOkNode, kOkX, kButtonY, 130, kButtonHeight), Button(kCancelNode, 660, kButtonY, 130, kButtonHeight));

struct ConfirmBoxState {
  DialogTree tree;
  std::remove_const_t<decltype(kConfirmBoxLook)> look = kConfirmBoxLook;  // the Ok button moves for boxes of one button
  ConfirmKind kind = ConfirmKind::MessageBox;
  ConfirmButtonHandlers handlers;
};

ConfirmBoxState& State() {
  static ConfirmBoxState& state = *new ConfirmBoxState;  // released by the front end, never at exit
  return state;
}

// Changes only the table. A box already built keeps its button where it is until the tree is
// rebuilt or the table is applied again.
void SetOkX(int32_t x) {
  for (AttributeEntry& entry : State().look) {
    if (entry.node == kOkNode && entry.id == Attr::X) {
      entry.value = x;
      return;
    }
  }
}

// Takes the look from the state and not from the constant, so that a build picks up the last
// SetOkX.
pages::PageTemplate ConfirmTemplate() { return {.entries = kConfirmBox, .attributes = State().look, .roles = kRoles}; }

bool IsFrame(const PageItem& root) {
  return root.descriptor != nullptr && root.descriptor->subKind == SubKind::TemplateRoot;
}

void SetToken(PageItem& node, efi::StringId token) {
  if (node.descriptor == nullptr || node.descriptor->payload == nullptr) return;
  node.descriptor->payload->token = token;
  // Changing the token alone does not redraw the item; the raised update marks its label as out of
  // date.
  node.RaiseUpdate(pages::PendingUpdate::Label);
}

// The four texts of the box, for every direct child of the frame.
void FillTokens(const ConfirmRecord& record, efi::StringId ok, efi::StringId cancel, ConfirmKind kind) {
  PageItem* root = State().tree.Root();
  // Without a proper frame nothing changes, and the recorded kind stays that of the last box
  // filled.
  if (root == nullptr || !IsFrame(*root)) return;
  State().kind = kind;
  // Goes by the children present, so in a box without Cancel the cancel token simply finds no
  // taker.
  for (const pages::PageItemPtr& child : root->children) {
    switch (child->elementId) {
      case kConfirmTitleElement: SetToken(*child, record.title); break;
      case kConfirmTextElement: SetToken(*child, record.text); break;
      case kConfirmOkElement: SetToken(*child, ok); break;
      case kConfirmCancelElement: SetToken(*child, cancel); break;
      default: break;
    }
  }
}

// A fresh box of one button: Ok in the middle, no Cancel.
void RebuildWithOneButton() {
  // Has to come before the build, which reads the button's position from the table.
  SetOkX(kLoneOkX);
  if (!BuildConfirmBoxTree()) return;
  PageItem& root = *State().tree.Root();
  for (const pages::PageItemPtr& child : root.children) {
    if (child->elementId != kConfirmCancelElement) continue;
    pages::PageItemRemoveChild(root, *child);
    // Leaves the loop at once, because removing the child changes the list being walked.
    break;
  }
  pages::PageItemApplyAttributeTable(root, State().look);
}

void RebuildWithTwoButtons() {
  // The table outlives the tree, so the position left by a one-button box has to be set back
  // before building.
  SetOkX(kOkX);
  BuildConfirmBoxTree();
}

// A short text leaves no empty band under it: the buttons follow the text and the band ends under
// them, keeping its top as the list dialogs do. A text too tall for the whole box keeps that box.
void FitBandToText(PageItem& root) {
  const pages::DesignScale& scale = pages::CurrentDesignScale();
  toolkit::CView* text = nullptr;
  for (const pages::PageItemPtr& child : root.children)
    if (child->elementId == kConfirmTextElement) text = child->View();
  if (text == nullptr) return;
  // The text's height comes from its view and is already in screen pixels, while the design values
  // have to be scaled first.
  const int32_t textBottom = scale.Y(kTextY) + text->Height();
  // At a scale of 1, a text 60 high ends at 339 and the buttons may start at 375, so the shrink is
  // 534 - 375 = 159 and the band becomes 191 high. From a text height of 219 on, the shrink is 0.
  const int32_t shrink = std::max(0, scale.Y(kButtonY) - (textBottom + scale.Y(kTextToButtons)));
  for (const pages::PageItemPtr& child : root.children) {
    toolkit::CView* view = child->View();
    if (view == nullptr) continue;
    switch (child->elementId) {
      // Computed from the design values and not from the view's present size, so that fitting the
      // same box twice does not shrink it twice.
      case kPanelElement: view->SetHeight(scale.Y(kPanelHeight) - shrink); break;
      case kConfirmOkElement:
      case kConfirmCancelElement: view->SetY(scale.Y(kButtonY) - shrink); break;
      default: break;
    }
  }
}

void ShowBox() {
  PageItem* root = ConfirmBoxTree();
  pages::PageItemShow(root, nullptr);
  // Fitting follows showing because it measures the text's view, and it does nothing while there
  // is none.
  if (root != nullptr) FitBandToText(*root);
}

void ShowMain() { pages::PageItemShow(pages::Gui().mainPage, pages::Gui().mainFocus); }

void EndModal() {
  // Without an application no modal loop can be running, so there is nothing to end.
  if (toolkit::CApplication::Exists()) toolkit::CApplication::Instance().SetModalDone(true);
}

void OnOk(pages::ItemDescriptor&, const pages::PageEvent&) {
  // Copied first, so that the handler is told the kind that was answered even if it fills the box
  // with another question.
  const ConfirmKind kind = State().kind;
  if (kind == ConfirmKind::MessageBox) {
    MessageBoxAnswer(DialogAnswer::Ok);
  } else if (auto* ok = State().handlers.onOk) {
    ok(kind);
  }
}

void OnCancel(pages::ItemDescriptor&, const pages::PageEvent&) {
  const ConfirmKind kind = State().kind;
  if (kind == ConfirmKind::MessageBox) {
    MessageBoxAnswer(DialogAnswer::Cancel);
  } else if (auto* cancel = State().handlers.onCancel) {
    cancel(kind);
  }
}

// After a message box: back to the main page; a box shown before there is one (a driver's form
// opening) leaves the screen instead.
void LeaveMessageBox() {
  if (pages::Gui().mainPage != nullptr) {
    ShowMain();
  } else if (PageItem* root = State().tree.Root()) {
    pages::PageItemDropWidgets(*root);
  }
}

// Each wrapper's strings, added on its first call and overwritten after.
struct WrapperStrings {
  efi::StringId title = 0;
  efi::StringId text = 0;
};
// Each wrapper has its own pair of ids, so text set through one does not overwrite what the other
// has stored. A further call of the same wrapper does replace its earlier text.
WrapperStrings& TokenTextStrings() {
  static WrapperStrings strings;
  return strings;
}
WrapperStrings& TextsStrings() {
  static WrapperStrings strings;
  return strings;
}

// The box type is the low nibble; the high one carries flags this box does not use.
MessageBoxType TypeOf(uint8_t type) {
  constexpr uint8_t kTypeMask = 0x0F;
  // Only the low four bits choose the buttons. A value that is neither OkOnly nor YesNo gives Ok
  // and Cancel.
  type &= kTypeMask;
  if (type == uint8_t(MessageBoxType::OkOnly)) return MessageBoxType::OkOnly;
  if (type == uint8_t(MessageBoxType::YesNo)) return MessageBoxType::YesNo;
  return MessageBoxType::OkCancel;
}

efi::Status Answer(const ConfirmRecord& record, uint8_t type, uint8_t* answer) {
  const DialogAnswer result = GuiMessageBox(record, TypeOf(type));
  // The answer pointer is optional; the status is success whichever button was pressed.
  if (answer != nullptr) *answer = uint8_t(result);
  return efi::status::kSuccess;
}

}  // namespace

// Replaces both handlers together, so one left null in the new set is no longer called.
void SetConfirmButtonHandlers(const ConfirmButtonHandlers& handlers) { State().handlers = handlers; }

bool BuildConfirmBoxTree() {
  if (!State().tree.Build(ConfirmTemplate())) return false;
  // Set after each build, since a new tree has a new root.
  State().tree.Root()->wantsCallback = true;
  return true;
}

PageItem* ConfirmBoxTree() { return State().tree.Root(); }
ConfirmKind ConfirmBoxKind() { return State().kind; }

void ConfirmBoxRelease() {
  State().tree.Release();
  // Undoes any SetOkX, so that the next tree starts from the two-button layout. The installed
  // handlers are kept.
  State().look = kConfirmBoxLook;
  State().kind = ConfirmKind::MessageBox;
}

void ConfirmBoxFill(const ConfirmRecord& record, ConfirmKind kind) {
  FillTokens(record, strings::kButtonOk, strings::kButtonCancel, kind);
}

// The box is built with the front end's first question, so that a driver's box asked for before
// any page exists (while its form opens) has one too.
bool EnsureTree() { return ConfirmBoxTree() != nullptr || BuildConfirmBoxTree(); }

// Takes down what is needed to show the present question again after another has used the shared
// box. Without a tree only the kind is filled in.
ConfirmBoxContents ConfirmBoxSave() {
  ConfirmBoxContents saved{.kind = State().kind};
  PageItem* root = State().tree.Root();
  if (root == nullptr) return saved;
  // Assumed until a Cancel child turns up in the walk, as its absence is what marks a one-button
  // box.
  saved.oneButton = true;
  for (const pages::PageItemPtr& child : root->children) {
    const efi::StringId token =
        child->descriptor != nullptr && child->descriptor->payload != nullptr ? child->descriptor->payload->token : 0;
    switch (child->elementId) {
      case kConfirmTitleElement: saved.record.title = token; break;
      case kConfirmTextElement: saved.record.text = token; break;
      case kConfirmOkElement: saved.ok = token; break;
      case kConfirmCancelElement:
        saved.cancel = token;
        saved.oneButton = false;
        break;
      default: break;
    }
  }
  return saved;
}

void ConfirmBoxRestore(const ConfirmBoxContents& saved) {
  if (saved.oneButton)
    RebuildWithOneButton();
  else
    RebuildWithTwoButtons();
  // Comes after the rebuild, which replaces the items and with them their tokens. The box is not
  // shown here; that is left to the caller.
  FillTokens(saved.record, saved.ok, saved.cancel, saved.kind);
}

void ConfirmBoxOpen(const ConfirmRecord& record, ConfirmKind kind) {
  if (!EnsureTree()) return;
  ConfirmBoxFill(record, kind);
  ShowBox();
}

DialogAnswer GuiMessageBox(const ConfirmRecord& record, MessageBoxType type) {
  pages::GuiState& gui = pages::Gui();
  gui.dialogActive = true;
  // Preset, so that a box closed without a button press counts as cancelled.
  gui.dialogResult = DialogAnswer::Cancel;
  EnsureTree();
  switch (type) {
    case MessageBoxType::OkOnly:
      // Rebuilt before filling, because tokens set on the old tree would be lost with it.
      RebuildWithOneButton();
      ConfirmBoxFill(record, ConfirmKind::MessageBox);
      break;
    case MessageBoxType::YesNo:
      // Uses the two-button tree as it stands and changes only the labels, so No arrives as
      // DialogAnswer::Cancel.
      FillTokens(record, strings::kButtonYes, strings::kButtonNo, ConfirmKind::MessageBox);
      break;
    case MessageBoxType::OkCancel: ConfirmBoxFill(record, ConfirmKind::MessageBox); break;
  }
  ShowBox();
  // Blocks here until MessageBoxAnswer marks the loop as done. With no application there is no
  // loop, and the preset Cancel is returned.
  if (gui.dialogActive && toolkit::CApplication::Exists()) {
    toolkit::CApplication& app = toolkit::CApplication::Instance();
    // Drops a press left over from before the box, so that it is not taken for one on the new
    // buttons.
    app.ClearPointerPressed();
    app.RunModalLoop();
  }
  gui.dialogActive = false;
  LeaveMessageBox();
  // EnsureTree accepts any tree that exists, so a one-button box left behind would rob the next
  // question of its Cancel button.
  if (type == MessageBoxType::OkOnly) RebuildWithTwoButtons();
  return gui.dialogResult;
}

void MessageBoxAnswer(DialogAnswer answer) {
  pages::GuiState& gui = pages::Gui();
  // Stored before the loop is told to end, since GuiMessageBox returns this value once the loop is
  // over.
  gui.dialogResult = answer;
  EndModal();
  // With no main page there is nothing to refresh or show; LeaveMessageBox then takes the box off
  // the screen.
  if (gui.mainPage == nullptr) return;
  // A box raised while the rows were evaluated leaves them to that evaluation.
  if (answer == DialogAnswer::Ok && !pages::PageItemRefreshMainRows()) return;
  ShowMain();
}

efi::Status GuiMessageBoxTokenText(efi::StringId title, std::u16string_view text, uint8_t type, uint8_t* answer) {
  // Only the body needs a string of its own here, because the title arrives as a token.
  WrapperStrings& own = TokenTextStrings();
  own.text = OwnStringSet(own.text, text);
  return Answer({title, own.text}, type, answer);
}

efi::Status GuiMessageBoxTokens(efi::StringId title, efi::StringId text, uint8_t type, uint8_t* answer) {
  return Answer({title, text}, type, answer);
}

efi::Status GuiMessageBoxTexts(std::u16string_view title, std::u16string_view text, uint8_t type, uint8_t* answer) {
  WrapperStrings& own = TextsStrings();
  own.title = OwnStringSet(own.title, title);
  own.text = OwnStringSet(own.text, text);
  return Answer({own.title, own.text}, type, answer);
}

efi::Status EFIAPI GuiPostMessageBox(const efi::Char16* title, const efi::Char16* text, uint8_t type, uint8_t* answer) {
  // A null title or text is shown as empty; any other pointer must lead to a null-terminated
  // string, as its length is found by looking for the end.
  const std::u16string_view titleText = title != nullptr ? std::u16string_view(title) : std::u16string_view();
  const std::u16string_view bodyText = text != nullptr ? std::u16string_view(text) : std::u16string_view();
  return GuiMessageBoxTexts(titleText, bodyText, type, answer);
}

}  // namespace vorn::features
