// CEditBoxControl: a box in which the user types a number (decimal or hexadecimal), a text, or a
// password shown as asterisks. The typed text is checked against the question's limits, numbers
// step with "+" and "-", and a committed value goes to the page as event 9. While the box has the
// user's attention the pointer overlay offers an on-screen keyboard.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pages/widgets/control_base.h"
#include "toolkit/widgets/label.h"

namespace vorn::pages {

inline constexpr Attr kEditLabelX{333};
inline constexpr Attr kDirectEntry{355};
// A password field whose Enter also reports the typed text.
inline constexpr SubKind kReportingPasswordField{0x1003A};

class CEditBoxControl : public CControlBase {
 public:
  static constexpr char16_t kMaskCharacter = u'*';

  explicit CEditBoxControl(toolkit::CView* parent);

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
  void SetText(NodeValue value) override;
  void SetState(ItemState state) override;
  toolkit::CView* GetContentView() override { return label_->View(); }
  void ApplyStateColours() override;

  const std::u16string& DisplayText() const { return display_; }
  const std::u16string& EditText() const { return edit_; }
  std::u16string_view Shown() const { return label_->Text(); }
  uint16_t MinimumLength() const { return minLength_; }
  uint16_t MaximumLength() const { return maxLength_; }
  bool Modified() const { return modified_; }

 protected:
  ~CEditBoxControl() override = default;

 private:
  bool IsPassword() const { return GetValueType() == ValueType::Password; }
  bool IsText() const { return GetValueType() == ValueType::Text; }
  bool IsNumber() const;
  bool Full() const { return edit_.size() >= maxLength_; }
  const NumberRange* Range() const { return std::get_if<NumberRange>(&Value()); }
  void DeriveLimits();
  void ShowEditBuffer();
  void RestoreFromDisplay();
  void ReportEditStarted();
  // The callback may replace a password's character; none when it dropped it.
  std::optional<char16_t> OfferCharacter(uint32_t action, char16_t character);
  bool TypeCharacter(uint32_t action, char16_t character);
  bool TypeCharacterKey(uint32_t action);
  void CommitStep(bool up);
  bool TypeSpace();
  bool Backspace();
  bool StepKey(uint32_t action);
  bool Enter();
  bool EnterNumber();
  void CommitNumber();
  void EndTextEntry();
  void CommitIfModified();

  std::u16string display_;
  std::u16string edit_;  // the typed text; at most maxLength_ characters
  bool hasBuffer_ = false;
  uint16_t minLength_ = 0;
  uint16_t maxLength_ = 0;
  DisplayMode mode_ = DisplayMode::SignedDecimal;
  toolkit::CLabel* label_;  // its view, in the inner view, keeps it
  bool directEntry_ = false;
  bool modified_ = false;
};

}  // namespace vorn::pages
