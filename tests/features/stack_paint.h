// The deepest stack a piece of code used, by painting: the stack below the caller is filled with a
// pattern, the code runs, and the painted area is read back from its far end to the first byte the
// code changed. The firmware gives boot-service code at least 128 KiB; this says how much of it
// the driver's deepest path takes on the host (whose sanitizer frames are larger than the
// firmware's, so the figure errs on the safe side).
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorn::features::test {

inline constexpr size_t kStackPaintBytes = size_t{1} << 20;
inline constexpr uint8_t kStackPaintByte = 0xA5;

// Both are called from the same frame, so their areas start at the same depth.
[[gnu::noinline, gnu::no_sanitize_address]] inline void StackPaint() {
  volatile uint8_t* area = static_cast<uint8_t*>(__builtin_alloca(kStackPaintBytes));
  for (size_t i = 0; i < kStackPaintBytes; ++i) area[i] = kStackPaintByte;
}

// The bytes below the caller's frame that code run since StackPaint() wrote. Reading the stack
// left by others is the point here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
[[gnu::noinline, gnu::no_sanitize_address]] inline size_t StackUsedSincePaint() {
  volatile uint8_t* area = static_cast<uint8_t*>(__builtin_alloca(kStackPaintBytes));
  size_t untouched = 0;
  while (untouched < kStackPaintBytes && area[untouched] == kStackPaintByte) ++untouched;
  return kStackPaintBytes - untouched;
}
#pragma GCC diagnostic pop

}  // namespace vorn::features::test
