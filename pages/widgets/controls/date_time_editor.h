// CDateTimeEditor: what the date and the time editor share. At rest the control shows its value
// as one label; Enter opens an editor in place with three numeric fields, an up and a down arrow
// for each, and "Set" and "Cancel" buttons. Left and Right move between the fields, Up and Down
// (or the arrows) step the focused one with wrap-around, Enter or Set commits the fields into the
// control's date and time and reports it, Escape, Cancel or a release outside the editor close it
// unchanged. The derived classes say which three fields of the time they edit and how.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "pages/widgets/control_base.h"
#include "pages/widgets/controls/submenu_control.h"
#include "pages/widgets/layout/box_layout.h"
#include "toolkit/widgets/label.h"

namespace vorn::pages {

// Attributes only the editors read.
inline constexpr Attr kEditorValueAlign{312};
inline constexpr Attr kEditorValueX{333};
inline constexpr Attr kEditorValueInset{334};
inline constexpr Attr kEditorFieldWidth{527};
inline constexpr Attr kEditorFieldHeight{528};

class CDateTimeEditor : public CControlBase {
 public:
  static constexpr size_t kFields = 3;
  using Fields = std::array<uint32_t, kFields>;

  void OnReleaseOutside(const toolkit::PointerEvent& event) override;
  void OnClick(const toolkit::PointerEvent&) override {}
  void OnHover(const toolkit::PointerEvent&) override {}
  void OnLeave(const toolkit::PointerEvent&) override {}
  bool OnKey(uint32_t action) override;
  void OnFocusGained() override;
  void OnFocusLost() override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  // Navigation keys the buttons passed up while the editor is open are the editor's keys.
  void OnMessage(uint32_t code) override;
  void ApplyAttributes(const AttributeList& list) override;
  void SetText(NodeValue value) override;
  void SetState(ItemState state) override;
  toolkit::CView* GetContentView() override { return valueLabel_->View(); }
  void ApplyStateColours() override;

  bool Editing() const { return editing_; }
  // The date and time the control holds (the fields it does not edit are kept as given).
  const efi::Time& Time() const { return time_; }
  const std::u16string& DisplayText() const { return display_; }
  const Fields& FieldValues() const { return fields_; }
  std::u16string_view FieldText(size_t field) const { return fieldLabels_[field]->Text(); }
  // The field whose label has the keyboard focus; none when focus is elsewhere.
  std::optional<size_t> FocusedField() const;
  toolkit::CLabel& ValueLabel() const { return *valueLabel_; }
  toolkit::CView& FieldBox() const { return *fieldBox_; }
  CSubmenuControl& UpArrow(size_t field) const { return *up_[field]; }
  CSubmenuControl& DownArrow(size_t field) const { return *down_[field]; }
  CSubmenuControl& SetButton() const { return *set_; }
  CSubmenuControl& CancelButton() const { return *cancel_; }

  // Run by the buttons (and by Enter and Escape).
  void OnSetButton(const PageEvent& event);
  void OnCancelButton(const PageEvent& event);
  void StepField(size_t field, bool up);

 protected:
  // `valueColour` is the value label's text colour at rest.
  CDateTimeEditor(toolkit::CView* parent, uint32_t valueColour);
  ~CDateTimeEditor() override;

  // ---- What a date and a time differ in --------------------------------------------------------
  virtual ValueType DefaultValueType() const = 0;
  virtual Fields ReadFields(const efi::Time& time) const = 0;
  virtual void WriteFields(const Fields& fields, efi::Time& time) const = 0;
  virtual uint32_t FieldMinimum(size_t field, const Fields& fields) const = 0;
  virtual uint32_t FieldMaximum(size_t field, const Fields& fields) const = 0;
  virtual std::u16string FormatField(size_t field, uint32_t value) const = 0;
  // After a field stepped: the date keeps its day within the month.
  virtual void AfterStep(size_t /*field*/, Fields& /*fields*/) {}

  void ShowField(size_t field);

 private:
  class HeightListener;
  template <size_t Button>
  static void ButtonEvent(CControlBase& owner, const PageEvent& event);

  bool HandleEditKey(uint32_t action);
  void MoveFieldFocus(size_t from, size_t to);
  void BeginEdit();
  void HideEditFields();
  void LeaveEditMode();
  void ReportEditState(uint32_t detail);
  void FollowLabelSize();
  bool IsEditorView(const toolkit::CView* view) const;
  uint32_t RestingColour() const;

  efi::Time time_{};
  bool hasTime_ = false;
  std::u16string display_;
  bool editing_ = false;
  toolkit::CLabel* valueLabel_;
  toolkit::CView* fieldBox_;
  CBoxLayout* fieldLayout_;
  int32_t lastFieldBoxHeight_ = -1;
  bool heightListened_ = false;
  std::array<CSubmenuControl*, kFields> up_{};
  std::array<CSubmenuControl*, kFields> down_{};
  CSubmenuControl* set_ = nullptr;
  CSubmenuControl* cancel_ = nullptr;
  std::array<toolkit::CLabel*, kFields> fieldLabels_{};
  Fields fields_{};
  uint32_t focusedFieldColour_ = 0;
  // The kinds of button the picture attributes address (up arrows, down arrows, Set, Cancel),
  // and the looks they give pictures for (normal, hover, focused).
  static constexpr size_t kButtonKinds = 4;
  static constexpr size_t kButtonLooks = 3;
};

}  // namespace vorn::pages
