// CClockControl: a live clock (node kind 1015) that shows the date, the hours and minutes, and
// the name of the weekday in the language shown, read from the real-time clock as it is laid out and at every
// tick of the view timer service. A click, Enter or its small button report an activation to the page.
#pragma once

#include <cstdint>
#include <string>

#include "pages/widgets/control_base.h"
#include "pages/widgets/controls/submenu_control.h"
#include "toolkit/view/view_timer_service.h"
#include "toolkit/widgets/label.h"

namespace vorn::pages {

class CClockControl final : public CControlBase, private toolkit::CViewTimerCallback {
 public:
  explicit CClockControl(toolkit::CView* parent);

  void OnClick(const toolkit::PointerEvent& event) override;
  void OnHover(const toolkit::PointerEvent& event) override;
  void OnLeave(const toolkit::PointerEvent& event) override;
  bool OnKey(uint32_t action) override;
  void OnFocusGained() override;
  void OnFocusLost() override;
  void Activate() override;
  void ApplyAttributes(const AttributeList& list) override;
  // The clock shows the clock, not the value it is given.
  void SetText(NodeValue value) override { CControlBase::SetText(std::move(value)); }
  void SetState(ItemState state) override;
  toolkit::CView* GetContentView() override { return dateLabel_->View(); }
  void ApplyStateColours() override;

  // Reads the real-time clock and shows what it says (run every tick).
  void ClockTick();

  toolkit::CLabel& DateLabel() const { return *dateLabel_; }
  toolkit::CLabel& TimeLabel() const { return *timeLabel_; }
  toolkit::CLabel& WeekdayLabel() const { return *weekdayLabel_; }
  CSubmenuControl& Button() const { return *button_; }

 private:
  ~CClockControl() override;
  void OnTimerCallback() override { ClockTick(); }
  // False when the real-time clock cannot be read; the labels then keep what they show.
  bool ReadClock();
  void ShowTime();
  std::u16string DateText();
  std::u16string WeekdayText() const;
  static void ButtonEvent(CControlBase& owner, const PageEvent& event);

  CSubmenuControl* button_;
  toolkit::CLabel* dateLabel_;
  toolkit::CLabel* timeLabel_;
  toolkit::CLabel* weekdayLabel_;
  std::u16string dateText_;
  std::u16string timeText_;
  std::u16string weekdayText_;
  uint32_t timerId_ = toolkit::CViewTimerService::kNoTimer;
  efi::Time now_{};
  uint8_t weekday_ = 0;  // 0 Sunday to 6 Saturday
};

}  // namespace vorn::pages
