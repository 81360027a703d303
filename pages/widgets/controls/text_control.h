// CTextControl: the control of a static text (prompt, help, value text): the node's value
// formatted by its value type, shown in a label that may size the control to the text. Its text
// colours go to the label, its background colours to its own view.
#pragma once

#include <cstdint>
#include <string>

#include "pages/widgets/control_base.h"
#include "toolkit/widgets/label.h"

namespace vorn::pages {

inline constexpr Attr kLabelVerticalAlign{328};
inline constexpr Attr kFixedHeight{402};

class CTextControl : public CControlBase {
 public:
  explicit CTextControl(toolkit::CView* parent);

  void OnClick(const toolkit::PointerEvent& event) override;
  void OnHover(const toolkit::PointerEvent& event) override;
  void OnLeave(const toolkit::PointerEvent& event) override;
  void OnFocusGained() override;
  void OnFocusLost() override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void ApplyAttributes(const AttributeList& list) override;
  void SetText(NodeValue value) override;
  void SetState(ItemState state) override;
  toolkit::CView* GetContentView() override;
  void ApplyStateColours() override;

  toolkit::CLabel& Label() const { return *label_; }
  toolkit::CView& LabelView() const { return *label_->View(); }
  const std::u16string& DisplayText() const { return display_; }
  uint16_t FixedHeight() const { return fixedHeight_; }

 protected:
  ~CTextControl() override = default;

 private:
  void SizeToLabel();

  std::u16string display_;
  toolkit::CLabel* label_;  // its view, in the inner view, keeps it
  uint16_t fixedHeight_ = 0;
};

}  // namespace vorn::pages
