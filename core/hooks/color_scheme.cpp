#include "core/hooks/color_scheme.h"

namespace vorn::engine {

ColorSet& EngineColors() {
  static ColorSet colors = kDefaultColors;
  return colors;
}

uint64_t ColorSchemeDefaults(const ColorSchemeRequest& colors) {
  const ColorSet& set = EngineColors();
  for (size_t entry = 1; entry <= kColorEntries; ++entry)
    if (uint8_t* out = colors.Entry(entry)) *out = set[entry - 1];
  return 0;
}

}  // namespace vorn::engine
