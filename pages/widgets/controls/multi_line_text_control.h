// CMultiLineTextControl (node kind 1014): a box of free text of up to nine lines with a caret.
// A click places the caret, the arrow keys move it, typed characters go in at it, Enter breaks
// the line and Backspace deletes before it. There is no commit key: when the control loses the
// focus, the typed text becomes its value. A tenth line is refused with a warning.
#pragma once

#include <cstdint>
#include <string>

#include "pages/widgets/control_base.h"
#include "toolkit/widgets/label.h"

namespace vorn::pages {

class CMultiLineTextControl final : public CControlBase {
 public:
  static constexpr uint32_t kMaxLines = 9;

  explicit CMultiLineTextControl(toolkit::CView* parent);

  void OnReleaseOutside(const toolkit::PointerEvent& event) override;
  void OnClick(const toolkit::PointerEvent& event) override;
  void OnHover(const toolkit::PointerEvent& event) override;
  void OnLeave(const toolkit::PointerEvent& event) override;
  bool OnKey(uint32_t action) override;
  void OnFocusGained() override;
  void OnFocusLost() override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void ApplyAttributes(const AttributeList& list) override;
  void SetValueType(ValueType type) override;
  void SetValue(ValueRecord record) override;
  void SetText(NodeValue text) override;
  void SetState(ItemState state) override;
  toolkit::CView* GetContentView() override { return label_->View(); }
  void ApplyStateColours() override;

  std::u16string_view EditText() const { return edit_; }
  uint16_t Caret() const { return caret_; }
  uint16_t MaxLength() const { return maxLength_; }
  const toolkit::CLabel& Label() const { return *label_; }

 private:
  ~CMultiLineTextControl() override = default;
  void DeriveLimits();
  // Puts the character in at the caret; false when the text would then need a tenth line (it is
  // then as it was, and the warning is shown).
  bool Insert(char16_t character);
  void Backspace();
  void MoveCaretVertically(bool up);
  // The lines the text needs at the label's width; a final line break opens one more.
  uint32_t LinesNeeded() const;
  void ShowEdit();
  void ShowLineLimitWarning();

  toolkit::CLabel* label_;  // its view keeps it
  std::u16string display_;
  std::u16string edit_;
  bool hasBuffer_ = false;
  uint16_t minLength_ = 0;  // kept; this control does not enforce it
  uint16_t maxLength_ = 0;
  DisplayMode mode_ = DisplayMode::SignedDecimal;
  uint16_t caret_ = 0;
};

}  // namespace vorn::pages
