// CMovableImageItem (node kind 1020): a picture that changes to another with a short animation.
// The page gives it a new picture id and starts the change: in the move transition the new
// picture slides in from the right by its own width while the previous one fades out; in the grow
// transition the new picture widens from nothing to its full width. A click reports an activation.
#pragma once

#include <cstdint>

#include "pages/widgets/control_base.h"
#include "toolkit/animation/animation.h"

namespace vorn::pages {

class CMovableImageItem final : public CControlBase {
 public:
  static constexpr uint32_t kChangeMs = 400;
  enum class Transition : uint8_t { Move, Grow };

  explicit CMovableImageItem(toolkit::CView* parent);

  void OnClick(const toolkit::PointerEvent& event) override;
  void OnHover(const toolkit::PointerEvent& event) override;
  void OnLeave(const toolkit::PointerEvent& event) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void ApplyAttributes(const AttributeList& list) override;
  void SetState(ItemState state) override;
  toolkit::CView* GetContentView() override { return View(); }
  void ApplyStateColours() override;

  // The new picture (of the normal picture's file) shows in the current view; the picture it
  // replaces moves to the previous view, which the next change fades out.
  void SetImageId(uint16_t id);
  // Starts the change over; one that is running first jumps to its end.
  void StartMoveAnimation();
  // Set by the page that owns the item, before it starts a change.
  void SetTransition(Transition transition) { transition_ = transition; }

  bool Animating() const { return animating_; }
  toolkit::CView& CurrentView() const { return *current_; }
  toolkit::CView& PreviousView() const { return *previous_; }

 private:
  struct Listener final : toolkit::AnimationListener {
    CMovableImageItem* owner = nullptr;
    void OnUpdate(toolkit::CAnimation& animation) override;
    void OnEnd(toolkit::CAnimation& animation) override;
  };

  ~CMovableImageItem() override = default;
  void ShowNormalPicture(toolkit::CView& view) const;
  void OnAnimationUpdate(double t);
  void OnAnimationEnd();

  toolkit::CView* previous_;  // in the inner view: the picture being replaced
  toolkit::CView* current_;   // in the inner view, above it: the new picture
  toolkit::CAnimation animation_;
  Listener listener_;
  bool animating_ = false;
  Transition transition_ = Transition::Move;
  // Move: where the current view starts (its own width to the right) and ends.
  int32_t startX_ = 0, startY_ = 0, endX_ = 0, endY_ = 0;
  // Grow: the size the current view grows to.
  int32_t fullWidth_ = 0, fullHeight_ = 0;
};

}  // namespace vorn::pages
