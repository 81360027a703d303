// CSlidingPanelContainer (node kind 2005): a panel of controls folded away off its place until the
// pointer rests in its top-right corner; it then slides in from the right, its controls take the
// focus (Up and Down move among them), and it slides out again when the pointer leaves it to the
// left. No page of the setup places it; the factory makes it for boards that do.
#pragma once

#include <cstdint>

#include "pages/widgets/control_base.h"
#include "pages/widgets/layout/list_layout.h"
#include "toolkit/animation/animation.h"

namespace vorn::pages {

inline constexpr Attr kSlidingOrientation{340};  // 0 a column, 1 a row
inline constexpr Attr kSlidingStart{346};
inline constexpr Attr kSlidingSpacing{347};

class CSlidingPanelContainer final : public CControlBase {
 public:
  static constexpr uint32_t kSlideMs = 700;
  // The corner that opens the panel: this many pixels from the right edge and the top.
  static constexpr int32_t kCorner = 20;

  explicit CSlidingPanelContainer(toolkit::CView* parent);

  void OnHover(const toolkit::PointerEvent& event) override;
  void OnLeave(const toolkit::PointerEvent& event) override;
  bool OnKey(uint32_t action) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void OnMessage(uint32_t code) override;
  void ApplyAttributes(const AttributeList& list) override;
  toolkit::CView* GetContentView() override { return list_; }

  bool Open() const { return open_; }
  bool Sliding() const { return sliding_; }

 private:
  struct Listener final : toolkit::AnimationListener {
    CSlidingPanelContainer* owner = nullptr;
    void OnUpdate(toolkit::CAnimation& animation) override;
    void OnEnd(toolkit::CAnimation& animation) override;
  };

  ~CSlidingPanelContainer() override = default;
  void Slide(bool in);
  void AnnounceChildren(bool focusable);
  void OnSlideUpdate(double t);
  void OnSlideEnd();

  toolkit::CView* list_;  // in the inner view, parent of the panel's controls
  CListLayout* layout_;   // list_ keeps it
  toolkit::CAnimation slide_;
  Listener listener_;
  bool opening_ = false;
  bool sliding_ = false;
  bool open_ = false;
  bool homeRecorded_ = false;
  int32_t homeX_ = 0, homeY_ = 0;
  int32_t startX_ = 0, startY_ = 0, endX_ = 0, endY_ = 0;
};

}  // namespace vorn::pages
