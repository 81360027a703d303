// A text label: the controller that nearly every control of the graphical pages uses for its text.
// It draws its text into its own view with the text layout, aligned, wrapped, with an optional
// glow, drop shadow and caret, in the view's foreground colour, and can size its view to the text.
// The owning control sets the public fields, then calls SetText; a change of alignment or size
// shows at the next repaint.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "graphics/paint.h"
#include "platform/uefi/base.h"
#include "toolkit/text/text_layout.h"
#include "toolkit/view/view_controller.h"

namespace vorn::toolkit {

enum class LabelVAlign : int32_t { kTop = 0, kCentre = 1, kBottom = 2 };
enum class LabelHAlign : int32_t { kLeft = 0, kCentre = 1, kRight = 2 };

class CLabel final : public CViewController {
 public:
  static constexpr int32_t kDefaultFontSize = 18;
  static constexpr float kDefaultLineSpacingAdd = 4.0f;
  static constexpr int32_t kDefaultShadowPad = 4;
  static constexpr gfx::Argb kDefaultShadowColor = 0xFF000000;
  // What an automatic height adds to the text's lines.
  static constexpr float kAutoHeightSlack = 4.0f;
  // How far the shadow's blur and offset fall short of its pad.
  static constexpr int32_t kShadowInset = 2;
  // The least share of its size that a text too wide for a one-line box is drawn at.
  static constexpr float kSmallestFit = 0.7f;

  // Makes the label's view under `parent` (null: none) and attaches itself. The creator holds one
  // reference and drops it when it keeps no pointer.
  explicit CLabel(CView* parent);

  // A copy of the text is kept. Resizes the view when it sizes itself automatically, and repaints
  // unless the text and every field are as they were at the last SetText.
  void SetText(std::u16string_view text);
  std::u16string_view Text() const { return text_; }
  // The width one line of text takes in the label's font and size.
  int32_t LineWidth(std::u16string_view line) const;
  CTextLayout& Layout() { return layout_; }
  const CTextLayout& Layout() const { return layout_; }
  // The rectangle the last Paint laid the text out in.
  const gfx::RectF& TextRect() const { return textRect_; }

  void Paint(COffscreenSurface& surface) override;

  // ---- The look, set by the owning control ---------------------------------------------------
  // Used when above 0; otherwise the paint's default size.
  int32_t fontSize = kDefaultFontSize;
  int32_t marginX = 0;
  int32_t marginY = 0;
  // The text drawn through a blur of glowRadius, in the blur style given by the view's UserIntA.
  bool glow = false;
  int32_t glowRadius = 0;
  LabelVAlign vAlign = LabelVAlign::kCentre;
  LabelHAlign hAlign = LabelHAlign::kLeft;
  bool multiLine = true;
  bool wordWrap = true;
  // Line height = text size x lineSpacingMul + lineSpacingAdd.
  float lineSpacingMul = 1.0f;
  float lineSpacingAdd = kDefaultLineSpacingAdd;
  // Added on both sides of automatic sizes when the view draws a shadow.
  int32_t shadowPad = kDefaultShadowPad;
  // Pixels kept free at the right end of the text, and the text's shift to the right.
  int32_t textInset = 0;
  int32_t textOffsetX = 0;
  gfx::Argb shadowColor = kDefaultShadowColor;
  // The font file's GUID among the loaded fonts; null (or no match) takes the default font.
  const efi::Guid* fontKey = nullptr;
  bool caretShown = false;
  uint16_t caretIndex = 0;

 private:
  ~CLabel() override = default;

  // Everything that decides how the text looks, compared between two SetText calls.
  struct Look {
    int32_t fontSize, marginX, marginY;
    bool glow;
    int32_t glowRadius;
    LabelVAlign vAlign;
    LabelHAlign hAlign;
    bool multiLine, wordWrap;
    float lineSpacingMul, lineSpacingAdd;
    int32_t shadowPad, textInset, textOffsetX;
    gfx::Argb shadowColor;
    efi::Guid font;
    bool caretShown;
    uint16_t caretIndex;
    bool operator==(const Look&) const = default;
  };
  Look CurrentLook() const;
  // Library defaults with anti-aliasing, the label's text size and typeface.
  gfx::Paint BasePaint() const;
  // The base paint, smaller where the text is too wide for a box that holds only one line (a
  // title, a tab, a button in a longer language), so that it shows whole rather than cut.
  gfx::Paint FittedPaint() const;
  void SizeToText();
  float WholeTextWidth(const gfx::Paint& paint) const;
  void DrawShadow(gfx::Canvas& canvas, const gfx::RectF& textRect);
  void DrawEmptyCaret(gfx::Canvas& canvas);
  // Places a layout's rectangle top for the vertical alignment.
  void ApplyVAlign(CTextLayout& layout, gfx::RectF& r) const;

  std::u16string text_;
  CTextLayout layout_;
  gfx::RectF textRect_;
  bool textSet_ = false;
  Look lastLook_{};
};

}  // namespace vorn::toolkit
