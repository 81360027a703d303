// CPictureBox: a box that shows one picture (of the GUI picture file by id, or a whole firmware
// file) and, optionally, another while the pointer is over it: backdrops, dialog panels, header
// pictures, dividers and icons. It takes no focus by itself and reports nothing.
#pragma once

#include "pages/widgets/control_base.h"

namespace vorn::pages {

class CPictureBox : public CControlBase {
 public:
  explicit CPictureBox(toolkit::CView* parent);

  void OnHover(const toolkit::PointerEvent& event) override;
  void OnLeave(const toolkit::PointerEvent& event) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void ApplyAttributes(const AttributeList& list) override;
  void SetState(ItemState state) override;
  toolkit::CView* GetContentView() override { return image_; }
  void ApplyStateColours() override;

  toolkit::CView& ImageView() const { return *image_; }
  toolkit::CView& HoverView() const { return *hover_; }

 protected:
  ~CPictureBox() override = default;
  // Shows the look's whole-file picture, else its picture; false when it has neither.
  bool ShowLook(toolkit::CView& view, Look look);
  static bool LookHasPicture(const CControlBase& control, Look look);

 private:
  toolkit::CView* image_;  // in the inner view, below the hover view
  toolkit::CView* hover_;
};

}  // namespace vorn::pages
