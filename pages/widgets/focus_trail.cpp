/*
 * Keeps one record shared by the whole program, built on first use; the view in it is held weakly,
 * so FocusTrailView can return null and callers must test it.
 */
#include "pages/widgets/focus_trail.h"

#include "toolkit/base/weak_ptr.h"
#include "toolkit/view/view.h"

namespace vorn::pages {
namespace {
struct FocusTrail {
  toolkit::WeakPtr<toolkit::CView> view;  // weak: the view may die with its page
  bool transitionIdle = true;
};
FocusTrail& Trail() {
  static FocusTrail trail;
  return trail;
}
}  // namespace

toolkit::CView* FocusTrailView() { return Trail().view.get(); }
void SetFocusTrailView(toolkit::CView* view) { Trail().view = view; }
bool PageTransitionIdle() { return Trail().transitionIdle; }
void SetPageTransitionIdle(bool idle) { Trail().transitionIdle = idle; }

}  // namespace vorn::pages
