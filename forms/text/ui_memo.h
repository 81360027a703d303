// Static text of several lines: the subtitles of a page, the titles and help of its frames, and
// the body of every message box. The text is the title string of the record's opcode, wrapped to
// the memo's width; in the help frame a text longer than the frame scrolls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/screen/screen_buffer.h"
#include "forms/text/ui_object.h"

namespace vorn::engine::ui {

// The refresh count a record carries (0: never refreshed).
uint8_t RecordRefreshCount(const ControlRecord& record);

class UiMemo : public UiControl {
 public:
  Result<void> Initialize(const ControlRecord& record) override;
  Result<void> Draw() override;
  // Timer ticks count the refresh down; in the help frame the two scroll keys move the text.
  Result<void> HandleAction(UiAction& action) override;
  Result<void> SetCallback(void* context, UiCallback function, void* argument) override;
  Result<void> SetFocus(bool focused) override;
  Result<void> SetDimensions(uint16_t width, uint16_t height) override;
  Result<uint16_t> GetControlHeight(const FrameLayout* frame) override;

  // 0 centred, 1 left, 2 right; EFI_INVALID_PARAMETER above and the justification stays.
  Result<void> SetJustify(uint8_t justification);
  TextAlign Justification() const { return justification_; }
  uint16_t LinesShown() const { return linesShown_; }
  uint16_t FirstLine() const { return firstLine_; }
  // Outside the help frame every line of the text is drawn; a message box whose body it cut to
  // the screen limits the lines to that.
  void SetLineLimit(uint16_t lines) { lineLimit_ = lines; }

 private:
  std::optional<std::u16string> Text() const;
  bool InHelpFrame() const { return Frame() == FrameType::Help; }

  TextAlign justification_ = TextAlign::Left;
  uint16_t linesShown_ = 0;
  std::u16string blankLine_;
  uint16_t firstLine_ = 0;
  uint8_t refreshCountdown_ = 0;
  uint16_t lineLimit_ = 0;  // 0: none
};

}  // namespace vorn::engine::ui
