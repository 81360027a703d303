// CSeparatorControl: a horizontal rule two pixels thick across the middle of the control (node
// kind 1018), in the control's text colour or white.
#pragma once

#include "pages/widgets/control_base.h"
#include "toolkit/view/separator_controller.h"

namespace vorn::pages {

class CSeparatorControl final : public CControlBase {
 public:
  static constexpr int32_t kThickness = 2;

  explicit CSeparatorControl(toolkit::CView* parent);

  void ApplyAttributes(const AttributeList& list) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void OnXChanged() override;
  void OnYChanged() override;
  void SetState(ItemState state) override;
  toolkit::CView* GetContentView() override { return rule_->View(); }

  toolkit::CView& Rule() const { return *rule_->View(); }

 private:
  ~CSeparatorControl() override = default;
  void PlaceRule();

  toolkit::CSeparatorController* rule_;  // its view, in the content view, keeps it
};

}  // namespace vorn::pages
