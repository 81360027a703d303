/*
 * Turns a string and a set of public look fields into drawn text inside a view. SetText stores the
 * string, lets SizeToText resize the view where an automatic size is on, and marks the view for
 * repainting when text or look differ. Paint works out everything again from the current fields,
 * so both paths share FittedPaint and refill the same layout member before using it. Measuring and
 * the shadow use scratch layouts, which leave that member alone.
 */
#include "toolkit/widgets/label.h"

#include <algorithm>
#include <new>

#include "graphics/blur_mask.h"
#include "graphics/text.h"
#include "toolkit/surface/offscreen_surface.h"
#include "toolkit/text/font_table.h"

namespace vorn::toolkit {

CLabel::CLabel(CView* parent) {
  CView* view = new CView(parent);
  view->SetHasContent(true);
  view->SetController(this);
  if (parent != nullptr) {
    parent->NotifyChildAdded(view);
  } else {
    view->Release();  // unattached, the view lives as long as someone holds it
  }
  // An empty layout in the label's rectangle until the first SetText.
  layout_.lineSpacingMul = 1.0f;
  // Paint overwrites the spacing and the wrap mode from the public fields before it draws.
  layout_.lineSpacingAdd = 0.0f;
  layout_.wrapMode = WrapMode::kLinesAtWords;
}

// The values are positional, so a new Look member must be added here at the same place. The font
// is compared by GUID value, not by pointer. The view's colour, size and shadow switch are not
// part of the look, so SetText's comparison does not notice them.
CLabel::Look CLabel::CurrentLook() const {
  return Look{fontSize,   marginX,        marginY,        glow,
              glowRadius, vAlign,         hAlign,         multiLine,
              wordWrap,   lineSpacingMul, lineSpacingAdd, shadowPad,
              textInset,  textOffsetX,    shadowColor,    fontKey != nullptr ? *fontKey : efi::Guid{},
              caretShown, caretIndex};
}

gfx::Paint CLabel::BasePaint() const {
  gfx::Paint paint;
  paint.antiAlias = true;
  paint.style = gfx::PaintStyle::kFill;
  if (fontSize > 0) paint.textSize = float(fontSize);
  paint.typeface = CFontTable::Instance().Find(fontKey);
  return paint;
}

gfx::Paint CLabel::FittedPaint() const {
  gfx::Paint paint = BasePaint();
  const CView* view = View();
  // The fit compares the text's width as a single line, so text with its own line breaks keeps its
  // size, as does text being edited with a caret.
  if (view == nullptr || caretShown || text_.find(u'\n') != std::u16string::npos) return paint;
  // Sizing to the text wins over following its height, as in SizeToText.
  if (!view->AutoSize() && (view->AutoHeight() || view->AutoWidth())) return paint;
  // A label that sizes itself fits its parent (a button's face); any other its own box.
  const CView* box = view->AutoSize() ? view->Parent() : view;
  if (box == nullptr) return paint;
  const float room = float(box->Width() - 2 * marginX - textInset);
  const float lineHeight = paint.textSize * lineSpacingMul + lineSpacingAdd;
  // A box with room for two lines can wrap instead of shrinking: at size 18 with spacing 1 and 4 a
  // line takes 22, so 44 of free height keeps the full size.
  if (!view->AutoSize() && multiLine && float(view->Height() - 2 * marginY) >= 2 * lineHeight) return paint;
  const float whole = WholeTextWidth(paint);
  // Past this test room is positive and whole is larger still, so the division below cannot be by
  // zero.
  if (!(room > 0) || whole <= room) return paint;
  // Size 18, text 200 wide, room 150: 18 * 150 / 200 = 13.5, cut to 13, above the floor of 12.6.
  // With room 100 the floor wins and the text may still be too wide.
  const float smallest = paint.textSize * kSmallestFit;
  // Hinting keeps widths from following the size exactly: shrink, then step down until it fits.
  paint.textSize = std::max(smallest, float(int32_t(paint.textSize * room / whole)));
  while (WholeTextWidth(paint) > room && paint.textSize - 1 >= smallest) paint.textSize -= 1;
  return paint;
}

float CLabel::WholeTextWidth(const gfx::Paint& paint) const {
  CTextLayout measure;
  measure.SetText(text_, paint);
  return float(measure.MeasureWidth(0, measure.Text().size()));
}

// Measures at the unfitted size and rounds to the nearest pixel: 90.4 gives 90, 90.5 gives 91.
int32_t CLabel::LineWidth(std::u16string_view line) const {
  CTextLayout measure;
  measure.SetText(line, BasePaint());
  // NOLINTNEXTLINE(bugprone-incorrect-roundings): a width is never negative, and the firmware has no lround
  return int32_t(measure.MeasureWidth(0, measure.Text().size()) + 0.5f);
}

void CLabel::SetText(std::u16string_view text) {
  const bool hadText = !text_.empty();
  // Must be compared before text_ is overwritten.
  const bool sameText = textSet_ && text == text_;
  text_.assign(text);
  if (!hadText && text_.empty()) return;
  // Runs before the unchanged check, so a repeated text still follows a parent whose size has
  // changed.
  SizeToText();
  const Look look = CurrentLook();
  if (sameText && look == lastLook_) return;
  textSet_ = true;
  lastLook_ = look;
  if (CView* view = View()) view->SetRenderDirty();
}

// At most one automatic mode applies, in the order size, height, width; with none set the view
// keeps its size.
void CLabel::SizeToText() {
  CView* view = View();
  if (view == nullptr) return;
  CView* parent = view->Parent();
  const gfx::Paint paint = FittedPaint();
  const int32_t shadow = view->DrawShadow() ? 2 * shadowPad : 0;
  const float left = float(textOffsetX + marginX);
  const float top = float(marginY);
  // A text height of 44 with marginY 3 and a shadow pad of 4 gives 44 + 6 + 4 + 8 = 62.
  auto heightOf = [&](const CTextLayout& layout) {
    return int32_t(layout.TextHeight() + float(2 * marginY) + kAutoHeightSlack) + shadow;
  };
  auto widthOf = [&] { return int32_t(float(2 * marginX) + WholeTextWidth(paint) - float(textInset)) + shadow; };

  if (view->AutoSize()) {
    // A label that cannot see its parent's size cannot size itself.
    if (parent == nullptr) return;
    layout_.verticalMode = vertical_mode::kBottom;
    layout_.lineSpacingMul = lineSpacingMul;
    layout_.lineSpacingAdd = lineSpacingAdd;
    layout_.SetText(text_, paint);
    layout_.rect = {left, top, left + float(parent->Width() - 2 * marginX - textInset),
                    top + float(parent->Height() - 2 * marginY)};
    const int32_t height = heightOf(layout_);
    const int32_t width = widthOf();
    view->SetHeight(height);
    view->SetWidth(width);
  } else if (view->AutoHeight()) {
    layout_.verticalMode = vertical_mode::kBottom;
    layout_.lineSpacingMul = lineSpacingMul;
    layout_.lineSpacingAdd = lineSpacingAdd;
    layout_.wrapMode = WrapModeFor(multiLine, wordWrap);
    layout_.SetText(text_, paint);
    const int32_t parentHeight = parent != nullptr ? parent->Height() : view->Height();
    layout_.rect = {left, top, left + float(view->Width() - textInset), top + float(parentHeight - 2 * marginY)};
    view->SetHeight(heightOf(layout_));
  } else if (view->AutoWidth()) {
    view->SetWidth(widthOf());
  }
}

// Needs the layout's text, spacing and rectangle set first, because it reads TextHeight. It moves
// only the top of r, and the caller must copy r back into the layout. Text 22 high in a rectangle
// from 0 to 40 starts at 9 when centred and at 18 at the bottom; taller text starts above the
// rectangle.
void CLabel::ApplyVAlign(CTextLayout& layout, gfx::RectF& r) const {
  switch (vAlign) {
    case LabelVAlign::kTop: layout.verticalMode = vertical_mode::kTop; break;
    case LabelVAlign::kCentre:
      layout.verticalMode = vertical_mode::kBottom;
      r.y0 += (r.height() - layout.TextHeight()) * 0.5f;
      break;
    case LabelVAlign::kBottom: r.y0 = r.y1 - layout.TextHeight(); break;
  }
}

void CLabel::Paint(COffscreenSurface& surface) {
  CView* view = View();
  if (view == nullptr) return;
  gfx::Canvas& canvas = surface.Canvas();
  if (text_.empty()) {
    if (caretShown) DrawEmptyCaret(canvas);
    return;
  }
  textRect_ = {float(marginX + textOffsetX), float(marginY),
               float(marginX + textOffsetX + view->Width() - 2 * marginX - textInset),
               float(marginY + view->Height() - 2 * marginY)};
  // Drawn first so that the text lies on top of it.
  if (view->DrawShadow()) DrawShadow(canvas, textRect_);

  gfx::Paint paint = FittedPaint();
  // The mask keeps the two low bits, so the style value stays within 0 to 3.
  if (glow) paint.maskFilter.emplace(float(glowRadius), gfx::BlurStyle(view->UserIntA() & 3));
  paint.color = view->ForegroundColor();
  layout_.lineSpacingMul = lineSpacingMul;
  layout_.lineSpacingAdd = lineSpacingAdd;
  layout_.wrapMode = WrapModeFor(multiLine, wordWrap);
  layout_.SetText(text_, paint);
  layout_.rect = textRect_;
  ApplyVAlign(layout_, textRect_);
  const float whole = float(layout_.MeasureWidth(0, layout_.Text().size()));
  // Centring uses the full view width, without margins or offset: text 40 wide in a view of 100
  // starts at 50 - 20 = 30.
  if (hAlign == LabelHAlign::kCentre) textRect_.x0 = float(view->Width() / 2) - whole * 0.5f;
  if (hAlign == LabelHAlign::kRight) textRect_.x0 = float(view->Width()) - whole;
  layout_.caretShown = caretShown;
  layout_.caretIndex = caretIndex;
  // Set a second time because the alignment steps above moved the left and top edges.
  layout_.rect = textRect_;
  layout_.Draw(canvas, paint);
}

void CLabel::DrawShadow(gfx::Canvas& canvas, const gfx::RectF& textRect) {
  gfx::Paint paint = FittedPaint();
  // With the default pad of 4 the blur radius is 2, and the shadow's rectangle starts 2 pixels
  // right of and below the margins.
  paint.maskFilter.emplace(float(shadowPad - kShadowInset), gfx::BlurStyle::kNormal);
  paint.color = shadowColor;
  const float left = float(textOffsetX + shadowPad + marginX - kShadowInset);
  const float top = float(shadowPad + marginY - kShadowInset);
  gfx::RectF r{left, top, left + textRect.width(), top + textRect.height()};
  CTextLayout shadow;
  shadow.lineSpacingMul = lineSpacingMul;
  shadow.lineSpacingAdd = lineSpacingAdd;
  shadow.wrapMode = multiLine ? WrapMode::kLinesAtWords : WrapMode::kOneLineAtWords;
  shadow.verticalMode = vertical_mode::kBottom;
  shadow.SetText(text_, paint);
  shadow.rect = r;
  ApplyVAlign(shadow, r);
  shadow.rect = r;
  shadow.caretShown = caretShown;
  shadow.caretIndex = caretIndex;
  shadow.Draw(canvas, paint);
}

// Relies on Paint having checked that the view exists. The caret runs from the first line's base,
// found from the font's ascent, towards smaller y.
void CLabel::DrawEmptyCaret(gfx::Canvas& canvas) {
  const CView* view = View();
  gfx::Paint paint = BasePaint();
  if (glow) paint.maskFilter.emplace(float(glowRadius), gfx::BlurStyle(view->UserIntA() & 3));
  paint.color = view->ForegroundColor();
  const float ascent = gfx::MetricsOf(paint).ascent;
  const float x = float(textOffsetX + marginX);
  const float y = float(marginY) - ascent;
  canvas.DrawLine({x, y}, {x, y - CTextLayout::kCaretHeight}, paint);
}

}  // namespace vorn::toolkit
