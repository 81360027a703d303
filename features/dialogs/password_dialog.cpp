#include "features/dialogs/password_dialog.h"

#include <array>
#include <optional>
#include <string_view>

#include "core/passwords/drive_security.h"
#include "core/passwords/secret_buffer.h"
#include "core/passwords/setup_passwords.h"
#include "core/variables/setup_variable.h"
#include "core/variables/var_cache.h"
#include "features/dialogs/confirm_box.h"
#include "features/dialogs/dialog_look.h"
#include "features/dialogs/dialog_tree.h"
#include "forms/logic/driver_callback.h"
#include "forms/records/ifr_accessors.h"
#include "pages/events/event_roles.h"
#include "pages/front/gui_state.h"
#include "pages/tree/node_data.h"
#include "pages/tree/page_walks.h"
#include "pages/widgets/control_base.h"
#include "resources/string_tokens.h"

namespace vorn::features {
namespace {

using engine::ControlRecord;
using engine::SecretBuffer;

constexpr SubKind kDialogRoot{0x10140};

enum Element : pages::ElementId {
  kRootElement = 24,
  kCurrentRow = 29,
  kCurrentLabel = 30,
  kCurrentField = 31,
  kNewField = 34,
  kConfirmField = 37,
};
enum Node : NodeId {
  kRootNode = 8192,
  kBackdropNode = 8193,
  kPanelNode = 8194,
  kTitleNode = 8195,
  kRowsNode = 8196,
  kCurrentRowNode = 8197,
  kCurrentLabelNode = 8198,
  kCurrentFieldNode = 8199,
  kNewRowNode = 8200,
  kNewLabelNode = 8201,
  kNewFieldNode = 8208,
  kConfirmRowNode = 8209,
  kConfirmLabelNode = 8210,
  kConfirmFieldNode = 8211,
  kOkNode = 8212,
  kCancelNode = 8213,
};

void OnOk(ItemDescriptor& descriptor, const pages::PageEvent& event);
void OnCancel(ItemDescriptor& descriptor, const pages::PageEvent& event);

constexpr TemplateEntry PasswordField(ElementId element, ElementId parent, NodeId node) {
  return Valued(element, parent, node, NodeKind::EditBox, ValueType::Password);
}

constexpr TemplateEntry kPasswordDialog[] = {
    FocusRoot(kRootElement, kRootNode),
    Picture(25, 24, kBackdropNode),
    Picture(26, 24, kPanelNode),
    Text(27, 24, kTitleNode, strings::kEnterPassword),
    {.element = 28, .parent = 24, .node = kRowsNode, .kind = NodeKind::VerticalList},
    Row(kCurrentRow, 28, kCurrentRowNode),
    Text(kCurrentLabel, kCurrentRow, kCurrentLabelNode, strings::kEnterCurrentPassword),
    PasswordField(kCurrentField, kCurrentRow, kCurrentFieldNode),
    Row(32, 28, kNewRowNode),
    Text(33, 32, kNewLabelNode, strings::kCreateNewPassword),
    PasswordField(kNewField, 32, kNewFieldNode),
    Row(35, 28, kConfirmRowNode),
    Text(36, 35, kConfirmLabelNode, strings::kConfirmNewPassword),
    PasswordField(kConfirmField, 35, kConfirmFieldNode),
    Pressable(38, 24, kOkNode, strings::kButtonOk, OnOk),
    Pressable(39, 24, kCancelNode, strings::kButtonCancel, OnCancel),
};

constexpr pages::ElementRole kRoles[] = {
    {27, pages::role::kTemplateText},
    {kCurrentLabel, pages::role::kTemplateText},
    {kCurrentField, SubKind::PasswordField},
    {33, pages::role::kTemplateText},
    {kNewField, SubKind::PasswordField},
    {36, pages::role::kTemplateText},
    {kConfirmField, SubKind::PasswordField},
    {38, pages::role::kTemplateText, pages::CallbackWord::FollowUp},
    {39, pages::role::kTemplateText, pages::CallbackWord::FollowUp},
};

constexpr std::array<AttributeEntry, 6> RowLook(NodeId node) {
  return {{{node, Attr::AutoHeight, 1},
           {node, Attr::Extra0 + 2, 10},
           {node, Attr::Extra0 + 3, 10},
           {node, Attr::Extra0 + 4, 10},
           {node, Attr::Extra0 + 5, 10},
           {node, Attr::X, 50}}};
}
constexpr std::array<AttributeEntry, 3> LabelLook(NodeId node) {
  return {{{node, Attr::AutoHeight, 1}, {node, Attr::FontSize, 15}, {node, Attr::TextColour, kWhite}}};
}
constexpr std::array<AttributeEntry, 5> FieldLook(NodeId node) {
  return {{{node, Attr::MarginX, 10},
           {node, Attr::MarginY, 10},
           {node, Attr::FontSize, 15},
           {node, kEditLabelX, 5},
           {node, Attr::TextColour, kWhite}}};
}

constexpr auto kPasswordDialogLook = Join(
    Box(kRootNode, 0, 0, kDesignWidth, kDesignHeight), Backdrop(kBackdropNode), Panel(kPanelNode, 229, 350),
    Place(kTitleNode, 200, 244, 600),
    std::array<AttributeEntry, 3>{
        {{kTitleNode, Attr::AutoHeight, 1}, {kTitleNode, Attr::FontSize, 25}, {kTitleNode, Attr::TextColour, kWhite}}},
    Box(kRowsNode, 200, 350, 900, 700), RowLook(kCurrentRowNode),
    std::array<AttributeEntry, 2>{{{kCurrentRowNode, Attr::Y, 380}, {kCurrentRowNode, Attr::Width, 800}}},
    Place(kCurrentLabelNode, 200, 380, 200), LabelLook(kCurrentLabelNode),
    std::array<AttributeEntry, 2>{{{kCurrentFieldNode, Attr::Width, 280}, {kCurrentFieldNode, Attr::Height, 30}}},
    FieldLook(kCurrentFieldNode), RowLook(kNewRowNode),
    std::array<AttributeEntry, 2>{{{kNewRowNode, Attr::Y, 450}, {kNewRowNode, Attr::Width, 600}}},
    Place(kNewLabelNode, 100, 450, 200), LabelLook(kNewLabelNode), Box(kNewFieldNode, 300, 450, 280, 30),
    FieldLook(kNewFieldNode), RowLook(kConfirmRowNode),
    std::array<AttributeEntry, 2>{{{kConfirmRowNode, Attr::Y, 500}, {kConfirmRowNode, Attr::Width, 600}}},
    Place(kConfirmLabelNode, 100, 500, 200), LabelLook(kConfirmLabelNode),
    std::array<AttributeEntry, 2>{{{kConfirmFieldNode, Attr::Width, 280}, {kConfirmFieldNode, Attr::Height, 30}}},
    FieldLook(kConfirmFieldNode), Box(kOkNode, 500, 526, 100, 36), ButtonColours(kOkNode),
    Box(kCancelNode, 636, 526, 100, 36), ButtonColours(kCancelNode));

// One field's descriptor (bound to the question) and what was typed into it.
struct FieldState {
  pages::ElementId element = 0;
  std::unique_ptr<ItemDescriptor> descriptor;
  SecretBuffer typed;  // storage width + 2 bytes, zero-filled
  size_t length = 0;   // characters typed

