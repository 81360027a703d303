// The text browser's controls that show a line of text or move between pages: the engine's own
// text lines, TEXT, ACTION and RESET_BUTTON questions, REF (a submenu) and the page-tab bar.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "forms/text/text_control_common.h"
#include "forms/text/ui_prompt_control.h"

namespace vorn::engine::ui {

// The engine's text line record an engine-made line's opcode points at.
struct EngineTextLine {
  uint16_t reserved1;
  efi::StringId prompt;
  efi::StringId help;
  uint16_t reserved2;
};
static_assert(sizeof(EngineTextLine) == 8);

// Label, action and reset button: their prompt, drawn in the focus colours when focused.
class UiTextLineControl : public UiPromptControl {
 public:
  Result<void> Initialize(const ControlRecord& record) override;
  Result<void> Draw() override;
  Result<uint16_t> GetControlHeight(const FrameLayout* frame) override;

 protected:
  virtual std::u16string PromptText() const { return ControlPrompt(Record()); }
  RefreshCountdown refresh_;
};

class UiLabelControl final : public UiTextLineControl {
 public:
  Result<void> Initialize(const ControlRecord& record) override;
  Result<void> HandleAction(UiAction& action) override;

 protected:
  std::u16string PromptText() const override;
};

class UiActionControl final : public UiTextLineControl {
 public:
  Result<void> HandleAction(UiAction& action) override;
};

class UiResetButtonControl final : public UiTextLineControl {
 public:
  Result<void> HandleAction(UiAction& action) override;
};

class UiTextControl final : public UiControl {
 public:
  Result<void> Initialize(const ControlRecord& record) override;
  Result<void> Draw() override;
  Result<void> HandleAction(UiAction& action) override;
  Result<uint16_t> GetControlHeight(const FrameLayout* frame) override;
  Result<void> SetTexts(std::optional<std::u16string> prompt, std::optional<std::u16string> text);

 private:
  void ReadTexts();
  uint8_t valueColumn_ = 0;
  RefreshCountdown refresh_;
  std::u16string prompt_;
  std::u16string text_;
};

class UiSubmenuControl final : public UiControl {
 public:
  Result<void> Initialize(const ControlRecord& record) override;
  Result<void> Draw() override;
  Result<void> HandleAction(UiAction& action) override;
  Result<void> SetFocus(bool focused) override;
  Result<uint16_t> GetControlHeight(const FrameLayout* frame) override;

 private:
  std::u16string MarkedPrompt() const;
  uint8_t labelFocused_ = 0;
  uint8_t labelNormal_ = 0;
  RefreshCountdown refresh_;
};

class UiTabBarControl final : public UiControl {
 public:
  struct Tab {
    efi::HiiHandle handle;
    efi::StringId title;
    uint16_t pageIndex;
  };

  Result<void> Initialize(const ControlRecord& record) override;
  Result<void> Draw() override;
  Result<void> HandleAction(UiAction& action) override;
  Result<void> SetFocus(bool focused) override;
  Result<void> SetDimensions(uint16_t width, uint16_t height) override;
  void SetTabWidth(uint16_t width) { tabWidth_ = width > 2 ? width - 2 : 0; }

  const std::vector<Tab>& Tabs() const { return tabs_; }
  size_t CurrentTab() const { return current_; }
  bool OnSubPage() const { return subPage_; }

 private:
  void CollectTabs();
  std::vector<Tab> tabs_;
  size_t current_ = 0;
  uint16_t tabWidth_ = 0;
  bool subPage_ = false;
  uint8_t currentAttribute_ = 0;
  uint8_t otherAttribute_ = 0;
};

}  // namespace vorn::engine::ui
