// CProgressBarControl: a horizontal bar whose filled width shows a value as a share of a maximum
// (100 unless the caller gives another): the progress of the dialogs and of the flash update.
#pragma once

#include <cstdint>

#include "pages/widgets/control_base.h"

namespace vorn::pages {

// The filled width for a control `width` pixels wide: the share is taken in whole percent first,
// in unsigned 32-bit steps, and is not clamped (150 percent fills one and a half bars).
constexpr uint32_t ProgressFillWidth(uint32_t width, uint32_t value, uint32_t maximum) {
  constexpr uint32_t kPercent = 100;
  const uint32_t m = maximum == 0 ? kPercent : maximum;
  return (width - 2) * ((value * kPercent) / m) / kPercent;
}

class CProgressBarControl : public CControlBase {
 public:
  static constexpr uint32_t kBarColour = 0xFFF08040;

  explicit CProgressBarControl(toolkit::CView* parent);

  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void ApplyAttributes(const AttributeList& list) override;
  void SetText(NodeValue value) override { SetProgress(std::move(value), 0); }
  // The value is a u32; a maximum of 0 makes it a percentage.
  void SetProgress(NodeValue value, uint32_t maximum);
  void SetState(ItemState state) override;
  toolkit::CView* GetContentView() override { return View(); }

  toolkit::CView& Bar() const { return *bar_; }

 protected:
  ~CProgressBarControl() override = default;

 private:
  toolkit::CView* bar_;  // in the inner view
};

}  // namespace vorn::pages
