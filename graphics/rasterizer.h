// Scan conversion of polygons (Contours in device coordinates) into coverage rows. With
// anti-aliasing each pixel's coverage is the share of its area inside the shape, found by
// accumulating the signed area of every edge in bands of rows; without it a pixel is inside when
// its centre is, so that shapes sharing an edge tile without gaps or double cover.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/contours.h"
#include "graphics/coverage_sink.h"
#include "graphics/geometry.h"

namespace vorn::gfx {

class Rasterizer {
 public:
  void Fill(const Contours& shape, const IRect& clip, bool antiAlias, CoverageSink& sink);

 private:
  struct Edge {
    float x0, y0, x1, y1;  // y0 < y1
    float direction;       // +1 downwards in the contour, -1 upwards
    float XAt(float y) const { return x0 + (y - y0) * (x1 - x0) / (y1 - y0); }
  };
  struct Crossing {
    float x;
    int direction;
  };

  void CollectEdges(const Contours& shape);
  void ScanAntiAliased(const IRect& area, CoverageSink& sink);
  void ScanCentres(const IRect& area, CoverageSink& sink);
  // Adds one edge piece, already inside the band vertically, to the band's accumulation rows.
  void AccumulateEdge(float x0, float y0, float x1, float y1, float direction, int32_t width);
  void AccumulateInside(float x0, float y0, float x1, float y1, float direction);
  void EmitRow(int32_t y, int32_t x0, int32_t count, const uint8_t* coverage, CoverageSink& sink);

  std::vector<Edge> edges_;
  std::vector<float> accumulation_;
  std::vector<uint8_t> coverage_;
  std::vector<Crossing> crossings_;
  int32_t accumulationStride_ = 0;
};

}  // namespace vorn::gfx
