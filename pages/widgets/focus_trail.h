// Where the keyboard focus came in: the view that last gained it, passed up through the
// containers (each stores the view below it as its focus entry, then itself), and whether a page
// is sliding or a popup is open (live values are not re-read meanwhile).
#pragma once

namespace vorn::toolkit {
class CView;
}

namespace vorn::pages {

toolkit::CView* FocusTrailView();
void SetFocusTrailView(toolkit::CView* view);

// False while a page slides in or a one-of popup is open.
bool PageTransitionIdle();
void SetPageTransitionIdle(bool idle);

}  // namespace vorn::pages
