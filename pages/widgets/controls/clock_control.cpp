#include "pages/widgets/controls/clock_control.h"

#include "core/hii/hii_strings.h"
#include "core/input/action_map.h"
#include "forms/values/date_time_fields.h"
#include "pages/widgets/controls/control_looks.h"
#include "platform/services/firmware.h"
#include "resources/string_tokens.h"

namespace vorn::pages {
namespace {

using engine::EngineAction;

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr float kDateTextSize = 12;
constexpr float kTimeTextSize = 32;
constexpr float kWeekdayTextSize = 12;
constexpr float kButtonSize = 18;
constexpr float kButtonX = 152;
constexpr int32_t kEveryTick = 1;
// Label boxes in design pixels.
constexpr float kSideLabelWidth = 70;
constexpr float kSideLabelHeight = 15;
constexpr float kTimeLabelWidth = 82;
constexpr float kTimeLabelHeight = 36;
constexpr float kTimeLabelX = 70;

// Sunday first, as the real-time clock counts.
constexpr efi::StringId kWeekdayNames[] = {strings::kDaySunday,    strings::kDayMonday,   strings::kDayTuesday,
                                           strings::kDayWednesday, strings::kDayThursday, strings::kDayFriday,
                                           strings::kDaySaturday};

// The icon pictures the button shows: the attributes that set each, and the icon they name.
struct IconTrigger {
  size_t icon;
  Attr file;
  Attr id;
};
constexpr IconTrigger kIconTriggers[] = {
    {.icon = 0, .file = Attr::IconFile0, .id = Attr::Icon0},          // normal
    {.icon = 1, .file = Attr::IconFile0 + 1, .id = Attr::Icon0 + 1},  // focused
    {.icon = 2, .file = Attr::IconFile4, .id = Attr::Icon4},          // hover
};

toolkit::CLabel* MakeLabel(toolkit::CView* parent, float textSize) {
  auto* label = new toolkit::CLabel(parent);
  label->Release();  // its view keeps it
  label->fontSize = ScaledY(textSize);
  label->vAlign = toolkit::LabelVAlign::kCentre;
  label->View()->SetForegroundColor(kWhite);
  return label;
}

void SetLabelColour(toolkit::CLabel& label, uint32_t argb) {
  if (label.View()->ForegroundColor() != argb) label.View()->SetForegroundColor(argb);
}

}  // namespace

CClockControl::CClockControl(toolkit::CView* parent)
    : CControlBase(parent),
      button_(new CSubmenuControl(ContentView())),
      dateLabel_(MakeLabel(ContentView(), kDateTextSize)),
      timeLabel_(MakeLabel(ContentView(), kTimeTextSize)),
      weekdayLabel_(MakeLabel(ContentView(), kWeekdayTextSize)) {
  button_->Release();  // its view keeps it
  toolkit::CView& button = *button_->View();
  button.SetWidth(ScaledX(kButtonSize));
  button.SetHeight(ScaledY(kButtonSize));
  button.SetX(ScaledX(kButtonX));
  button.SetY(0);
  button_->SetOwnerRoute(OwnerRoute{.owner = this, .handler = ButtonEvent});
  View()->SetFocusable(true);
  timerId_ = toolkit::CViewTimerService::Instance().AddCallback(*this, kEveryTick);
}

CClockControl::~CClockControl() {
  if (timerId_ != toolkit::CViewTimerService::kNoTimer && toolkit::CViewTimerService::Exists()) {
    toolkit::CViewTimerService::Instance().RemoveTimer(timerId_);
  }
}

// ---- The time ---------------------------------------------------------------------------------

bool CClockControl::ReadClock() {
  efi::Time now{};
  if (fw::Runtime().GetTime(&now, nullptr) != efi::status::kSuccess) return false;
  now_ = now;
  weekday_ = engine::DateDayOfWeek(now_);
  return true;
}

std::u16string CClockControl::DateText() {
  return Formatter().ValueToText(now_, ValueType::Date, DisplayMode::SignedDecimal).value_or(std::u16string());
}

// In the language setup shows, read again at each tick: a language chosen in setup shows at once.
std::u16string CClockControl::WeekdayText() const {
  return engine::HiiStringGet(engine::EnginePackage(), kWeekdayNames[weekday_ % std::size(kWeekdayNames)])
      .value_or(std::u16string());
}

void CClockControl::ShowTime() {
  dateText_ = DateText();
  dateLabel_->SetText(dateText_);
  timeText_ = Formatter().TimeToText(now_, true);
  timeLabel_->SetText(timeText_);
  weekdayText_ = WeekdayText();
  weekdayLabel_->SetText(weekdayText_);
}

void CClockControl::ClockTick() {
  if (ReadClock()) ShowTime();
}

// ---- Reporting --------------------------------------------------------------------------------

void CClockControl::Activate() { Report(PageEvent::Of(EventCode::Activate)); }

void CClockControl::ButtonEvent(CControlBase& owner, const PageEvent& event) {
  if (event.Is(EventCode::PointerEnter) || event.Is(EventCode::PointerLeave)) return;
  owner.Activate();
}

void CClockControl::OnClick(const toolkit::PointerEvent& /*event*/) {
  if (IgnoresPointer(*this)) return;
  Activate();
}

bool CClockControl::OnKey(uint32_t action) {
  if (action == Code(EngineAction::Enter)) {
    Activate();
    return true;
  }
  return CControlBase::OnKey(action);
}

// ---- Looks ------------------------------------------------------------------------------------

void CClockControl::OnHover(const toolkit::PointerEvent& event) {
  if (IgnoresPointer(*this) || Hovered()) return;
  CControlBase::OnHover(event);
  ApplyStateColours();
  if (toolkit::CView* parent = View()->Parent()) parent->PointerHover(event);
}

void CClockControl::OnLeave(const toolkit::PointerEvent& event) {
  if (IgnoresPointer(*this)) return;
  CControlBase::OnLeave(event);
  ApplyStateColours();
  if (toolkit::CView* parent = View()->Parent()) parent->PointerLeave(event);
}

void CClockControl::OnFocusGained() {
  CControlBase::OnFocusGained();
  ApplyStateColours();
}

void CClockControl::OnFocusLost() {
  CControlBase::OnFocusLost();
  ApplyStateColours();
}

void CClockControl::SetState(ItemState state) {
  CControlBase::SetState(state);
  button_->SetState(state);
  if (state == ItemState::Hidden) View()->SetVisible(false);
}

// No disabled look: a disabled clock looks as it does at rest.
void CClockControl::ApplyStateColours() {
  uint32_t colour = TextColour(Look::Normal);
  if (Hovered()) {
    colour = TextColour(Look::Hover);
  } else if (Focused()) {
    colour = TextColour(Look::Focused);
  }
  if (colour != 0) {
    for (toolkit::CLabel* label : {dateLabel_, timeLabel_, weekdayLabel_}) SetLabelColour(*label, colour);
  }
  View()->SetRenderDirty();
}

// ---- Attributes -------------------------------------------------------------------------------

void CClockControl::ApplyAttributes(const AttributeList& list) {
  CControlBase::ApplyAttributes(list);
  for (const AttributeRecord& record : list) {
    for (const IconTrigger& trigger : kIconTriggers) {
      if (record.id != trigger.file && record.id != trigger.id) continue;
      if (const PictureRef& icon = Icon(trigger.icon); icon.IsSet()) {
        button_->View()->SetStretchImage(true);
        button_->View()->SetImageById(icon.file, icon.id);
      }
    }
  }
  if (FontFile()) {
    for (toolkit::CLabel* label : {dateLabel_, timeLabel_, weekdayLabel_}) label->fontKey = &*FontFile();
  }
  const bool known = ReadClock();
  const float scaleY = CurrentDesignScale().y;
  const int32_t height = View()->Height();
  const auto place = [&](toolkit::CLabel& label, float width, float labelHeight, float x) {
    toolkit::CView& view = *label.View();
    view.SetWidth(ScaledX(width));
    view.SetHeight(ScaledY(labelHeight));
    view.SetX(ScaledX(x));
  };
  place(*dateLabel_, kSideLabelWidth, kSideLabelHeight, 0);
  // The clock is read here, so the first frame already shows the date, not only the next tick.
  dateText_ = known ? DateText() : std::u16string();
  dateLabel_->SetText(dateText_);
  dateLabel_->View()->SetY(int32_t(float(height / 4 - dateLabel_->View()->Height() / 2 + 4) * scaleY));

  place(*timeLabel_, kTimeLabelWidth, kTimeLabelHeight, kTimeLabelX);
  timeText_ = known ? Formatter().TimeToText(now_, true) : std::u16string();
  timeLabel_->SetText(timeText_);
  timeLabel_->View()->SetY(int32_t(float(height / 2 - timeLabel_->View()->Height() / 2 - 2) * scaleY));

  place(*weekdayLabel_, kSideLabelWidth, kSideLabelHeight, 0);
  weekdayText_ = known ? WeekdayText() : std::u16string();
  weekdayLabel_->SetText(weekdayText_);
  weekdayLabel_->View()->SetY(int32_t(float(height / 4 + height / 2 - weekdayLabel_->View()->Height() / 2) * scaleY));
}

}  // namespace vorn::pages
