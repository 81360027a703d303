// The confirm box: the one yes/no question and notice of the front end. Exit actions, hot keys and
// the other dialogs fill it with a title, a text and an action kind and show it in place of the
// page (ConfirmBoxOpen); its buttons then carry the action out (features/exit). As a modal message
// box (GuiMessageBox and its wrappers, which are also other drivers' message box while the front
// end runs) it waits in a nested loop and answers which button was pressed.
#pragma once

#include <cstdint>
#include <string_view>

#include "pages/front/front_links.h"
#include "pages/front/gui_state.h"
#include "pages/tree/page_item.h"
#include "platform/uefi/protocols/hii.h"

namespace vorn::features {

using pages::ConfirmKind;
using pages::ConfirmRecord;
using pages::DialogAnswer;

// The buttons a message box shows.
enum class MessageBoxType : uint8_t {
  OkOnly = 1,
  OkCancel = 2,  // and every type without a meaning of its own
  YesNo = 3,
};

// Element ids of the box's template (the fill and the button callbacks look for them).
inline constexpr pages::ElementId kConfirmTitleElement = 65;
inline constexpr pages::ElementId kConfirmTextElement = 66;
inline constexpr pages::ElementId kConfirmOkElement = 67;
inline constexpr pages::ElementId kConfirmCancelElement = 68;

// What the box's two buttons do; the exit actions install theirs (features/exit).
struct ConfirmButtonHandlers {
  void (*onOk)(ConfirmKind kind) = nullptr;
  void (*onCancel)(ConfirmKind kind) = nullptr;
};
void SetConfirmButtonHandlers(const ConfirmButtonHandlers& handlers);

// Builds the box's tree (at the front end's start); false when it could not be built.
bool BuildConfirmBoxTree();
// The box's tree; null before it was built or after the release.
pages::PageItem* ConfirmBoxTree();
// The action kind of the last fill.
ConfirmKind ConfirmBoxKind();
// Drops the box's controls and tree (front-end teardown).
void ConfirmBoxRelease();

// Takes the record's texts and the kind; the buttons read "Ok" and "Cancel".
void ConfirmBoxFill(const ConfirmRecord& record, ConfirmKind kind);
// Fills the box and shows it without a focus item; nothing happens without the tree.
void ConfirmBoxOpen(const ConfirmRecord& record, ConfirmKind kind);

// Shows the record's texts with the type's buttons and waits for an answer; a loop ended in any
// other way answers Cancel.
DialogAnswer GuiMessageBox(const ConfirmRecord& record, MessageBoxType type);
// What the box shows, so that another box can stand in front of it (a screen capture inside a
// question) and leave it as it was.
struct ConfirmBoxContents {
  ConfirmRecord record{};
  efi::StringId ok = 0;
  efi::StringId cancel = 0;
  ConfirmKind kind = ConfirmKind::MessageBox;
  bool oneButton = false;
};
ConfirmBoxContents ConfirmBoxSave();
// Puts the saved texts back; the box's tree may be built anew (ConfirmBoxTree() then differs).
void ConfirmBoxRestore(const ConfirmBoxContents& saved);

// The answer of a box without a meaning of its own (kind 22) for the buttons.
void MessageBoxAnswer(DialogAnswer answer);

// The wrappers: the texts go into strings of the driver's own package that each wrapper keeps
// (added on its first call and overwritten after); the answer's byte goes to *answer when given.
// They always succeed.
efi::Status GuiMessageBoxTokenText(efi::StringId title, std::u16string_view text, uint8_t type, uint8_t* answer);
efi::Status GuiMessageBoxTokens(efi::StringId title, efi::StringId text, uint8_t type, uint8_t* answer);
efi::Status GuiMessageBoxTexts(std::u16string_view title, std::u16string_view text, uint8_t type, uint8_t* answer);
// The same with the POST services' message-box signature, for other drivers while the front end
// runs.
efi::Status EFIAPI GuiPostMessageBox(const efi::Char16* title, const efi::Char16* text, uint8_t type, uint8_t* answer);

}  // namespace vorn::features
