/*
 * Draws a fan curve as an eight-vertex polyline and, in Manual mode, lets the pointer edit its
 * middle points. Every child control added to the drawing view gets two deferred listeners; a
 * change of its X or Y makes them call the layout, which corrects the topmost child, pushes its
 * neighbours along and has the chart repainted. Positions are kept in chart pixels with y growing
 * downwards, so a larger y is a lower duty. The live curve is simply where the points stand, while
 * record_ holds the committed one; Commit and Restore copy between the two.
 */
#include "pages/widgets/controls/fan_chart_container.h"

#include <cstring>

#include "graphics/canvas.h"
#include "pages/front/tooltip.h"
#include "platform/base/format.h"
#include "toolkit/animation/deferred_update.h"
#include "toolkit/app/application.h"
#include "toolkit/compositor/window_manager.h"
#include "toolkit/surface/offscreen_surface.h"
#include "toolkit/widgets/text_tag.h"

namespace vorn::pages {
namespace {

constexpr size_t kCurvePoints = 5;
// In a preset curve the three extra vertices are the bottom-left corner and the places where the
// curve meets the left and the right edge.
constexpr size_t kPolylinePoints = kCurvePoints + 3;
constexpr size_t kMiddleFirst = 1, kMiddleLast = 3;

// The tooltip of a dragged point, beside the pointer while it fits on the screen.
constexpr int32_t kTooltipWidth = 140, kTooltipHeight = 25;
constexpr size_t kTooltipLength = 100;

// The cast drops the fraction towards zero, so the 0.5 added by the callers rounds to nearest for
// values that are not negative: 49.9 becomes 50.4, then 50.
int32_t Truncated(float value) { return int32_t(value); }

// One of a point's listeners: a change of its X or Y checks the drag at the end of the pass.
class PointListener final : public toolkit::CDeferredUpdateNode {
 public:
  enum class Axis : uint8_t { X, Y };
  PointListener(CFanChartContainer& chart, Axis axis) : chart_(&chart), axis_(axis) {}
  void Update() override {
    // The weak pointer becomes a strong one for the whole call: an update that runs after the
    // chart has gone finds null and does nothing, and a living chart cannot go away halfway
    // through a constraint.
    toolkit::RefPtr<CFanChartContainer> chart(chart_.get());
    if (!chart || chart->Points() == nullptr) return;
    if (axis_ == Axis::X)
      chart->Points()->ConstrainX();
    else
      chart->Points()->ConstrainY();
  }

