// A full-screen translucent blit: the canvas drawing a 1024 x 768 bitmap of translucent pixels
// unscaled over the screen, against pixman compositing the same pixels OVER the same screen.
// Prints "blend_vs_pixman <our time / pixman's time>", the best of several rounds of each.
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "graphics/bitmap.h"
#include "graphics/canvas.h"
#include "graphics/color.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kBlitsPerRound = 20;
constexpr int kRounds = 15;

using Clock = std::chrono::steady_clock;

// Premultiplied pixels with every alpha strictly between 0 and 255, so that no blit can take a
// shortcut for opaque or empty pixels.
void FillTranslucent(vorn::gfx::Bitmap& bitmap) {
  uint32_t seed = 0x12345678;
  for (int y = 0; y < bitmap.height(); ++y) {
    for (int x = 0; x < bitmap.width(); ++x) {
      seed = seed * 1664525u + 1013904223u;
      const uint32_t alpha = 1 + (seed >> 24) % 254;
      const uint32_t color = vorn::gfx::WithAlpha(seed, alpha);
      bitmap.At(x, y) = vorn::gfx::Premultiply(color);
    }
  }
}

void FillScreen(vorn::gfx::Bitmap& bitmap) {
  for (int y = 0; y < bitmap.height(); ++y) {
    for (int x = 0; x < bitmap.width(); ++x) bitmap.At(x, y) = 0xFF000000 | uint32_t(x * 0x0101 + y * 0x010000);
  }
}

template <typename Blit>
double BestRound(Blit&& blit) {
  double best = 1e30;
  for (int round = 0; round < kRounds; ++round) {
    const auto start = Clock::now();
    for (int i = 0; i < kBlitsPerRound; ++i) blit();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main() {
  auto source = vorn::gfx::Bitmap::Create(kWidth, kHeight);
  auto ours = vorn::gfx::Bitmap::Create(kWidth, kHeight);
  std::vector<uint32_t> theirs(size_t(kWidth) * kHeight);
  if (!source || !ours) {
    std::fprintf(stderr, "blend_vs_pixman: out of memory\n");
    return 1;
  }
  FillTranslucent(*source);
  FillScreen(*ours);
  std::memcpy(theirs.data(), ours->pixels(), theirs.size() * sizeof(uint32_t));

  vorn::gfx::Canvas canvas(*ours);
  pixman_image_t* pixmanSource =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, source->pixels(), kWidth * int(sizeof(uint32_t)));
  pixman_image_t* pixmanScreen =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, theirs.data(), kWidth * int(sizeof(uint32_t)));

  auto ourBlit = [&] { canvas.DrawBitmap(*source, 0, 0); };
  auto theirBlit = [&] {
    pixman_image_composite32(PIXMAN_OP_OVER, pixmanSource, nullptr, pixmanScreen, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
  };
  // Warm both up, then alternate so that both see the same machine.
  ourBlit();
  theirBlit();
  double ourBest = 1e30, theirBest = 1e30;
  for (int pass = 0; pass < 3; ++pass) {
    ourBest = std::min(ourBest, BestRound(ourBlit));
    theirBest = std::min(theirBest, BestRound(theirBlit));
  }
  pixman_image_unref(pixmanSource);
  pixman_image_unref(pixmanScreen);
  std::printf("blend_vs_pixman %.3f\n", ourBest / theirBest);
  return 0;
}
