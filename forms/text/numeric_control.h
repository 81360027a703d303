// One-line text fields of the text browser: UiEdit collects typed characters right of a prompt,
// and UiNumericControl, the NUMERIC question, shows its value in its base, takes only digits of
// that base, checks the range when the value is committed and steps it with '+' and '-'. The
// numeric class draws and handles input through a table the graphical front end replaces.
#pragma once

#include <cstdint>
#include <string>

#include "forms/text/text_control_common.h"
#include "forms/values/numeric_value.h"

namespace vorn::engine::ui {

class UiEdit : public UiControl {
 public:
  Result<void> Initialize(const ControlRecord& record) override;
  Result<void> Draw() override { return EditDraw(); }
  Result<void> HandleAction(UiAction& action) override;
  Result<void> SetFocus(bool focused) override;

  // Typed keys: Backspace, Enter (reports the text), Esc and Up/Down (restore the text from before
  // the edit), and characters.
  Result<void> EditKey(UiAction& action);
  Result<void> EditDraw();

  const std::u16string& Text() const { return text_; }
  void SetText(std::u16string text) { text_ = std::move(text); }

 protected:
  // A derived class sets the length before Initialize.
  void PresetMaximumLength(uint16_t length) { maximumLength_ = length; }
  virtual bool AcceptsTyping() const { return false; }
  void RestoreSaved();

 private:
  std::u16string text_;
  std::u16string saved_;
  uint8_t valueColumn_ = 0;
  uint16_t maximumLength_ = 0;
  uint8_t labelFocused_ = 0;
  uint8_t labelNormal_ = 0;
  uint8_t fieldForeground_ = 0;
  uint8_t fieldBackground_ = 0;
  uint8_t fieldEditingForeground_ = 0;
  char16_t mask_ = 0;
};

class UiNumericControl final : public UiEdit {
 public:
  using Ops = ControlOps<UiNumericControl>;
  static Ops& ClassOps();
  static const Ops kEngineOps;

  Result<void> Initialize(const ControlRecord& record) override;
  Result<void> Draw() override { return ClassOps().draw(*this); }
  Result<void> HandleAction(UiAction& action) override { return ClassOps().handleAction(*this, action); }
  Result<void> SetFocus(bool focused) override;
  Result<uint16_t> GetControlHeight(const FrameLayout* frame) override;

  const NumericSpec& Spec() const { return spec_; }
  uint64_t Value() const { return value_; }
  RefreshCountdown& Refresh() { return refresh_; }

  static Result<void> EngineDraw(UiNumericControl& control);
  static Result<void> EngineHandleAction(UiNumericControl& control, UiAction& action);

 protected:
  bool AcceptsTyping() const override { return true; }

 private:
  // The stored value, or the standard default when it is out of range, clamped to the range.
  void ReadValue();
  Result<void> NumericKey(UiAction& action);
  Result<void> Commit(UiAction& action);
  // The text one step up or down; false when the value stays.
  bool StepValue(bool up);
  // Passes an Enter key to the class's input handling, so that typed digits are committed.
  void CommitThroughTable(UiAction& action);

  NumericSpec spec_;
  uint64_t value_ = 0;
  RefreshCountdown refresh_;
};

}  // namespace vorn::engine::ui
