// What the password and string controls of a text page share: the colours of a focused and a
// normal row, focus refused while the control's conditions grey or hide it, the prompt drawn in
// the control's cells, and the modal edit popup that asks for a text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "forms/records/ifr_accessors.h"
#include "forms/text/ui_object.h"

namespace vorn::engine::ui {

// A text that is zeroed before its memory goes back.
class WipedText {
 public:
  WipedText() = default;
  explicit WipedText(std::u16string text) : text_(std::move(text)) {}
  WipedText(const WipedText&) = delete;
  WipedText& operator=(const WipedText&) = delete;
  ~WipedText() { Wipe(); }
  void Wipe() {
    std::fill(text_.begin(), text_.end(), u'\0');
    text_.clear();
  }
  void Assign(std::u16string_view text) {
    Wipe();
    text_.assign(text);
  }
  std::u16string& Text() { return text_; }
  const std::u16string& Text() const { return text_; }

 private:
  std::u16string text_;
};

// Upper-cases the first `count` characters in place, a to z only.
void WideStrToUpperN(std::u16string& text, size_t count);

class UiPromptControl : public UiControl {
 public:
  Result<void> Initialize(const ControlRecord& record) override;
  // Refused while the conditions make the control anything but normal.
  Result<void> SetFocus(bool focused) override;

 protected:
  // The state the shared draw rule allows: nothing when the control is not to be drawn.
  std::optional<ConditionState> DrawableState() const;
  std::optional<std::u16string> Prompt() const;
  uint8_t FocusedAttribute() const { return focusedForeground_ | focusedBackground_; }

 private:
  uint8_t focusedForeground_ = 0;
  uint8_t focusedBackground_ = 0;
};

// How a text edit popup ended.
enum class EditOutcome : uint8_t { Entered, Cancelled };

// Asks for a text in an edit popup titled by `prompt` (a token of `handle`'s package), masked when
// `masked`. The text goes in as the popup's start and comes back as entered.
Result<EditOutcome> TextEditPopupShow(const ControlRecord& control, efi::HiiHandle handle, efi::StringId prompt,
                                      bool masked, WipedText& text);

// The engine's "Invalid Input Range" and the other fixed message boxes of the text controls.
uint8_t EngineMessageShow(efi::StringId title, efi::StringId text, uint8_t type);

// What the text browser's current page knows, for the controls: whether one of its controls is
// being edited, and whether a control is still on it after a driver callback rebuilt the page.
struct TextPageLinks {
  bool (*hasActiveControl)() = [] { return false; };
  bool (*stillShown)(const UiControl& control) = [](const UiControl&) { return true; };
};
TextPageLinks& EngineTextPageLinks();

}  // namespace vorn::engine::ui
