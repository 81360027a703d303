// CChartControl: a small chart (node kind 1016), either a scrolling history of readings (one per
// pixel column, the area under the curve filled with a picture) or a five-point curve. The page
// that owns the chart points its attributes at a curve header and a curve block before the page
// is built, then pushes readings and asks the view to redraw.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "pages/widgets/control_base.h"

namespace vorn::pages {

inline constexpr Attr kChartCurveBlock{361};
inline constexpr Attr kChartOffsetX{364};
inline constexpr Attr kChartOffsetY{365};
inline constexpr Attr kChartCurveHeader{387};
inline constexpr Attr kChartCurveColour{389};

// Whether the chart draws the curve, and the full scale of the history.
struct ChartCurveHeader {
  bool curveMode = false;
  uint16_t maximum = 0;
};

inline constexpr size_t kChartCurvePoints = 5;
struct ChartPointSet {
  std::array<int32_t, kChartCurvePoints> x{};
  std::array<int32_t, kChartCurvePoints> y{};
};

// The five point sets of a curve, by selector, and the selector that chooses the one drawn.
struct ChartCurveBlock {
  static constexpr int32_t kSets = 5;
  // This set draws its first point at the height of its second.
  static constexpr int32_t kLevelledStart = 3;
  int32_t selector = 0;
  std::array<ChartPointSet, kSets> sets{};
};

// The attribute value that points a chart at a record the page keeps alive.
template <class Record>
AttrValue ChartRecordAttribute(const Record* record) {
  return AttrValue(static_cast<int64_t>(reinterpret_cast<uintptr_t>(record)));
}

class CChartControl final : public CControlBase {
 public:
  static constexpr uint32_t kDefaultCurveColour = 0xFF1CECFE;
  static constexpr uint32_t kHistoryLineColour = 0x77FFFFFF;

  explicit CChartControl(toolkit::CView* parent);

  void ApplyAttributes(const AttributeList& list) override;
  void Paint(toolkit::COffscreenSurface& surface) override;

  // The readings, oldest first; the page writes them and redraws.
  std::span<uint16_t> Readings() { return readings_; }
  // Shifts the readings left by one and puts the new one at the end.
  void PushReading(uint16_t reading);
  const ChartCurveHeader& Header() const { return header_; }
  const ChartCurveBlock& Curve() const { return curve_; }

 private:
  ~CChartControl() override = default;
  void PaintCurve(gfx::Canvas& canvas) const;
  void PaintHistory(gfx::Canvas& canvas) const;

  std::vector<uint16_t> readings_;
  ChartCurveHeader header_;
  ChartCurveBlock curve_;
  int32_t offsetX_ = 0;
  int32_t offsetY_ = 0;
  uint32_t curveColour_ = kDefaultCurveColour;
};

}  // namespace vorn::pages
