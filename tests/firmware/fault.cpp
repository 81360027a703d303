/*
 * Reports firmware misuse as a Google Test failure, or aborts the process.
 */
#include "tests/firmware/fault.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace vorn::testfw {

void Fault(std::string_view message) { ADD_FAILURE() << "firmware: " << message; }

void Halt(std::string_view message) {
  Fault(message);
  // The view may lack a terminator, hence the precision.
  std::fprintf(stderr, "firmware halted: %.*s\n", int(message.size()), message.data());
  std::fflush(stderr);
  std::abort();
}

}  // namespace vorn::testfw
