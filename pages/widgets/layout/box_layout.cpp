/*
 * Places each movable child by testing a trial box against an obstacle list and jumping past
 * whatever it hits. The list starts with the fixed children and grows with the children placed, so
 * sibling order decides who gets the earlier spots. Layout then measures the result through
 * MeasureExtent.
 */
#include "pages/widgets/layout/box_layout.h"

#include <algorithm>

#include "toolkit/view/view.h"

namespace vorn::pages {
namespace {

struct Box {
  float x0, y0, x1, y1;
};

Box BoxOf(const toolkit::CView& view) {
  return {float(view.X()), float(view.Y()), float(view.X() + view.Width()), float(view.Y() + view.Height())};
}

// Strict: boxes that only touch do not overlap, and an empty box overlaps nothing.
bool Overlap(const Box& a, const Box& b) {
  if (a.x1 <= a.x0 || a.y1 <= a.y0 || b.x1 <= b.x0 || b.y1 <= b.y0) return false;
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

}  // namespace

void CBoxLayout::Layout(toolkit::CView& view) {
  std::vector<const toolkit::CView*> obstacles;
  obstacles.reserve(ItemCapacity() + 1);
  for (const toolkit::CView* child = view.FirstChild(); child != nullptr; child = child->NextSibling()) {
    if (child->ExcludeFromLayout() && obstacles.size() < ItemCapacity()) obstacles.push_back(child);
  }
  const auto width = float(view.Width());
  for (toolkit::CView* child = view.FirstChild(); child != nullptr; child = child->NextSibling()) {
    if (child->ExcludeFromLayout()) continue;
    const auto w = float(child->Width());
    const auto h = float(child->Height());
    float x = float(marginX_);
    float y = float(marginY_);
    // Every move goes right or down past an obstacle; the budget holds even for negative gaps.
    size_t budget = 4 * (obstacles.size() + 1) * (obstacles.size() + 1);
    for (bool moved = true; moved && budget > 0; --budget) {
      moved = false;
      for (const toolkit::CView* obstacle : obstacles) {
        const Box box = BoxOf(*obstacle);
        if (!Overlap({x, y, x + w, y + h}, box)) continue;
        // With gapX 5 and an obstacle spanning 0 to 40 in a view 100 wide, the trial x becomes 45:
        // a child 50 wide ends at 95 and stays, one 60 wide would end at 105 and drops to the left
        // margin below the obstacle.
        x = float(int32_t(float(gapX_) + box.x1));
        if (x + w > width) {
          x = float(marginX_);
          y = float(int32_t(float(gapY_) + box.y1));
        }
        moved = true;
        // Start over at the first obstacle, since the new spot may hit one already passed.
        break;
      }
    }
    child->SetX(int32_t(x));
    child->SetY(int32_t(y));
    // Children past the item capacity are still placed, but later ones no longer avoid them.
    if (obstacles.size() < ItemCapacity()) obstacles.push_back(child);
  }
  MeasureExtent(view);
}

void CBoxLayout::MeasureExtent(const toolkit::CView& view) {
  // The walks stop at the first child that is not visible.
  const toolkit::CView* first = view.FirstChild();
  if (first == nullptr || !first->Visible()) {
    SetExtent(0);
    return;
  }
  int32_t top = first->Y();
  int32_t bottom = 0;
  for (const toolkit::CView* child = first; child != nullptr && child->Visible(); child = child->NextSibling()) {
    top = std::min(top, child->Y());
    bottom = std::max(bottom, child->Y() + child->Height());
  }
  SetExtent(ContentExtent(top, bottom, marginY_));
}

}  // namespace vorn::pages
