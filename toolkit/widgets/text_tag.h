// A text tag: a small white box with a label 3 pixels inside it, used for tooltips and by the
// board screens. The tag sizes itself to its text; it starts hidden.
#pragma once

#include <string>
#include <string_view>

#include "toolkit/view/view_controller.h"
#include "toolkit/widgets/label.h"

namespace vorn::toolkit {

class CTextTag final : public CViewController {
 public:
  static constexpr int32_t kInset = 3;
  static constexpr float kBaseFontSize = 12.0f;
  static constexpr int32_t kLabelWidth = 300;
  static constexpr int32_t kInitialSize = 100;
  // Rounding of the measured text must not wrap its last word.
  static constexpr int32_t kWidthSlack = 2;
  static constexpr gfx::Argb kBoxColor = 0xFFFFFFFF;
  static constexpr gfx::Argb kTextColor = 0xFF000000;

  // Tells a tag apart from other controllers (the window manager's tooltip is one).
  static const ClassIdentity kIdentity;

  // Makes the tag's view under `parent` (null: none); the creator holds one reference.
  explicit CTextTag(CView* parent);

  // The tag keeps its own copy and takes the size of the text (its widest line, its lines) plus the
  // inset on each side, whatever size it was given before: a tooltip never clips its text.
  void SetText(std::u16string_view text);
  std::u16string_view Text() const { return text_; }
  CLabel* Label() const { return label_.get(); }

  void OnXChanged() override;
  void OnYChanged() override;
  void OnWidthChanged() override;

 private:
  ~CTextTag() override = default;

  WeakPtr<CLabel> label_;
  std::u16string text_;
};

}  // namespace vorn::toolkit
