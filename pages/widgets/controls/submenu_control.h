// CSubmenuControl: a clickable row that shows a text, optionally with an icon beside or above
// it, and reports its activation to the page: submenu links, template buttons, and the push
// buttons of other controls. Its look per state comes from the base's images, colours and icons.
#pragma once

#include <cstdint>
#include <string>

#include "pages/widgets/control_base.h"
#include "pages/widgets/controls/activate_command.h"
#include "pages/widgets/controls/owner_route.h"
#include "pages/widgets/controls/text_control.h"
#include "toolkit/widgets/label.h"

namespace vorn::pages {

inline constexpr Attr kLabelFixedWidth{330};  // label stops sizing itself; the content view sizes its height
inline constexpr Attr kLabelX{333};
inline constexpr Attr kContentAutoSize{349};
inline constexpr Attr kIconSize{350};
inline constexpr Attr kTextWidth{351};
inline constexpr Attr kIconMode{352};
inline constexpr Attr kActivateOnFocus{392};
inline constexpr Attr kFocusedLabelBackground{397};
inline constexpr Attr kReportWithoutFocusable{399};
inline constexpr Attr kHighlightEvents{401};
inline constexpr Attr kLabelAutoHeight{406};

enum class IconMode : uint32_t { TextOnly = 0, Before = 1, After = 2, Above = 3 };

class CSubmenuControl : public CControlBase {
 public:
  explicit CSubmenuControl(toolkit::CView* parent);

  void OnClick(const toolkit::PointerEvent& event) override;
  void OnHover(const toolkit::PointerEvent& event) override;
  void OnLeave(const toolkit::PointerEvent& event) override;
  bool OnKey(uint32_t action) override;
  void OnFocusGained() override;
  void OnFocusLost() override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  bool SyncSelected() override;
  void Activate() override;
  void ApplyAttributes(const AttributeList& list) override;
  void SetText(NodeValue value) override;
  void SetState(ItemState state) override;
  toolkit::CView* GetContentView() override { return content_; }
  void ApplyStateColours() override;

  // A given text instead of the value (the editors' "Set" and "Cancel").
  void SetLabelText(std::u16string_view text);
  // A button inside another control reports to that control.
  void SetOwnerRoute(OwnerRoute route) { route_ = std::move(route); }

  toolkit::CLabel& Label() const { return *label_; }
  toolkit::CView& LabelView() const { return *label_->View(); }
  toolkit::CView& IconView() const { return *icon_; }
  const std::u16string& DisplayText() const { return display_; }
  // Run by the activation command.
  void ReportActivation();

 protected:
  ~CSubmenuControl() override = default;

 private:
  void PlaceText();
  void PlaceBesideIcon(bool iconBefore);
  bool HasIconPictures() const;
  void ReportArgument(EventCode code, uint32_t argument);
  void SendEvent(const PageEvent& event);
  void ShowContentImage(Look look);

  std::u16string display_;
  toolkit::CView* content_;
  toolkit::CView* icon_;
  toolkit::CLabel* label_;  // its view, in content_, keeps it
  IconMode iconMode_ = IconMode::TextOnly;
  int32_t textWidth_ = 200;
  bool activateOnFocus_ = false;
  uint32_t focusedLabelBackground_ = 0;
  uint32_t labelBackground_ = 0;
  uint8_t rememberedAlpha_ = toolkit::CView::kOpaqueAlpha;
  bool reportWithoutFocusable_ = false;
  bool highlightEvents_ = false;
  bool hoverFocusedImagePresent_ = false;
  toolkit::RefPtr<CActivateCommand> command_;
  OwnerRoute route_;
};

}  // namespace vorn::pages
