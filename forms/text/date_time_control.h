// The text browser's DATE and TIME questions: the prompt, then "[Day MM/DD/YYYY]" or
// "[HH:MM:SS]" whose selected field can be stepped with '+' and '-', typed into, and left with Tab,
// Shift+Tab and Enter. Drawing and input handling go through one table per class, which the
// graphical front end replaces when it prepares its pages (it keeps the time's drawing).
#pragma once

#include <cstdint>

#include "forms/text/text_control_common.h"
#include "forms/values/date_time_fields.h"

namespace vorn::engine::ui {

// The digits being typed into a date field, and into a time field; one entry of each kind is
// in progress at a time, and the graphical front end's handlers share them.
FieldDigits& DateDigits();
FieldDigits& TimeDigits();

class UiDateTimeControl : public UiControl {
 public:
  Result<void> Initialize(const ControlRecord& record) override;
  Result<void> SetCallback(void* context, UiCallback function, void* argument) override;
  // The prompt wrapped to the columns left of the value.
  Result<uint16_t> GetControlHeight(const FrameLayout* frame) override;

  uint8_t SelectedField() const { return field_; }
  void SelectField(uint8_t field) { field_ = field; }
  RefreshCountdown& Refresh() { return refresh_; }
  uint8_t ValueColumn() const { return valueColumn_; }

 protected:
  // The condition state decides whether and how the control draws: nothing for a hidden one
  // (EFI_UNSUPPORTED), grey texts for a greyed-out one. Draws the prompt; the value is the
  // subclass's.
  Result<bool> DrawPromptPart();
  uint8_t ValueAttribute() const;
  uint8_t FieldAttribute(uint8_t field) const;
  // A timer action refreshes the value from its storage every refresh interval, while nothing
  // on the page is being edited.
  Result<void> TimerRefresh();
  // Saves the old value, writes the new one and tells an interactive question's driver.
  void CommitValue(const efi::Time& value);

 private:
  uint8_t labelFocused_ = 0;
  uint8_t labelNormal_ = 0;
  uint8_t valueColumn_ = 0;
  uint8_t field_ = 0;
  uint8_t selectedForeground_ = 0;
  uint8_t selectedBackground_ = 0;
  uint8_t valueForeground_ = 0;
  bool greyed_ = false;
  RefreshCountdown refresh_;
};

class UiDateControl final : public UiDateTimeControl {
 public:
  using Ops = ControlOps<UiDateControl>;
  // The table every date control draws and handles input through, and the engine's own.
  static Ops& ClassOps();
  static const Ops kEngineOps;

  Result<void> Draw() override { return ClassOps().draw(*this); }
  Result<void> HandleAction(UiAction& action) override { return ClassOps().handleAction(*this, action); }
  Result<void> SetFocus(bool focused) override;

  DateField Field() const { return DateField(SelectedField()); }
  void IncrementField();
  void DecrementField();
  // Stores the typed digits in the selected field; nothing unless an entry is in progress.
  void CommitField();
  void TypeDigit(char16_t digit);

  static Result<void> EngineDraw(UiDateControl& control);
  static Result<void> EngineHandleAction(UiDateControl& control, UiAction& action);
};

class UiTimeControl final : public UiDateTimeControl {
 public:
  using Ops = ControlOps<UiTimeControl>;
  static Ops& ClassOps();
  static const Ops kEngineOps;

  Result<void> Draw() override { return ClassOps().draw(*this); }
  Result<void> HandleAction(UiAction& action) override { return ClassOps().handleAction(*this, action); }
  Result<void> SetFocus(bool focused) override;

  TimeField Field() const { return TimeField(SelectedField()); }
  void IncrementField();
  void DecrementField();
  void CommitField();
  void TypeDigit(char16_t digit);
  // The edit marks every key leaves behind: a decrement wraps at or below the lower bound.
  void ResetEditMarks();
  uint16_t LowerBound() const { return lowerBound_; }
  const efi::Time& Shown() const { return time_; }

  static Result<void> EngineDraw(UiTimeControl& control);
  static Result<void> EngineHandleAction(UiTimeControl& control, UiAction& action);

 private:
  static constexpr uint16_t kNoUpperMark = 0xFFFF;
  uint16_t lowerBound_ = 0;
  uint16_t upperMark_ = kNoUpperMark;
  efi::Time time_{};  // the value shown; frozen while digits are typed
};

}  // namespace vorn::engine::ui
