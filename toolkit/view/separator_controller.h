// A separator: paints its view as a line in the view's foreground colour, a hairline along one
// edge, a bar of the view's thickness, or a bar that fades out from one end or from the middle.
#pragma once

#include <cstdint>

#include "toolkit/view/view_controller.h"

namespace vorn::toolkit {

enum class SeparatorStyle : int32_t {
  kEdgeLine = 0,
  kBar = 1,
  kFadeToLeft = 4,
  kFadeToRight = 5,
  kFadeToBothEnds = 6,
};

class CSeparatorController final : public CViewController {
 public:
  // Makes a view under `parent` (null: none) with this controller attached. The caller holds one
  // reference to the controller and releases it when it keeps no pointer.
  CSeparatorController(CView* parent, int32_t style, bool vertical);

  int32_t Style() const { return style_; }
  void SetStyle(int32_t style);
  bool Vertical() const { return vertical_; }
  void SetVertical(bool vertical);

  void Paint(COffscreenSurface& surface) override;

 private:
  ~CSeparatorController() override = default;

  int32_t style_;
  bool vertical_;
};

}  // namespace vorn::toolkit
