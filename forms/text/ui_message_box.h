// The engine's text-mode message box: a title, a message body and a row of buttons (none, "Ok",
// "Ok"/"Cancel", "Yes"/"No", up to four labels of the caller's, or a progress bar), answered by
// key. MessageBoxShow runs one modally and returns the button chosen; Escape always answers 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/screen/screen_buffer.h"
#include "forms/ifr/ifr_op.h"
#include "forms/text/ui_memo.h"
#include "forms/text/ui_popup.h"

namespace vorn::engine::ui {

// The title and text of a box, as the engine's constant tables hold them.
struct MessageBoxRecord {
  uint16_t reserved1;
  efi::StringId titleToken;
  uint32_t reserved2;
  efi::HiiHandle handle;  // EnginePackage(): the engine's own strings
  efi::StringId textToken;
  uint16_t reserved3;
  uint32_t reserved4;
};
static_assert(sizeof(MessageBoxRecord) == 24);

// The low nibble of a box's type.
enum class ButtonSet : uint8_t {
  None = 0,      // Escape only
  Ok = 1,        // and 6 to 15
  OkCancel = 2,  // Left/Right choose
  YesNo = 3,
  Custom = 4,    // the caller's labels
  Progress = 5,  // a bar instead of buttons
};
inline constexpr uint8_t kButtonSetMask = 0x0F;
inline constexpr uint8_t kJustifyShift = 4;
inline constexpr uint8_t kMaxCustomButtons = 4;
// The answer of a box that is still open, or that could not be shown.
inline constexpr uint8_t kNoAnswer = 255;
// What Escape answers in every box.
inline constexpr uint8_t kEscapeAnswer = 1;

// What a box writes before it calls its callback; the callback's argument points at it.
struct MessageBoxAnswer {
  uint8_t button = kNoAnswer;
};

class UiMessageBox : public UiPopup {
 public:
  // Makes the box with its message memo.
  static Result<UiPtr<UiMessageBox>> Create();
  ~UiMessageBox() override;

  // Takes the title and the message from the record's package and sizes the box to them.
  Result<void> Initialize(const MessageBoxRecord& record);
  Result<void> Draw() override;
  // Every key is consumed; Left and Right choose, Enter and Escape answer.
  Result<void> HandleAction(UiAction& action) override;
  Result<void> SetFocus(bool focused) override;
  Result<void> SetType(uint8_t type);

  // Set before Initialize by the POST back ends.
  void SetStyle(uint8_t style) { style_ = style; }
  void SetLegend(std::u16string legend) { legend_ = std::move(legend); }
  void SetButtons(std::vector<efi::StringId> labels) { buttons_ = std::move(labels); }
  void SetPercent(uint64_t percent);

  uint8_t Type() const { return type_; }
  ButtonSet Buttons() const;
  uint8_t Selected() const { return selected_; }
  uint64_t Percent() const { return percent_; }
  UiMemo& Memo() { return *memo_; }
  // The synthetic subtitle that names the message memo's text; a progress update points it at a
  // new text.
  ifr::Subtitle& MessageOpcode() { return memoOpcode_; }

 private:
  using UiControl::Initialize;

  void ApplyStyleColours();
  // The columns the button row needs for its labels not to touch.
  uint32_t ButtonRowColumns() const;
  void DrawButtons();
  void DrawProgress();
  void DrawLabel(efi::StringId token, uint32_t column, uint32_t row, uint8_t index, uint32_t cellWidth);
  void Answer(uint8_t button);

  UiPtr<UiMemo> memo_;
  ifr::Subtitle memoOpcode_{};
  MessageBoxRecord record_{};
  SavedScreenPtr savedScreen_;
  uint8_t type_ = 0;
  uint8_t selected_ = 0;
  std::u16string legend_;
  uint8_t style_ = 0;
  std::vector<efi::StringId> buttons_;
  uint64_t percent_ = 0;
};

// Shows a box modally: the index of the button chosen, kEscapeAnswer for Escape, or kNoAnswer when
// the box could not be made.
uint8_t MessageBoxShow(const MessageBoxRecord& record, uint8_t type);
// The modal loop of an initialised box; it reads the running loop's action source or its own.
uint8_t MessageBoxRun(UiMessageBox& box);

}  // namespace vorn::engine::ui
