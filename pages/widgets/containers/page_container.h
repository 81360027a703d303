// CPageContainer (node kind 2001): the container that groups the controls of a page, a panel or a
// dialog. Its navigation mode decides which arrow keys move the focus among its children, whether
// the focus wraps around at the ends and which keys go on to the containers above. It can slide
// in from the right or fade out when pages switch, and raise a periodic tick event. Its children
// are created directly under its own view.
#pragma once

#include "pages/widgets/class_identities.h"
#include "pages/widgets/control_base.h"
#include "toolkit/view/view_timer_service.h"

namespace vorn::pages {

inline constexpr Attr kNavigationMode = Attr::NavigationMode;  // 353
inline constexpr Attr kTickPeriod = Attr::TimerPeriod;         // 354, in 100 ms ticks
inline constexpr Attr kClipChildren{405};

// How arrow keys move the focus among the children (attribute 353).
enum class NavigationMode : uint32_t {
  Wrap = 0,        // every arrow moves, wrapping around
  PassAtEnds = 1,  // every arrow moves; at the ends the message goes up
  AbsorbUp = 3,    // up is absorbed, down goes up; left and right wrap
  AbsorbDown = 4,  // up goes up, down is absorbed
  PassUpDown = 5,  // up and down go up
  Closed = 6,      // up and down are absorbed, left and right stop at the ends
  PassAll = 7,     // every message goes up unchanged
};

class CPageContainer : public CControlBase {
 public:
  static constexpr uint32_t kSlideMs = 400;

  explicit CPageContainer(toolkit::CView* parent);

  void ApplyAttributes(const AttributeList& list) override;
  bool OnKey(uint32_t action) override;
  void OnMessage(uint32_t code) override;
  void OnTimer(uint32_t timerId) override;
  toolkit::CView* GetContentView() override { return View(); }

  // Slides the page in from one page width to the right (or, with fade out set, fades it out).
  void StartSlide();
  void SetFadeOut(bool on) { fadeOut_ = on; }
  bool FadeOut() const { return fadeOut_; }
  uint32_t Mode() const { return mode_; }
  bool HasTickTimer() const { return tickTimer_ != toolkit::CViewTimerService::kNoTimer; }

 protected:
  ~CPageContainer() override;

  // The focus moves to the first focusable view backward (forward) from the focus entry's
  // sibling, wrapping around when asked; true when some view took it.
  bool MoveAmongChildren(bool forward, bool wrap);
  // Focus entry and trail, then the message up (and the selection, when asked).
  void TakeFocusIn(bool updateSelection);
  void RaiseTick();
  // Offers the key to the page callback; its answer.
  bool OfferKey(uint32_t action);
  // Directly under the screen's root: searches wrap there whatever the mode.
  bool UnderScreenRoot() const;

 private:
  struct TickTimer final : toolkit::CViewTimerCallback {
    CPageContainer* owner = nullptr;
    void OnTimerCallback() override { owner->RaiseTick(); }
  };
  struct SlideListener final : toolkit::AnimationListener {
    CPageContainer* owner = nullptr;
    void OnUpdate(toolkit::CAnimation& animation) override { owner->SlideStep(animation.Progress()); }
    void OnEnd(toolkit::CAnimation&) override { owner->SlideEnd(); }
  };

  void SlideStep(double progress);
  void SlideEnd();
  void ModeMessage(uint32_t code);
  void OtherModeMessage(uint32_t code);

  TickTimer timer_;
  SlideListener slideListener_;
  toolkit::CAnimation slide_;
  int32_t slideStartX_ = 0, slideStartY_ = 0, slideEndX_ = 0, slideEndY_ = 0;
  int32_t finalX_ = 0, finalY_ = 0;
  bool restingSet_ = false;
  int32_t restingX_ = -1, restingY_ = -1;
  uint32_t mode_ = uint32_t(NavigationMode::PassAtEnds);
  uint32_t tickTimer_ = toolkit::CViewTimerService::kNoTimer;
  bool fadeOut_ = false;
};

}  // namespace vorn::pages
