#include "graphics/rasterizer.h"

#include <algorithm>
#include <cmath>

#include "graphics/scalar_math.h"

namespace vorn::gfx {
namespace {

// Rows scanned together; the accumulation buffer holds this many rows of the shape's width.
constexpr int32_t kBandRows = 16;
// Coordinates beyond this are far outside any bitmap; holding them here keeps the float
// arithmetic of the scan exact enough.
constexpr float kCoordinateLimit = 1 << 22;
// Runs of full coverage at least this long go to the sink as runs.
constexpr int32_t kMinRun = 4;
// A piece whose ends lie closer than this across is treated as vertical.
constexpr float kVerticalSpread = 1e-6f;

float Hold(float v) { return std::clamp(v, -kCoordinateLimit, kCoordinateLimit); }

// The share of pixel column i that lies right of a line running from x = a to x = b (a < b)
// evenly over the piece's height.
float RightShare(int32_t i, float a, float b) {
  const float left = float(i), right = float(i + 1);
  const float wholly = std::max(0.0f, std::min(b, left) - a);
  const float lo = std::max(a, left), hi = std::min(b, right);
  const float partly = hi > lo ? ((right - lo) + (right - hi)) * 0.5f * (hi - lo) : 0.0f;
  return (wholly + partly) / (b - a);
}

}  // namespace

void Rasterizer::Fill(const Contours& shape, const IRect& clip, bool antiAlias, CoverageSink& sink) {
  if (shape.empty()) return;
  const RectF bounds = shape.Bounds();
  if (!std::isfinite(bounds.x0) || !std::isfinite(bounds.y0) || !std::isfinite(bounds.x1) ||
      !std::isfinite(bounds.y1)) {
    return;
  }
  const IRect area = RoundOut(bounds).Intersect(clip);
  if (area.IsEmpty()) return;
  CollectEdges(shape);
  if (edges_.empty()) return;
  if (antiAlias) {
    ScanAntiAliased(area, sink);
  } else {
    ScanCentres(area, sink);
  }
}

void Rasterizer::CollectEdges(const Contours& shape) {
  edges_.clear();
  for (size_t c = 0; c < shape.ContourCount(); ++c) {
    const auto points = shape.Contour(c);
    for (size_t i = 0; i < points.size(); ++i) {
      PointF a{Hold(points[i].x), Hold(points[i].y)};
      PointF b{Hold(points[(i + 1) % points.size()].x), Hold(points[(i + 1) % points.size()].y)};
      if (a.y == b.y) continue;
      if (a.y < b.y) {
        edges_.push_back({a.x, a.y, b.x, b.y, 1.0f});
      } else {
        edges_.push_back({b.x, b.y, a.x, a.y, -1.0f});
      }
    }
  }
}

void Rasterizer::ScanAntiAliased(const IRect& area, CoverageSink& sink) {
  const int32_t width = area.width();
  accumulationStride_ = width + 2;
  accumulation_.assign(size_t(accumulationStride_) * kBandRows, 0.0f);
  coverage_.resize(size_t(width));
  for (int32_t bandTop = area.y0; bandTop < area.y1; bandTop += kBandRows) {
    const int32_t rows = std::min(kBandRows, area.y1 - bandTop);
    const float top = float(bandTop), bottom = float(bandTop + rows);
    for (const Edge& e : edges_) {
      if (e.y1 <= top || e.y0 >= bottom) continue;
      const float y0 = std::max(e.y0, top), y1 = std::min(e.y1, bottom);
      AccumulateEdge(e.XAt(y0) - float(area.x0), y0 - top, e.XAt(y1) - float(area.x0), y1 - top, e.direction, width);
    }
    for (int32_t r = 0; r < rows; ++r) {
      float* cells = accumulation_.data() + size_t(r) * size_t(accumulationStride_);
      float sum = 0;
      for (int32_t i = 0; i < width; ++i) {
        sum += cells[i];
        // NOLINTNEXTLINE(bugprone-incorrect-roundings): never negative, and lround is slower here
        coverage_[size_t(i)] = uint8_t(std::min(1.0f, std::fabs(sum)) * 255.0f + 0.5f);
      }
      std::fill_n(cells, accumulationStride_, 0.0f);
      EmitRow(bandTop + r, area.x0, width, coverage_.data(), sink);
    }
  }
}

// Splits the piece where it crosses the band's left and right sides: a part left of the band
// becomes a vertical line on its left side (it still winds every pixel of the row), a part right
// of it one on the right side (it winds none).
void Rasterizer::AccumulateEdge(float x0, float y0, float x1, float y1, float direction, int32_t width) {
  if (y0 >= y1) return;
  const float right = float(width);
  float cuts[2];
  int cutCount = 0;
  for (const float side : {0.0f, right}) {
    if ((x0 < side) != (x1 < side)) cuts[cutCount++] = (side - x0) / (x1 - x0);
  }
  if (cutCount == 2 && cuts[0] > cuts[1]) std::swap(cuts[0], cuts[1]);
  float px = x0, py = y0;
  for (int k = 0; k <= cutCount; ++k) {
    const float t = k < cutCount ? cuts[k] : 1.0f;
    const float nx = k < cutCount ? x0 + (x1 - x0) * t : x1;
    const float ny = k < cutCount ? y0 + (y1 - y0) * t : y1;
    AccumulateInside(std::clamp(px, 0.0f, right), py, std::clamp(nx, 0.0f, right), ny, direction);
    px = nx;
    py = ny;
  }
}

void Rasterizer::AccumulateInside(float x0, float y0, float x1, float y1, float direction) {
  if (y0 >= y1) return;
  const float dxdy = (x1 - x0) / (y1 - y0);
  const int32_t firstRow = int32_t(math::Floor(y0));
  const int32_t lastRow = std::min(int32_t(math::Ceil(y1)) - 1, kBandRows - 1);
  for (int32_t row = std::max(firstRow, 0); row <= lastRow; ++row) {
    const float top = std::max(float(row), y0), bottom = std::min(float(row + 1), y1);
    if (bottom <= top) continue;
    const float amount = (bottom - top) * direction;
    const float xa = x0 + (top - y0) * dxdy, xb = x0 + (bottom - y0) * dxdy;
    const float lo = std::min(xa, xb), hi = std::max(xa, xb);
    float* cells = accumulation_.data() + size_t(row) * size_t(accumulationStride_);
    const int32_t first = int32_t(math::Floor(lo));
    if (hi - lo < kVerticalSpread) {
      const float share = float(first + 1) - (lo + hi) * 0.5f;
      cells[first] += amount * share;
      cells[first + 1] += amount * (1.0f - share);
      continue;
    }
    const int32_t last = std::max(first, int32_t(math::Ceil(hi)) - 1);
    float previous = 0;
    for (int32_t i = first; i <= last; ++i) {
      const float share = RightShare(i, lo, hi);
      cells[i] += amount * (share - previous);
      previous = share;
    }
    cells[last + 1] += amount * (1.0f - previous);
  }
}

void Rasterizer::ScanCentres(const IRect& area, CoverageSink& sink) {
  for (int32_t y = area.y0; y < area.y1; ++y) {
    const float centre = float(y) + 0.5f;
    crossings_.clear();
    for (const Edge& e : edges_) {
      if (e.y0 <= centre && centre < e.y1) crossings_.push_back({e.XAt(centre), int(e.direction)});
    }
    std::sort(crossings_.begin(), crossings_.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
    int winding = 0;
    float start = 0;
    for (const Crossing& c : crossings_) {
      const int before = winding;
      winding += c.direction;
      if (before == 0 && winding != 0) {
        start = c.x;
      } else if (before != 0 && winding == 0) {
        // Pixels whose centres x + 0.5 lie in [start, end).
        const int32_t from = std::max(area.x0, int32_t(math::Ceil(start - 0.5f)));
        const int32_t to = std::min(area.x1, int32_t(math::Ceil(c.x - 0.5f)));
        if (to > from) sink.Run(y, from, to - from, 255);
      }
    }
  }
}

void Rasterizer::EmitRow(int32_t y, int32_t x0, int32_t count, const uint8_t* coverage, CoverageSink& sink) {
  int32_t i = 0;
  while (i < count) {
    if (coverage[i] == 0) {
      ++i;
      continue;
    }
    if (coverage[i] == 255) {
      int32_t end = i;
      while (end < count && coverage[end] == 255) ++end;
      if (end - i >= kMinRun) {
        sink.Run(y, x0 + i, end - i, 255);
        i = end;
        continue;
      }
    }
    // A piece of partial coverage, up to the next long full run or gap.
    int32_t end = i;
    while (end < count && coverage[end] != 0) {
      if (coverage[end] == 255) {
        int32_t full = end;
        while (full < count && coverage[full] == 255) ++full;
        if (full - end >= kMinRun) break;
        end = full;
      } else {
        ++end;
      }
    }
    sink.Row(y, x0 + i, end - i, coverage + i);
    i = end;
  }
}

}  // namespace vorn::gfx
