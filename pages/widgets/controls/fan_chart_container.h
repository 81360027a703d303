// CFanChartContainer: one fan's curve on the fan page (node kind 2009). It draws the curve of the
// mode from a fan record in chart pixels and, in Manual mode, lets the user drag the three middle
// points of the Manual curve; CFanPointLayout keeps the dragged points in order (temperatures at
// least 5 °C apart, duties never falling from left to right). The points are the node's five
// child controls, placed by the page; a release over the chart reports an activation.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "pages/widgets/control_base.h"
#include "pages/widgets/layout/layout_helper.h"
#include "platform/uefi/protocols/fan_settings.h"

namespace vorn::pages {

inline constexpr Attr kFanChartRecord{361};  // address of a fan record in chart coordinates
inline constexpr Attr kFanChartOffsetX{364};
inline constexpr Attr kFanChartOffsetY{365};

// The curve area of the fan page, in pixels: 0-100 °C across, 0-100 % duty up.
inline constexpr int32_t kFanChartWidth = 495;
inline constexpr int32_t kFanChartHeight = 246;
inline constexpr int32_t kFanPointGap = 5;  // °C between neighbouring points

// The chart's modes; the same numbers as the fan record's.
enum class FanChartMode : int32_t { Standard = 0, Silent = 1, Turbo = 2, Manual = 3, FullSpeed = 4 };

// Chart pixels and what they stand for (single-precision, truncated, as the page converts them).
int32_t FanChartTemperature(int32_t x);
int32_t FanChartPosition(int32_t temperature);
int32_t FanChartPercent(int32_t y);
// The tooltip of a dragged point at (x, y).
std::u16string FanPointTooltipText(int32_t x, int32_t y);

class CFanChartContainer;

class CFanPointLayout final : public CLayoutHelper {
 public:
  static constexpr size_t kMostPoints = 11;

  explicit CFanPointLayout(CFanChartContainer& chart) : chart_(chart) {}

  void Layout(toolkit::CView&) override {}
  void ChildAdded(toolkit::CView& view, toolkit::CView& child) override;
  void ChildRemoved(toolkit::CView& view, toolkit::CView& child) override;

  void SetEnabled(bool on) { enabled_ = on; }
  bool Enabled() const { return enabled_; }
  size_t Count() const { return points_.size(); }
  toolkit::CView* Point(size_t index) const { return index < points_.size() ? points_[index].get() : nullptr; }

  // Run after a point's X or Y changed: the point drawn on top is the dragged one.
  void ConstrainX();
  void ConstrainY();

 private:
  ~CFanPointLayout() override = default;
  toolkit::CView* Dragged() const;
  std::optional<size_t> IndexOf(const toolkit::CView* view) const;
  std::optional<int32_t> TargetTemperature(size_t index, const toolkit::CView& dragged) const;
  void LowerEarlierPoints(size_t index, int32_t y);
  void RaiseLaterPoints(size_t index, int32_t y);
  void Redraw();

  CFanChartContainer& chart_;
  toolkit::WeakPtr<toolkit::CView> container_;
  std::vector<toolkit::WeakPtr<toolkit::CView>> points_;
  bool enabled_ = true;
};

class CFanChartContainer final : public CControlBase {
 public:
  static constexpr uint32_t kCurveColour = 0xFF1CECFE;
  static constexpr uint32_t kCommittedColour = 0xFFCCCCCC;
  static constexpr uint32_t kLiveColour = 0xFFFF0000;
  static constexpr float kStrokeWidth = 2.0f;

  explicit CFanChartContainer(toolkit::CView* parent);

  void ApplyAttributes(const AttributeList& list) override;
  void Paint(toolkit::COffscreenSurface& surface) override;
  void OnRelease(const toolkit::PointerEvent& event) override;
  bool OnKey(uint32_t) override { return false; }  // the chart takes no keys
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void OnMessage(uint32_t code) override;
  toolkit::CView* GetContentView() override { return drawing_; }

  void SetMode(FanChartMode mode);
  FanChartMode Mode() const { return mode_; }
  // x of points 0-4, then y.
  std::array<int32_t, 10> GetPoints() const;
  // The points' positions become the committed curve (with the fan-off flag and the type mark).
  void Commit();
  // Manual mode: the points go back to the committed curve.
  void Restore();
  // Moves the points to the positions (x of points 0-4, then y) without committing them.
  void MovePoints(const std::array<int32_t, 10>& positions);

  efi::FanRecord& Record() { return record_; }
  const efi::FanRecord& Record() const { return record_; }
  bool FanOff() const { return fanOff_; }
  void SetFanOff(bool on) { fanOff_ = on; }
  uint32_t TypeMark() const { return typeMark_; }
  void SetTypeMark(uint32_t mark) { typeMark_ = mark; }
  uint32_t FanId() const { return fanId_; }
  bool Changed() const { return changed_; }
  void MarkChanged() { changed_ = true; }
  CFanPointLayout* Points() const { return layout_; }

  void Redraw();
  // Places the window manager's tooltip beside the pointer with the point's temperature and duty.
  void UpdateTooltip(toolkit::CView& point);

 private:
  ~CFanChartContainer() override = default;
  void PaintCurve(gfx::Canvas& canvas, const efi::FanCurve& curve) const;
  void PaintManual(gfx::Canvas& canvas, const std::array<int32_t, 10>& points, uint32_t colour) const;

  toolkit::CView* drawing_ = nullptr;  // owned by the inner view
  CFanPointLayout* layout_ = nullptr;  // owned by the drawing view
  int32_t offsetX_ = 0;
  int32_t offsetY_ = 0;
  efi::FanRecord record_{};
  FanChartMode mode_ = FanChartMode::Manual;
  bool fanOff_ = false;
  uint32_t typeMark_ = 0;
  uint32_t fanId_ = 0;
  bool changed_ = false;
};

}  // namespace vorn::pages
