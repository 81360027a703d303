#include "core/boot/legacy_order.h"

namespace vorn::engine {

LegacyOrderLinks& EngineLegacyOrderLinks() {
  static LegacyOrderLinks links;
  return links;
}

}  // namespace vorn::engine
