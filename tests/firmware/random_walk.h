// What the random walks over setup share: the key a walk presses; the event count and seed come
// from the environment (VORN_WALK_EVENTS, VORN_WALK_SEED).
#pragma once

#include <cstdint>

#include "tests/firmware/environment.h"

namespace vorn::testfw {

struct WalkKey {
  uint16_t scanCode;
  char16_t character;
};

}  // namespace vorn::testfw
