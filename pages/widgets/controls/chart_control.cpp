#include "pages/widgets/controls/chart_control.h"

#include <algorithm>

#include "graphics/canvas.h"
#include "resources/picture_ids.h"
#include "toolkit/image/image_cache.h"
#include "toolkit/surface/offscreen_surface.h"

namespace vorn::pages {
namespace {

constexpr uint16_t kHistoryFill = pictures::kDashboardHistoryFill;
constexpr size_t kCurvePolylinePoints = kChartCurvePoints + 3;

template <class Record>
const Record* RecordOf(const AttributeRecord& record) {
  uint64_t address = 0;
  for (size_t i = 0; i < sizeof(address) && i < record.value.size(); ++i) {
    address |= uint64_t(record.value[i]) << (8 * i);
  }
  return reinterpret_cast<const Record*>(static_cast<uintptr_t>(address));
}

gfx::Paint StrokePaint(uint32_t argb) {
  gfx::Paint paint;
  paint.antiAlias = true;
  paint.style = gfx::PaintStyle::kStroke;
  paint.strokeWidth = 1;
  paint.color = argb;
  return paint;
}

}  // namespace

CChartControl::CChartControl(toolkit::CView* parent) : CControlBase(parent), readings_(1, 0) {}

void CChartControl::ApplyAttributes(const AttributeList& list) {
  CControlBase::ApplyAttributes(list);
  for (const AttributeRecord& record : list) {
    if (record.id == Attr::Width) {
      readings_.assign(size_t(std::max(record.I32(), 0)) + 1, 0);
    } else if (record.id == kChartCurveBlock) {
      if (const auto* block = RecordOf<ChartCurveBlock>(record)) curve_ = *block;
    } else if (record.id == kChartOffsetX) {
      offsetX_ = record.I32();
    } else if (record.id == kChartOffsetY) {
      offsetY_ = record.I32();
    } else if (record.id == kChartCurveHeader) {
      if (const auto* header = RecordOf<ChartCurveHeader>(record)) header_ = *header;
    } else if (record.id == kChartCurveColour) {
      curveColour_ = record.U32();
    }
  }
  View()->SetStretchImage(true);
  View()->SetRenderDirty();
}

void CChartControl::PushReading(uint16_t reading) {
  if (readings_.size() < 2) return;
  const size_t count = readings_.size() - 1;  // one spare entry past the readings
  std::copy(readings_.begin() + 1, readings_.begin() + ptrdiff_t(count), readings_.begin());
  readings_[count - 1] = reading;
}

void CChartControl::Paint(toolkit::COffscreenSurface& surface) {
  CControlBase::Paint(surface);
  gfx::Canvas& canvas = surface.Canvas();
  if (header_.curveMode) {
    PaintCurve(canvas);
  } else {
    PaintHistory(canvas);
  }
}

void CChartControl::PaintCurve(gfx::Canvas& canvas) const {
  const int32_t selector = std::clamp(curve_.selector, 0, ChartCurveBlock::kSets - 1);
  ChartPointSet set = curve_.sets[size_t(selector)];
  if (selector == ChartCurveBlock::kLevelledStart) set.y[0] = set.y[1];
  const auto ox = float(offsetX_);
  const auto oy = float(offsetY_);
  const auto width = float(View()->Width());
  const auto height = float(View()->Height());
  std::array<gfx::PointF, kCurvePolylinePoints> points{};
  points[0] = {ox, height - oy};
  points[1] = {ox, float(set.y[0]) + oy};
  for (size_t i = 0; i < kChartCurvePoints; ++i) points[2 + i] = {float(set.x[i]) + ox, float(set.y[i]) + oy};
  points[kCurvePolylinePoints - 1] = {width - ox, float(set.y[kChartCurvePoints - 1]) + oy};
  canvas.DrawPolyline(points, StrokePaint(curveColour_));
}

// The history has no full scale without a maximum reading: it then draws nothing.
void CChartControl::PaintHistory(gfx::Canvas& canvas) const {
  const size_t count = readings_.size() - 1;
  if (header_.maximum == 0 || count == 0) return;
  const int32_t height = View()->Height();
  std::vector<gfx::PointF> line;
  line.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const int32_t reading = std::min<int32_t>(readings_[i], header_.maximum);
    line.push_back({float(i), float(height - height * reading / header_.maximum)});
  }
  std::vector<gfx::PointF> area;
  area.reserve(count + 3);
  area.push_back({0, float(height)});
  area.insert(area.end(), line.begin(), line.end());
  area.push_back({float(count - 1), float(height)});
  area.push_back({0, float(height)});

  toolkit::RefPtr<toolkit::CPicture> fill =
      toolkit::CImageCache::Instance().GetById(GuiPicture(kHistoryFill).file, kHistoryFill);
  if (fill && fill->Bitmap().width() > 0 && fill->Bitmap().height() > 0) {
    canvas.Save();
    canvas.ClipPolygon(area, true);
    const gfx::Bitmap& bitmap = fill->Bitmap();
    canvas.DrawBitmapRect(bitmap, gfx::IRect{0, 0, bitmap.width(), bitmap.height()},
                          gfx::RectF{0, 0, float(View()->Width()), float(height)});
    canvas.Restore();
  }
  canvas.DrawPolyline(line, StrokePaint(kHistoryLineColour));
}

}  // namespace vorn::pages
