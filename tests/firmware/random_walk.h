// What the random walks over setup share: the key a walk presses, and the event count and seed a
// long walk takes from the environment (VORN_WALK_EVENTS, VORN_WALK_SEED) without a rebuild.
#pragma once

#include <cstdint>
#include <cstdlib>

namespace vorn::testfw {

struct WalkKey {
  uint16_t scanCode;
  char16_t character;
};

// The number the environment variable holds, else the fallback.
inline uint64_t WalkSettingFromEnvironment(const char* name, uint64_t fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 10) : fallback;
}

}  // namespace vorn::testfw