  std::u16string_view Text() const {
    if (typed.Size() == 0) return {};
    return {reinterpret_cast<const char16_t*>(typed.Data()), length};
  }
  void Clear() {
    typed = SecretBuffer();
    length = 0;
  }
};

struct PasswordDialogState {
  DialogTree tree;
  ControlRecord* question = nullptr;
  std::array<FieldState, 3> fields{{{kCurrentField}, {kNewField}, {kConfirmField}}};
};

PasswordDialogState& Dialog() {
  static PasswordDialogState& state = *new PasswordDialogState;  // released by the front end, never at exit
  return state;
}

FieldState& FieldOf(pages::ElementId element) {
  for (FieldState& field : Dialog().fields) {
    if (field.element == element) return field;
  }
  return Dialog().fields[0];
}

uint16_t StorageWidth(const ControlRecord& question) {
  return engine::IfrGetStorageWidth(engine::ControlOpcode(question));
}
bool IsDrivePassword(const ControlRecord& question) {
  return question.variableIndex == engine::Index(engine::SetupVariable::DriveSecurity);
}
// The engine's own passwords are kept encoded; other drivers' questions as typed.
bool NeedsEncoding(const ControlRecord& question) {
  return question.variableIndex == engine::Index(engine::SetupVariable::EngineSetup);
}
bool IgnoresCase(const ControlRecord& question) { return NeedsEncoding(question) || IsDrivePassword(question); }

// Whether the question holds a password now (read at each opening and at each check).
bool PasswordRequired(const ControlRecord& question) {
  if (IsDrivePassword(question)) return !efi::IsError(engine::HddSecCheckPassword(question, u"", false));
  return engine::PasswordControlIsSet(question);
}

void ClearFields() {
  for (FieldState& field : Dialog().fields) field.Clear();
}

// Each field gets a descriptor of its own that stands for the question.
void BindFields(PageItem& root, ControlRecord& question) {
  pages::PageItemWalk(root, [&](PageItem& node) {
    node.RaiseUpdate(pages::PendingUpdate::Value);
    if (node.elementId != kCurrentField && node.elementId != kNewField && node.elementId != kConfirmField) return;
    FieldState& field = FieldOf(node.elementId);
    auto descriptor = std::make_unique<ItemDescriptor>();
    descriptor->itemClass = pages::ItemClass::EngineControl;
    descriptor->subKind = SubKind::Value;
    descriptor->control = &question;
    node.ownedDescriptor.reset();
    node.descriptor = descriptor.get();
    node.valueKind = pages::ValueKind::TextLimits;
    node.wantsCallback = true;
    field.descriptor = std::move(descriptor);
  });
}

void HideCurrentRow(PageItem& root) {
  for (const pages::ElementId element : {kCurrentRow, kCurrentLabel, kCurrentField}) {
    pages::PageItemWalk(root, [&](PageItem& node) {
      if (node.elementId != element) return;
      node.pendingUpdate = pages::PendingUpdate::None;
      if (pages::CControlBase* control = node.widget.get()) {
        control->SetState(pages::ItemState::Hidden);
        control->UpdateFocusEntry();
      }
    });
  }
}

bool ShowDialog(ControlRecord& question) {
  PasswordDialogState& dialog = Dialog();
  ClearFields();
  dialog.question = &question;
  if (!dialog.tree.Build(
          {.entries = kPasswordDialog, .attributes = kPasswordDialogLook, .roles = kRoles, .rootSubKind = kDialogRoot}))
    return false;
  PageItem& root = *dialog.tree.Root();
  root.wantsCallback = true;
  BindFields(root, question);
  // Typing goes at once into the first field shown: the current password when one is set.
  const bool required = PasswordRequired(question);
  pages::PageItemShow(&root, FieldOf(required ? kCurrentField : kNewField).descriptor.get());
  if (!required) HideCurrentRow(root);
  return true;
}

void ShowMain() { pages::PageItemShow(pages::Gui().mainPage, pages::Gui().mainFocus); }

void RefreshMainRows() { (void)pages::PageItemRefreshMainRows(); }

// A private copy of a typed text (case folded for the questions that ignore it).
Result<SecretBuffer> PrivateCopy(std::u16string_view text, uint16_t width, bool foldCase) {
  SecretBuffer copy = TRY(SecretBuffer::Zeroed(size_t(width) + sizeof(char16_t)));
  auto* characters = reinterpret_cast<char16_t*>(copy.Data());
  const size_t count = std::min<size_t>(text.size(), width / sizeof(char16_t));
  for (size_t i = 0; i < count; ++i) {
    char16_t c = text[i];
    if (foldCase && c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
    characters[i] = c;
  }
  return copy;
}

std::u16string_view TextOf(const SecretBuffer& copy, size_t length) {
  return {reinterpret_cast<const char16_t*>(copy.Data()), length};
}

// The bytes a text is kept as in the question's storage.
Result<SecretBuffer> StoredForm(const ControlRecord& question, std::u16string_view text, uint16_t width) {
  if (text.empty() || NeedsEncoding(question)) return engine::PasswordCopyEncoded(text, width);
  return PrivateCopy(text, width, false);
}

Result<bool> CurrentMatches(const ControlRecord& question, std::u16string_view current, uint16_t width) {
  if (IsDrivePassword(question)) return !efi::IsError(engine::HddSecCheckPassword(question, current, true));
  SecretBuffer stored = TRY(SecretBuffer::Zeroed(width));
  TRY(engine::VarCacheGetValue(question.variableIndex, engine::IfrGetVarOffset(question), stored.Span()));
  SecretBuffer typed = TRY(StoredForm(question, current, width));
  return std::equal(stored.Data(), stored.Data() + width, typed.Data());
}

bool LengthsFit(const ControlRecord& question, size_t newLength, size_t confirmLength) {
  const engine::IfrOp op = engine::ControlOpcode(question);
  const uint64_t minimum = engine::IfrGetMinimum(op);
  const uint64_t maximum = engine::IfrGetMaximum(op);
  auto fits = [&](size_t length) { return length >= minimum && length <= maximum; };
  return fits(newLength) && fits(confirmLength);
}

// The new text into the drive or the working cache, and the question's driver told.
PasswordCheck Store(ControlRecord& question, std::u16string_view text, uint16_t width) {
  engine::CallbackSaveNewText(&question, text);
  engine::CallbackSaveOldValue(&question);
  const efi::Status drive = engine::HddSecChangePassword(question, text);
  if (drive == efi::status::kUnsupported) {
    Result<SecretBuffer> value = StoredForm(question, text, width);
    if (!value) return PasswordCheck::OutOfResources;
    if (!engine::VarCacheSetValue(question.variableIndex, engine::IfrGetVarOffset(question),
                                  Bytes(value->Data(), width)))
      return PasswordCheck::Refused;
  } else if (efi::IsError(drive)) {
    return PasswordCheck::Refused;
  }
  engine::HddSecRefreshStatus();
  if ((question.flags & engine::control_flag::kInteractive) != 0) {
    const Result<void> told =
        engine::ControlInvokeCallback(question, question.questionId, efi::browser_action::kChanging);
    if (!told && told.status() != efi::status::kUnsupported) return PasswordCheck::Refused;
  }
  return PasswordCheck::Stored;
}

Result<PasswordCheck> Check(ControlRecord& question) {
  const uint16_t width = StorageWidth(question);
  const bool fold = IgnoresCase(question);
  const FieldState& currentField = FieldOf(kCurrentField);
  const FieldState& newField = FieldOf(kNewField);
  const FieldState& confirmField = FieldOf(kConfirmField);
  SecretBuffer current = TRY(PrivateCopy(currentField.Text(), width, fold));
  SecretBuffer fresh = TRY(PrivateCopy(newField.Text(), width, fold));
  SecretBuffer confirm = TRY(PrivateCopy(confirmField.Text(), width, fold));
  const std::u16string_view newText = TextOf(fresh, newField.length);
  const std::u16string_view confirmText = TextOf(confirm, confirmField.length);

  if (currentField.length != 0) {
    if (!TRY(CurrentMatches(question, TextOf(current, currentField.length), width))) return PasswordCheck::WrongCurrent;
    if (newText.empty() && confirmText.empty() && !IsDrivePassword(question)) return PasswordCheck::ClearAsked;
  } else if (PasswordRequired(question)) {
    return PasswordCheck::Invalid;
  }
  if (!LengthsFit(question, newText.size(), confirmText.size()) || newText != confirmText)
    return PasswordCheck::Invalid;
  return Store(question, confirmText, width);
}

void Answer(PasswordCheck result) {
  switch (result) {
    case PasswordCheck::Stored:
      RefreshMainRows();
      ShowMain();
      return;
    case PasswordCheck::ClearAsked:
      ConfirmBoxOpen({strings::kWarningTitle, strings::kClearOldPasswordQuestion}, ConfirmKind::ClearPassword);
      return;
    case PasswordCheck::Invalid:
    case PasswordCheck::Refused:
      ConfirmBoxOpen({strings::kErrorTitle, strings::kInvalidPassword}, ConfirmKind::RetryPassword);
      return;
    case PasswordCheck::WrongCurrent:
      ConfirmBoxOpen({strings::kErrorTitle, strings::kInvalidCurrentPassword}, ConfirmKind::RetryPassword);
      return;
    case PasswordCheck::OutOfResources: return;
  }
}

bool IsAllOnes(const ItemDescriptor& descriptor) { return reinterpret_cast<uintptr_t>(&descriptor) == ~uintptr_t{0}; }

void OnOk(ItemDescriptor& descriptor, const pages::PageEvent&) {
  if (IsAllOnes(descriptor)) return;
  Answer(PasswordDialogCheck());
}

void OnCancel(ItemDescriptor& descriptor, const pages::PageEvent&) {
  if (IsAllOnes(descriptor)) return;
  ClearFields();
  ShowMain();
}

}  // namespace

void PasswordDialogOpen(ItemDescriptor& question) {
  ControlRecord* control = question.EngineControl();
  if (control == nullptr) return;
  if (!ShowDialog(*control)) ClearFields();
}

void PasswordDialogEditKey(ItemDescriptor& field, const pages::PageEvent& event) {
  PasswordDialogState& dialog = Dialog();
  if (dialog.question == nullptr) return;
  for (FieldState& each : dialog.fields) {
    if (each.descriptor.get() != &field) continue;
    const uint16_t width = StorageWidth(*dialog.question);
    const size_t maximum =
        std::min<size_t>(engine::IfrGetMaximum(engine::ControlOpcode(*dialog.question)), width / sizeof(char16_t));
    if (each.typed.Size() == 0) {
      Result<SecretBuffer> buffer = SecretBuffer::Zeroed(size_t(width) + sizeof(char16_t));
      if (!buffer) return;
      each.typed = std::move(*buffer);
    }
    auto* characters = reinterpret_cast<char16_t*>(each.typed.Data());
    if (event.Is(pages::EventCode::Backspace)) {
      if (each.length > 0) characters[--each.length] = 0;
    } else if (event.character >= u' ' && event.character <= u'~' && each.length < maximum) {
      characters[each.length++] = event.character;
    }
    return;
  }
}

PasswordCheck PasswordDialogCheck() {
  PasswordDialogState& dialog = Dialog();
  if (dialog.question == nullptr) return PasswordCheck::Invalid;
  const Result<PasswordCheck> result = Check(*dialog.question);
  ClearFields();
  return result ? *result : PasswordCheck::OutOfResources;
}

void PasswordDialogClearConfirmed() {
  PasswordDialogState& dialog = Dialog();
  ClearFields();
  if (dialog.question != nullptr) (void)Store(*dialog.question, u"", StorageWidth(*dialog.question));
  RefreshMainRows();
  ShowMain();
}

void PasswordDialogRetry() {
  PasswordDialogState& dialog = Dialog();
  ClearFields();
  if (dialog.question == nullptr || !ShowDialog(*dialog.question)) ShowMain();
}

PageItem* PasswordDialogTree() { return Dialog().tree.Root(); }

void PasswordDialogRelease() {
  PasswordDialogState& dialog = Dialog();
  ClearFields();
  dialog.tree.Release();
  for (FieldState& field : dialog.fields) field.descriptor.reset();
  dialog.question = nullptr;
}

}  // namespace vorn::features
