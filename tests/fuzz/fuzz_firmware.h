// Runs one fuzz input inside a fresh in-memory firmware. The firmware reports misuse (a leaked or
// doubly freed pool block, a lowered task priority, an event left open) as a test failure; outside
// a test that failure would only be printed, so the run stops on it as on a sanitizer report.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/firmware/machine.h"

namespace vorn::fuzz {

// A machine with pool, events and variables but no consoles, screen or HII: what a reader needs.
inline testfw::Machine::Options BareMachine() {
  testfw::Machine::Options options;
  options.withHii = false;
  options.withConsoles = false;
  options.withGraphics = false;
  return options;
}

// A machine for the engine's readers: HII and consoles, but no screen to fill for every input.
inline testfw::Machine::Options EngineMachine() {
  testfw::Machine::Options options;
  options.withGraphics = false;
  options.screenWidth = 64;
  options.screenHeight = 48;
  return options;
}

template <typename Body>
void InFirmware(Body&& body, const testfw::Machine::Options& options = BareMachine()) {
  {
    testfw::Machine machine(options);
    body(machine);
  }
  if (testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed()) std::abort();
}

}  // namespace vorn::fuzz
