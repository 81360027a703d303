// COneOfControl: the value cell of a one-of question. It shows the current option's text with a
// small button at its right end and opens a list box below itself (or above, near the bottom of
// its container) as a popup of every option; the choice is reported as event 9 with the option's
// index. "+" and "-" change the option without opening the popup. A marker option can switch it
// into a fixed marker text.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "pages/widgets/control_base.h"
#include "pages/widgets/controls/list_box_control.h"
#include "pages/widgets/controls/option_text.h"
#include "pages/widgets/controls/submenu_control.h"
#include "toolkit/widgets/label.h"

namespace vorn::pages {

inline constexpr Attr kLabelTextInset{334};
inline constexpr Attr kOpenUpwards{391};
inline constexpr Attr kButtonHeight{512};
inline constexpr Attr kButtonWidth{513};

class COneOfControl : public CControlBase {
 public:
  explicit COneOfControl(toolkit::CView* parent);

  void OnReleaseOutside(const toolkit::PointerEvent& event) override;
  void OnClick(const toolkit::PointerEvent& event) override;
  void OnHover(const toolkit::PointerEvent& event) override;
  void OnLeave(const toolkit::PointerEvent& event) override;
  bool OnKey(uint32_t action) override;
  void OnFocusGained() override;
  void OnFocusLost() override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void OnMessage(uint32_t) override {}  // nothing goes up from inside the control
  void ApplyAttributes(const AttributeList& list) override;
  void SetValueType(ValueType type) override;
  void SetValueKind(ValueKind kind) override;
  void SetText(NodeValue value) override;
  void SetState(ItemState state) override;
  void SetValue(ValueRecord record) override;
  toolkit::CView* GetContentView() override { return &LabelView(); }
  void ApplyStateColours() override;

  void OpenPopup();
  void ClosePopup();
  void OnButtonEvent(const PageEvent& event);
  void OnListEvent(const PageEvent& event);

  bool PopupOpen() const { return popupOpen_; }
  bool MarkerDisplay() const { return markerDisplay_; }
  const std::u16string& DisplayText() const { return display_; }
  toolkit::CLabel& Label() const { return *label_; }
  toolkit::CView& LabelView() const { return *label_->View(); }
  CListBoxControl& List() const { return *list_; }
  CSubmenuControl& Button() const { return *button_; }

 protected:
  ~COneOfControl() override;

 private:
  static constexpr std::array<Look, 4> kSavedLooks{Look::Normal, Look::Focused, Look::Disabled, Look::Hover};

  void ShowMarker(const OptionMarker& marker);
  void ShowNormally();
  void LayOut();
  toolkit::CView* NearestControlledAncestor(toolkit::CView* from) const;
  float Scale() const;

  toolkit::CLabel* label_;   // its view, in the inner view, keeps it
  CSubmenuControl* button_;  // in the inner view
  CListBoxControl* list_;    // in the control's own view
  std::u16string display_;
  bool popupOpen_ = false;
  bool markerDisplay_ = false;
  std::array<uint32_t, 4> savedTextColours_{};
  bool openUpwards_ = true;
};

}  // namespace vorn::pages