 private:
  toolkit::WeakPtr<CFanChartContainer> chart_;
  Axis axis_;
};

// The points are page controls: their controllers are widgets.
CWidget* WidgetOf(toolkit::CView& view) { return static_cast<CWidget*>(view.Controller()); }

gfx::Paint CurvePaint(uint32_t colour) {
  gfx::Paint paint;
  paint.antiAlias = true;
  paint.style = gfx::PaintStyle::kStroke;
  paint.strokeWidth = CFanChartContainer::kStrokeWidth;
  paint.color = colour;
  return paint;
}

template <class Record>
const Record* RecordAt(const AttributeRecord& record) {
  // The attribute's value carries a pointer as bytes, lowest first: 00 10 gives 0x1000. A short
  // value is zero-extended and an empty one gives null, which the caller must test. The address
  // has to lead to a whole Record.
  uint64_t address = 0;
  for (size_t i = 0; i < sizeof(address) && i < record.value.size(); ++i)
    address |= uint64_t(record.value[i]) << (8 * i);
  return reinterpret_cast<const Record*>(static_cast<uintptr_t>(address));
}

}  // namespace

int32_t FanChartTemperature(int32_t x) { return Truncated(float(x) * 100.0f / float(kFanChartWidth) + 0.5f); }
// Pixels are finer than degrees, so a degree survives the round trip: 50 °C gives pixel 248, and
// pixel 248 gives 50 °C again.
int32_t FanChartPosition(int32_t temperature) {
  return Truncated(float(temperature) * float(kFanChartWidth) / 100.0f + 0.5f);
}
// y counts from the top, hence the subtraction: y 0 is 100 %, y 123 is 50 % and y 246 is 0 %.
int32_t FanChartPercent(int32_t y) {
  return Truncated(float(kFanChartHeight - y) * 100.0f / float(kFanChartHeight) + 0.5f);
}

std::u16string FanPointTooltipText(int32_t x, int32_t y) {
  std::u16string text = WideFormat(u"Temperature: %d", FanChartTemperature(x)) + u"\u00B0C" +
                        WideFormat(u"\nFan Power Duty: %d%%", FanChartPercent(y));
  if (text.size() > kTooltipLength) text.resize(kTooltipLength);
  return text;
}

// ---- The point layout ----------------------------------------------------------------------------

void CFanPointLayout::ChildAdded(toolkit::CView& view, toolkit::CView& child) {
  child.SetPointerEnabled(true);
  child.SetExcludeFromLayout(true);
  child.SetId(0);
  if (CWidget* widget = WidgetOf(child)) {
    widget->EnableMove(true);
    widget->MoveBehaviour().SetAxis(toolkit::DragAxis::kBoth);
  }
  container_ = &view;
  // One listener per axis lets a purely vertical move run ConstrainY without the temperature
  // checks, and the reverse.
  for (auto axis : {PointListener::Axis::X, PointListener::Axis::Y}) {
    auto* listener = new PointListener(chart_, axis);
    child.AddListener(listener,
                      axis == PointListener::Axis::X ? toolkit::view_event::kXChanged : toolkit::view_event::kYChanged);
    listener->Release();  // the point keeps it
  }
  // Slots are filled in the order the children arrive, and that order is the curve's from left to
  // right. Children beyond kMostPoints still get listeners but no index, so the neighbour rules
  // pass them by.
  if (points_.size() < kMostPoints) points_.emplace_back(&child);
  // A point stays hidden until SetMode decides whether it may be seen.
  child.SetVisible(false);
}

void CFanPointLayout::ChildRemoved(toolkit::CView&, toolkit::CView& child) {
  child.SetPointerEnabled(false);
  child.SetExcludeFromLayout(false);
  if (CWidget* widget = WidgetOf(child)) widget->EnableMove(false);
}

toolkit::CView* CFanPointLayout::Dragged() const {
  // The child order changes as points are raised, so this tells only which point is on top; its
  // place on the curve comes from IndexOf.
  toolkit::CView* container = container_.get();
  return container != nullptr ? container->LastChild() : nullptr;
}

std::optional<size_t> CFanPointLayout::IndexOf(const toolkit::CView* view) const {
  // Slots are weak and may read as null, so a null view is rejected first; otherwise it would
  // match an expired slot.
  for (size_t i = 0; i < points_.size(); ++i)
    if (view != nullptr && points_[i].get() == view) return i;
  return std::nullopt;
}

// A middle point stops 5 °C short of its neighbours: of the right one's left edge and of the left
// one's right edge. Point 1 cannot pass the hidden first point, point 3 the hidden last one.
std::optional<int32_t> CFanPointLayout::TargetTemperature(size_t index, const toolkit::CView& d) const {
  // Both neighbours are needed, so the first point, and the last one of five, get no target and
  // are left where they are.
  const toolkit::CView* left = index > 0 ? Point(index - 1) : nullptr;
  const toolkit::CView* right = Point(index + 1);
  if (left == nullptr || right == nullptr) return std::nullopt;
  // The comparisons are made in whole degrees, not pixels. With the right neighbour at x 248 (50
  // °C), a 10 pixel wide point at x 240 has its right edge at 51 °C, so its target is 45 °C, pixel
  // 223.
  const int32_t rightEdge = FanChartTemperature(d.X() + d.Width());
  switch (index) {
    case 1:
      if (d.X() < left->X()) return FanChartTemperature(left->X());
      if (FanChartTemperature(right->X()) <= rightEdge) return FanChartTemperature(right->X()) - kFanPointGap;
      return std::nullopt;
    case 2:
      // The left side is tested first and wins if both are too close. With a 10 pixel wide left
      // neighbour at x 99 (20 °C, right edge 22 °C), a point at x 105 reads 21 °C and is sent to
      // 25 °C, pixel 124.
      if (FanChartTemperature(d.X()) <= FanChartTemperature(left->X() + left->Width()))
        return FanChartTemperature(left->X()) + kFanPointGap;
      if (FanChartTemperature(right->X()) <= rightEdge) return FanChartTemperature(right->X()) - kFanPointGap;
      return std::nullopt;
    case 3:
      if (FanChartTemperature(d.X()) <= FanChartTemperature(left->X() + left->Width()))
        return FanChartTemperature(left->X()) + kFanPointGap;
      if (d.X() > right->X()) return FanChartTemperature(right->X());
      return std::nullopt;
    default: return std::nullopt;
  }
}

void CFanPointLayout::ConstrainX() {
  if (!enabled_ || container_.get() == nullptr) return;
  toolkit::RefPtr<toolkit::CView> d(Dragged());
  // A set index also proves that d is not null. Hidden points are not corrected, so the ends keep
  // the positions they were given.
  if (const auto index = IndexOf(d.get()); index && d->Visible()) {
    if (const auto target = TargetTemperature(*index, *d)) d->SetX(FanChartPosition(*target));
  }
  Redraw();
}

void CFanPointLayout::ConstrainY() {
  toolkit::CView* c = container_.get();
  if (!enabled_ || c == nullptr) return;
  toolkit::RefPtr<toolkit::CView> d(Dragged());
  if (!d) return;
  // The lower limit leaves room for the point's own height, so that its bottom edge stops at the
  // container's.
  const int32_t lowest = c->Y() + c->Height() - d->Height();
  if (d->Y() > lowest)
    d->SetY(lowest);
  else if (d->Y() < c->Y())
    d->SetY(c->Y());

  // The clamped position is the input for the neighbours, so this must follow the clamp above.
  if (const auto index = IndexOf(d.get())) {
    if (*index > 0) {
      int32_t y = d->Y();
      // A middle point's duty is never below the hidden first point's.
      if (toolkit::CView* first = Point(0); first != nullptr && !first->Visible() && first->Y() < y) {
        y = first->Y();
        d->SetY(y);
      }
      LowerEarlierPoints(*index, y);
    }
    if (*index + 1 < points_.size()) {
      // Y is read again because the block above may just have moved the point.
      int32_t y = d->Y();
      // Nor above the hidden last point's.
      if (toolkit::CView* last = Point(points_.size() - 1); last != nullptr && !last->Visible() && last->Y() > y) {
        y = last->Y();
        d->SetY(y);
      }
      RaiseLaterPoints(*index, y);
    }
  }
  Redraw();
}

// Dragging a point down pushes the earlier points down with it ...
void CFanPointLayout::LowerEarlierPoints(size_t index, int32_t y) {
  // Stopping at the first point already low enough relies on the duties being in order. With
  // points 1 and 2 at y 180 and 120, dragging point 3 down to 150 moves point 2 to 150 and ends at
  // point 1.
  for (size_t i = index; i-- > 0;) {
    toolkit::CView* point = Point(i);
    if (point == nullptr || !point->Visible() || point->Y() >= y) return;
    point->SetY(y);
  }
}

// ... and up pushes the later ones up: duties never fall from left to right.
void CFanPointLayout::RaiseLaterPoints(size_t index, int32_t y) {
  // The mirror case: with points 2 and 3 at y 120 and 80, dragging point 1 up to 100 moves point 2
  // to 100 and stops at point 3.
  for (size_t i = index + 1; i < points_.size(); ++i) {
    toolkit::CView* point = Point(i);
    if (point == nullptr || !point->Visible() || point->Y() <= y) return;
    point->SetY(y);
  }
}

void CFanPointLayout::Redraw() {
  chart_.Redraw();
  if (toolkit::CView* d = Dragged()) chart_.UpdateTooltip(*d);
}

// ---- The chart ---------------------------------------------------------------------------------

CFanChartContainer::CFanChartContainer(toolkit::CView* parent) : CControlBase(parent) {
  drawing_ = new toolkit::CView(ContentView());
  // The new layout starts with this constructor's reference. SetLayout has to come before the
  // Release, or the layout would be destroyed while layout_ still points to it.
  layout_ = new CFanPointLayout(*this);
  drawing_->SetLayout(layout_);
  layout_->Release();  // the drawing view holds the only reference
}

void CFanChartContainer::ApplyAttributes(const AttributeList& list) {
  CControlBase::ApplyAttributes(list);
  for (const AttributeRecord& attribute : list) {
    if (attribute.id == kFanChartRecord) {
      if (const auto* record = RecordAt<efi::FanRecord>(attribute)) {
        // The record is copied, so its source is not needed after this call. The flag and the mark
        // get working copies that the setters change and Commit writes back; a new record
        // overwrites them.
        std::memcpy(&record_, record, sizeof record_);
        fanOff_ = record_.fanOff != 0;
        typeMark_ = record_.curveMark;
        fanId_ = record_.fanId;
      }
    } else if (attribute.id == kFanChartOffsetX) {
      offsetX_ = attribute.I32();
    } else if (attribute.id == kFanChartOffsetY) {
      offsetY_ = attribute.I32();
    }
  }
  Redraw();
}

void CFanChartContainer::OnWidthChanged() {
  CControlBase::OnWidthChanged();
  if (ContentView() != nullptr && drawing_ != nullptr) drawing_->SetWidth(ContentView()->Width());
}

void CFanChartContainer::OnHeightChanged() {
  CControlBase::OnHeightChanged();
  if (ContentView() != nullptr && drawing_ != nullptr) drawing_->SetHeight(ContentView()->Height());
}

// Navigation messages belong to the containers above: the chart takes none of them.
void CFanChartContainer::OnMessage(uint32_t code) {
  if (toolkit::RefPtr<toolkit::CView> view = View()) view->SendMessage(code);
}

void CFanChartContainer::SetMode(FanChartMode mode) {
  mode_ = mode;
  const size_t count = layout_->Count();
  // Without points only the mode is stored; the layout's enabled state stays as it was.
  if (count == 0) return;
  for (size_t i = 0; i < count; ++i) {
    // The first and last points are never shown, yet their positions still bound the middle ones.
    // Of five points, 1 to 3 become visible, and only in Manual mode.
    if (toolkit::CView* point = layout_->Point(i))
      point->SetVisible(mode == FanChartMode::Manual && i > 0 && i + 1 < count);
  }
  layout_->SetEnabled(mode == FanChartMode::Manual);
}

std::array<int32_t, 10> CFanChartContainer::GetPoints() const {
  std::array<int32_t, 10> values{};
  for (size_t i = 0; i < kCurvePoints; ++i) {
    // A missing point leaves zeros in its two places. Point 2, for example, fills values[2] and
    // values[7].
    if (const toolkit::CView* point = layout_->Point(i)) {
      values[i] = point->X();
      values[i + kCurvePoints] = point->Y();
    }
  }
  return values;
}

void CFanChartContainer::MovePoints(const std::array<int32_t, 10>& positions) {
  for (size_t i = 0; i < kCurvePoints; ++i) {
    if (toolkit::CView* point = layout_->Point(i)) {
      point->SetX(positions[i]);
      point->SetY(positions[i + kCurvePoints]);
    }
  }
}

void CFanChartContainer::Commit() {
  const std::array<int32_t, 10> points = GetPoints();
  for (size_t i = 0; i < kCurvePoints; ++i) {
    // The manual curve is stored in pixels like the points themselves, not in degrees and percent.
    record_.manual.t[i] = uint32_t(points[i]);
    record_.manual.d[i] = uint32_t(points[i + kCurvePoints]);
  }
  record_.fanOff = fanOff_ ? 1 : 0;
  record_.curveMark = typeMark_;
  // Only Manual mode edits the points, so a commit in another mode leaves the changed mark
  // standing.
  if (mode_ == FanChartMode::Manual) changed_ = false;
}

void CFanChartContainer::Restore() {
  if (mode_ != FanChartMode::Manual) return;
  std::array<int32_t, 10> committed{};
  for (size_t i = 0; i < kCurvePoints; ++i) {
    committed[i] = int32_t(record_.manual.t[i]);
    committed[i + kCurvePoints] = int32_t(record_.manual.d[i]);
  }
  MovePoints(committed);
  // Committing again clears the changed mark. It also stores the current fan-off flag and type
  // mark, so Restore takes back positions only.
  Commit();
}

void CFanChartContainer::Redraw() {
  toolkit::CView* view = View();
  if (view == nullptr || !toolkit::CWindowManager::Exists()) return;
  toolkit::CWindowManager::Instance().InvalidateView(*view);
  // The curve is the view's own drawing: its area is composited again even when nothing moved.
  view->InvalidateBounds();
}

void CFanChartContainer::OnRelease(const toolkit::PointerEvent&) {
  Redraw();
  TooltipHide();
  // Set before the report, so that whoever handles the activation already sees Changed() as true.
  changed_ = true;
  ReportKey(PageEvent::Of(EventCode::Activate));
}

void CFanChartContainer::UpdateTooltip(toolkit::CView& point) {
  const CWidget* widget = WidgetOf(point);
  // Points also move through MovePoints or when a neighbour pushes them; only a drag in progress
  // may bring up the tooltip.
  if (widget == nullptr || !widget->MoveBehaviour().Dragging()) return;
  // Near the right or bottom edge the tag keeps what it showed last.
  TooltipShow(FanPointTooltipText(point.X(), point.Y()), TooltipEdge::ShowOnlyInside, {kTooltipWidth, kTooltipHeight});
}

// ---- Painting ------------------------------------------------------------------------------------

void CFanChartContainer::Paint(toolkit::COffscreenSurface& surface) {
  CControlBase::Paint(surface);
  if (layout_->Count() == 0) return;
  gfx::Canvas& canvas = surface.Canvas();
  switch (mode_) {
    case FanChartMode::Standard: PaintCurve(canvas, record_.standard); return;
    case FanChartMode::Silent: PaintCurve(canvas, record_.silent); return;
    case FanChartMode::Turbo: PaintCurve(canvas, record_.turbo); return;
    case FanChartMode::FullSpeed: PaintCurve(canvas, record_.spare); return;
    case FanChartMode::Manual: {
      std::array<int32_t, 10> committed{};
      for (size_t i = 0; i < kCurvePoints; ++i) {
        committed[i] = int32_t(record_.manual.t[i]);
        committed[i + kCurvePoints] = int32_t(record_.manual.d[i]);
      }
      // The committed curve goes first so that the live one lies over it; while nothing has moved,
      // the two coincide.
      PaintManual(canvas, committed, kCommittedColour);
      PaintManual(canvas, GetPoints(), kLiveColour);
      return;
    }
  }
}

void CFanChartContainer::PaintCurve(gfx::Canvas& canvas, const efi::FanCurve& curve) const {
  const auto ox = float(offsetX_), oy = float(offsetY_);
  const auto width = float(View()->Width()), height = float(ContentView()->Height());
  std::array<gfx::PointF, kPolylinePoints> points{};
  // The offsets inset the curve. With offsets 10 and 20, height 286 and a first point of (99,
  // 200), the line runs (10, 266), (10, 220), (109, 220).
  points[0] = {ox, height - oy};
  points[1] = {ox, float(curve.d[0]) + oy};
  for (size_t i = 0; i < kCurvePoints; ++i) points[2 + i] = {float(curve.t[i]) + ox, float(curve.d[i]) + oy};
  points[kPolylinePoints - 1] = {width - ox, float(curve.d[kCurvePoints - 1]) + oy};
  canvas.DrawPolyline(points, CurvePaint(kCurveColour));
}

// Point 0 is not drawn: the curve starts flat at point 1's duty, or along the bottom (fan stopped)
// up to point 1's temperature when the fan may stop.
void CFanChartContainer::PaintManual(gfx::Canvas& canvas, const std::array<int32_t, 10>& p, uint32_t colour) const {
  const auto ox = float(offsetX_), oy = float(offsetY_);
  const auto width = float(View()->Width()), height = float(ContentView()->Height());
  auto at = [&](size_t i) { return gfx::PointF{float(p[i]) + ox, float(p[i + kCurvePoints]) + oy}; };
  // With the fan allowed to stop, the corner lies on the bottom line under point 1 and the curve
  // rises vertically there; otherwise it lies on the left edge, level with point 1.
  const gfx::PointF corner =
      fanOff_ ? gfx::PointF{at(kMiddleFirst).x, height - oy} : gfx::PointF{ox, at(kMiddleFirst).y};
  // Point 1 appears twice: the repeat adds a segment of no length and fills the eight vertices of
  // the array.
  const std::array<gfx::PointF, kPolylinePoints> points = {
      gfx::PointF{ox, height - oy},    corner, at(kMiddleFirst), at(kMiddleFirst), at(2), at(kMiddleLast), at(4),
      gfx::PointF{width - ox, at(4).y}};
  canvas.DrawPolyline(points, CurvePaint(colour));
}

}  // namespace vorn::pages
