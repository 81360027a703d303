// SSE2 forms of the row operations, four pixels a step. Each step does exactly the arithmetic of
// the plain form: the 16-bit lanes hold channel x factor (at most 255 x 255), and the rounded
// division by 255 of MulDiv255, (u + (u >> 8)) >> 8 with u = t + 128, is taken as the high half
// of u x 257, which is the same number for every u below 65536.
#include <emmintrin.h>

#include "graphics/blend.h"

namespace vorn::gfx::blend::sse2 {
namespace {

// _mm_movemask_epi8 of a comparison that held in all sixteen bytes.
constexpr int kAllLanes = 0xFFFF;

inline __m128i Div255(__m128i t) { return _mm_mulhi_epu16(_mm_add_epi16(t, _mm_set1_epi16(128)), _mm_set1_epi16(257)); }

// Each pixel's alpha repeated over its four 16-bit lanes.
inline __m128i SpreadAlpha(__m128i wide) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(wide, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

// Every channel of four pixels times a factor in 0..255 that is the same for all of them.
inline __m128i ScaleBy(__m128i pixels, __m128i factor16) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i lo = Div255(_mm_mullo_epi16(_mm_unpacklo_epi8(pixels, zero), factor16));
  const __m128i hi = Div255(_mm_mullo_epi16(_mm_unpackhi_epi8(pixels, zero), factor16));
  return _mm_packus_epi16(lo, hi);
}

// src + dst x (255 - src alpha) / 255 for four pixels.
inline __m128i Over(__m128i dst, __m128i src) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i ff = _mm_set1_epi16(255);
  const __m128i keepLo = _mm_sub_epi16(ff, SpreadAlpha(_mm_unpacklo_epi8(src, zero)));
  const __m128i keepHi = _mm_sub_epi16(ff, SpreadAlpha(_mm_unpackhi_epi8(src, zero)));
  const __m128i lo = Div255(_mm_mullo_epi16(_mm_unpacklo_epi8(dst, zero), keepLo));
  const __m128i hi = Div255(_mm_mullo_epi16(_mm_unpackhi_epi8(dst, zero), keepHi));
  return _mm_adds_epu8(src, _mm_packus_epi16(lo, hi));
}

inline bool AllOpaque(__m128i pixels) {
  const __m128i mask = _mm_set1_epi32(int(kAlphaMask));
  return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(pixels, mask), mask)) == kAllLanes;
}

inline bool AllZero(__m128i pixels) {
  return _mm_movemask_epi8(_mm_cmpeq_epi32(pixels, _mm_setzero_si128())) == kAllLanes;
}

inline __m128i Load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Source-over of four prepared source pixels, skipping the arithmetic where it cannot change
// the result: an opaque source replaces, an all-zero source leaves the destination.
inline void OverInto(uint32_t* dst, __m128i src) {
  if (AllOpaque(src)) {
    Store(dst, src);
  } else if (!AllZero(src)) {
    Store(dst, Over(Load(dst), src));
  }
}

}  // namespace

void BlendRow(uint32_t* dst, const uint32_t* src, int count, uint32_t alpha) {
  int i = 0;
  if (alpha == 255) {
    for (; i + 4 <= count; i += 4) OverInto(dst + i, Load(src + i));
  } else {
    const __m128i factor = _mm_set1_epi16(short(alpha));
    for (; i + 4 <= count; i += 4) OverInto(dst + i, ScaleBy(Load(src + i), factor));
  }
  scalar::BlendRow(dst + i, src + i, count - i, alpha);
}

void BlendOpaqueRow(uint32_t* dst, const uint32_t* src, int count, uint32_t alpha) {
  int i = 0;
  const __m128i alphaBits = _mm_set1_epi32(int(kAlphaMask));
  if (alpha == 255) {
    for (; i + 4 <= count; i += 4) Store(dst + i, _mm_or_si128(Load(src + i), alphaBits));
  } else {
    const __m128i factor = _mm_set1_epi16(short(alpha));
    for (; i + 4 <= count; i += 4) {
      Store(dst + i, Over(Load(dst + i), ScaleBy(_mm_or_si128(Load(src + i), alphaBits), factor)));
    }
  }
  scalar::BlendOpaqueRow(dst + i, src + i, count - i, alpha);
}

void FillRow(uint32_t* dst, int count, Argb color) {
  int i = 0;
  const __m128i src = _mm_set1_epi32(int(color));
  if (AlphaOf(color) == 255) {
    for (; i + 4 <= count; i += 4) Store(dst + i, src);
  } else if (color != 0) {
    for (; i + 4 <= count; i += 4) Store(dst + i, Over(Load(dst + i), src));
  } else {
    return;
  }
  scalar::FillRow(dst + i, count - i, color);
}

}  // namespace vorn::gfx::blend::sse2
