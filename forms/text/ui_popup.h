// The engine's text-mode dialog base: a box centred on the text screen with a title line and, for
// menus, a help area under its body. Message boxes, the text-entry popup and the selection list
// build on it.
#pragma once

#include <cstdint>
#include <string>

#include "forms/text/ui_object.h"

namespace vorn::engine::ui {

class UiPopup : public UiControl {
 public:
  Result<void> Initialize(const ControlRecord& record) override;
  // Centres the box on the screen and draws its frame, title and help area.
  Result<void> Draw() override;
  Result<void> SetFocus(bool) override { return Ok(); }

  bool Initialised() const { return initialised_; }
  const std::u16string& Title() const { return title_; }
  void SetTitle(std::u16string title) { title_ = std::move(title); }
  void SetHelp(std::u16string help) { help_ = std::move(help); }
  void SetFrame(bool frame) { frame_ = frame; }
  void SetHelpArea(bool helpArea) { helpArea_ = helpArea; }
  bool HelpArea() const { return helpArea_; }

 protected:
  // Writes a title or help line on `row`: centred across the screen as " text ", cut with "..."
  // to the box's width; the prompt of a password or string question is wrapped inside the box.
  void DrawTitleLine(std::u16string_view text, uint32_t row);

 private:
  void Centre();
  void DrawWithHelpArea();
  uint16_t HelpLines() const;

  std::u16string title_;
  std::u16string help_;
  bool initialised_ = false;
  bool frame_ = false;
  bool helpArea_ = false;
};

// The text cut to `width` columns so that it ends in "..." (unchanged when it fits).
std::u16string TextCutWithDots(std::u16string_view text, uint32_t width);

}  // namespace vorn::engine::ui
