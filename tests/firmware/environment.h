// Settings a long test run takes from the environment without a rebuild: the walks' event count
// and seed, the fault roads' spread.
#pragma once

#include <cstdint>
#include <cstdlib>

namespace vorn::testfw {

// The number the environment variable holds, else the fallback.
inline uint64_t NumberFromEnvironment(const char* name, uint64_t fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 10) : fallback;
}

}  // namespace vorn::testfw
