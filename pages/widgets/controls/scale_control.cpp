/*
 * Draws a round dial from painted tick marks, two needle views turned by rotation and a text
 * label. ApplyAttributes collects the pictures and the two angles; SetText then turns the needles
 * by those angles, and Paint lays out the ticks from the same pair. The angles therefore have to
 * be in place before a value is set, as a later change does not turn the needles by itself.
 * SetValue only stores the display mode, which the next SetText uses for the label.
 */
#include "pages/widgets/controls/scale_control.h"

#include <string>

#include "graphics/canvas.h"
#include "toolkit/surface/offscreen_surface.h"
#include "toolkit/text/font_table.h"

namespace vorn::pages {
namespace {

// The length runs from the tick's outer end towards the centre of the dial.
struct TickLook {
  float strokeWidth;
  float length;
  uint32_t colour;
};
constexpr TickLook kMajorTick{3, 8, 0xFFD06515};
constexpr TickLook kMinorTick{2, 5, 0xFF404040};
constexpr float kNumberTextSize = 10;
constexpr uint32_t kNumberColour = 0xFF404040;
constexpr float kNumberGap = 20;  // from a major tick's inner end to the number's baseline
// The ticks start this share of the height in from the top (the arc's radius is 0.8 of it).
constexpr float kRadiusFactor = 0.8f;
// Angles are measured from the dial's bottom; the canvas's zero points up.
constexpr float kQuarterTurn = 90;

constexpr int32_t kLabelTextSize = 18;
constexpr uint32_t kLabelColour = 0xFF404040;
constexpr float kLabelPlace = 0.57f;  // of the inner view's width and height

gfx::Paint TickPaint(const TickLook& look) {
  gfx::Paint paint;
  paint.antiAlias = true;
  paint.style = gfx::PaintStyle::kStroke;
  paint.strokeWidth = look.strokeWidth;
  paint.color = look.colour;
  return paint;
}

}  // namespace

CScaleControl::CScaleControl(toolkit::CView* parent)
    : CControlBase(parent),
      firstNeedle_(new toolkit::CView(ContentView())),
      secondNeedle_(new toolkit::CView(ContentView())),
      label_(new toolkit::CLabel(ContentView())) {
  label_->Release();  // its view keeps it
  label_->fontSize = kLabelTextSize;
  label_->hAlign = toolkit::LabelHAlign::kCentre;
  toolkit::CView& labelView = *label_->View();
  labelView.SetForegroundColor(kLabelColour);
  labelView.SetAutoSize(true);
  label_->SetText(u"0");
}

void CScaleControl::Show(toolkit::CView& view, const DialPicture& picture) {
  // The whole file wins over a picture by id. If the dial was given neither, the view is left
  // unchanged.
  if (picture.wholeFile || picture.picture.IsSet()) view.SetStretchImage(true);
  if (picture.wholeFile) {
    view.SetImageById(*picture.wholeFile, toolkit::CView::kWholeFileId);
  } else if (picture.picture.IsSet()) {
    view.SetImageById(picture.picture.file, picture.picture.id);
  }
}

void CScaleControl::ApplyAttributes(const AttributeList& list) {
  CControlBase::ApplyAttributes(list);
  // All records are read before anything is shown, because a picture's file and id arrive as
  // separate attributes and may come in either order.
  for (const AttributeRecord& record : list) ApplyDialAttribute(record);
  Show(*View(), face_);
  Show(*firstNeedle_, firstNeedlePicture_);
  Show(*secondNeedle_, secondNeedlePicture_);
}

void CScaleControl::ApplyDialAttribute(const AttributeRecord& record) {
  // The order must match the attribute ids, which run face, first needle, second needle in each
  // group of three: kScaleFirstNeedlePicture (563) less kScaleFacePicture (562) gives index 1, the
  // first needle.
  DialPicture* const pictures[] = {&face_, &firstNeedlePicture_, &secondNeedlePicture_};
  const auto id = static_cast<uint32_t>(record.id);
  const auto index = [&](Attr first) { return size_t(id - static_cast<uint32_t>(first)); };
  if (id >= static_cast<uint32_t>(kScaleFaceImage) && id <= static_cast<uint32_t>(kScaleSecondNeedleImage)) {
    pictures[index(kScaleFaceImage)]->wholeFile = record.Guid();
  } else if (id >= static_cast<uint32_t>(kScaleFacePictureFile) &&
             id <= static_cast<uint32_t>(kScaleSecondNeedlePictureFile)) {
    pictures[index(kScaleFacePictureFile)]->picture.file = record.Guid();
  } else if (id >= static_cast<uint32_t>(kScaleFacePicture) && id <= static_cast<uint32_t>(kScaleSecondNeedlePicture)) {
    pictures[index(kScaleFacePicture)]->picture.id = record.U16();
  } else if (record.id == kScaleStartAngle) {
    start_ = float(record.U32());
  } else if (record.id == kScaleEndAngle) {
    end_ = float(record.U32());
  }
}

int32_t CScaleControl::NeedleAngle(uint16_t value) const {
  // The value's share of kFullScale is taken of the arc. From 45 to 315 degrees, a value of 450
  // gives 45 + 90 + 135 = 270. The quarter turn is the same one Paint applies to the ticks, so the
  // two must change together or the needles stop matching the numbers. Values above 900 are not
  // clamped and turn past the end angle.
  return int32_t(start_ + kQuarterTurn + (end_ - start_) * float(value) / float(kFullScale));
}

void CScaleControl::SetText(NodeValue text) {
  const auto* number = std::get_if<uint64_t>(&text);
  // Read before text is moved from. A text without a number counts as 0, which puts the needles at
  // the start angle.
  const auto value = static_cast<uint16_t>(number != nullptr ? *number : 0);
  CControlBase::SetText(std::move(text));
  firstNeedle_->SetRotation(NeedleAngle(value));
  secondNeedle_->SetRotation(NeedleAngle(value));
  const std::optional<std::u16string> shown = Formatter().ValueToText(uint64_t{value}, GetValueType(), mode_);
  // When the formatter has no text for the value, the label falls back to the plain decimal
  // number.
  label_->SetText(shown ? *shown : CValueFormatter::FormatDecimal(value));
}

void CScaleControl::SetValue(ValueRecord record) {
  if (const auto* range = std::get_if<NumberRange>(&record)) {
    // Only the signed types take their mode from the range; for other types mode_ stays as it was.
    // The mode is copied before the record is moved to the base class.
    switch (GetValueType()) {
      case ValueType::Signed8:
      case ValueType::Signed16:
      case ValueType::Signed32:
      case ValueType::Signed64: mode_ = range->mode; break;
      default: break;
    }
  }
  CControlBase::SetValue(std::move(record));
}

void CScaleControl::OnWidthChanged() {
  CWidget::OnWidthChanged();
  const int32_t width = ContentView()->Width();
  for (toolkit::CView* needle : {firstNeedle_, secondNeedle_}) {
    needle->SetWidth(width);
    // The pivot is set in pixels and does not scale with the width.
    needle->SetPivotX(kNeedlePivot);
  }
  // This places the label's left edge, not its middle: a width of 210 gives 119.
  label_->View()->SetX(int32_t(float(width) * kLabelPlace));
}

void CScaleControl::OnHeightChanged() {
  CWidget::OnHeightChanged();
  const int32_t height = ContentView()->Height();
  for (toolkit::CView* needle : {firstNeedle_, secondNeedle_}) {
    needle->SetHeight(height);
    needle->SetPivotY(kNeedlePivot);
  }
  label_->View()->SetY(int32_t(float(height) * kLabelPlace));
}

// The scale replaces the widget's box: the dial has no box, shadow or outline of its own.
void CScaleControl::Paint(toolkit::COffscreenSurface& surface) {
  const toolkit::CView& view = *View();
  const int32_t width = view.Width();
  const auto height = float(view.Height());
  const auto cx = float(width / 2);
  const auto cy = float(view.Height() / 2);
  // Half of the height outside the arc lies above it: a height of 200 puts the outer ends of the
  // ticks at 20, 80 pixels from the centre.
  const float tickTop = height * (1 - kRadiusFactor) * 0.5f;
  gfx::Canvas& canvas = surface.Canvas();
  gfx::Paint numberPaint;
  numberPaint.antiAlias = true;
  numberPaint.textSize = kNumberTextSize;
  numberPaint.color = kNumberColour;
  numberPaint.typeface = toolkit::CFontTable::Instance().Find(nullptr);
  // The rotations below add up, so the canvas state is saved here and restored after the last
  // tick.
  canvas.Save();
  canvas.Rotate(kQuarterTurn, cx, cy);
  canvas.Rotate(start_, cx, cy);
  ForEachDialTick(start_, end_, [&](const DialTick& tick) {
    const TickLook& look = tick.major ? kMajorTick : kMinorTick;
    // Each tick is drawn at the same place, straight above the centre; the turned canvas puts it
    // at its angle.
    canvas.DrawLine({cx, tickTop}, {cx, tickTop + look.length}, TickPaint(look));
    if (tick.number) {
      const std::u16string digits = CValueFormatter::FormatDecimal(*tick.number);
      // Centres the number by estimate, taking each digit as half the text size wide: "450" counts
      // as 15 pixels, so in a width of 200 it starts at 92.5.
      const float x = (float(width) - kNumberTextSize * float(digits.size()) / 2) / 2;
      canvas.DrawText(digits, x, tickTop + look.length + kNumberGap, numberPaint);
    }
    // Runs for minor ticks too, since the visitor is called once per kTickStep. From 45 to 315
    // degrees that makes 46 ticks, with the numbers 0, 100 and so on up to 900 at every fifth one.
    canvas.Rotate(kTickStep, cx, cy);
  });
  canvas.Restore();
}

}  // namespace vorn::pages
