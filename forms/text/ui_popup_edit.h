// A popup that edits one line of text, shown plain or masked for passwords. Enter hands the text
// to the callback; Escape puts the text back as it was before the first change and tells the
// callback with no argument.
#pragma once

#include <cstdint>
#include <string>

#include "core/screen/screen_buffer.h"
#include "forms/text/ui_popup.h"

namespace vorn::engine::ui {

inline constexpr uint8_t kEditPlain = 0;
inline constexpr uint8_t kEditPassword = 1;
inline constexpr char16_t kPasswordMask = u'*';

class UiPopupEdit : public UiPopup {
 public:
  ~UiPopupEdit() override;

  // Sizes the popup to the prompt of the record's opcode and its maximum length.
  Result<void> Initialize(const ControlRecord& record) override;
  // Through the class's replaceable table.
  Result<void> Draw() override { return Ops().draw(*this); }
  Result<void> HandleAction(UiAction& action) override { return Ops().handleAction(*this, action); }
  Result<void> SetFocus(bool focused) override;
  Result<void> SetDimensions(uint16_t width, uint16_t height) override;

  Result<void> SetType(uint8_t type);
  // A text longer than the maximum is cut to it.
  Result<void> SetText(std::u16string_view text);

  static ControlOps<UiPopupEdit>& Ops();
  static Result<void> OwnDraw(UiPopupEdit& popup);
  static Result<void> OwnHandleAction(UiPopupEdit& popup, UiAction& action);

  const std::u16string& Text() const { return text_; }
  uint16_t MaxLength() const { return maxLength_; }
  uint8_t EditType() const { return type_; }
  char16_t Mask() const { return mask_; }
  // Where the cursor belongs after the last Draw.
  uint16_t CursorColumn() const { return cursorColumn_; }
  uint16_t CursorRow() const { return cursorRow_; }
  // The first row of the entry lines.
  uint32_t EntryRow() const;

 private:
  Result<void> KeepUndo();
  void Append(char16_t character);
  void NotifyDone(bool accepted);
  void Wipe();

  SavedScreenPtr savedScreen_;
  uint8_t type_ = kEditPlain;
  uint16_t rowsShown_ = 0;
  std::u16string blankLine_;
  uint16_t maxLength_ = 0;
  std::u16string text_;
  std::u16string undo_;
  bool edited_ = false;
  char16_t mask_ = 0;
  uint16_t cursorColumn_ = 0;
  uint16_t cursorRow_ = 0;
  ControlValueData result_;
};

}  // namespace vorn::engine::ui
