// CLabelledPictureBox: a picture box (node kind 1017) with a title over its picture, centred or
// at a given place.
#pragma once

#include "pages/widgets/controls/picture_box.h"
#include "toolkit/widgets/label.h"

namespace vorn::pages {

inline constexpr Attr kTitleX{403};
inline constexpr Attr kTitleY{404};

class CLabelledPictureBox final : public CPictureBox {
 public:
  static constexpr int32_t kCentred = -1;

  explicit CLabelledPictureBox(toolkit::CView* parent);

  void ApplyAttributes(const AttributeList& list) override;
  void SetText(NodeValue value) override;
  void SetState(ItemState state) override;

  toolkit::CLabel& Title() const { return *title_; }

 private:
  ~CLabelledPictureBox() override = default;
  void PlaceTitle();

  toolkit::CLabel* title_;  // in the picture's view, which keeps it
  int32_t titleX_ = kCentred;
  int32_t titleY_ = kCentred;
};

}  // namespace vorn::pages
