// How the in-memory firmware reports a misuse that real firmware would punish with a hang, an
// assertion or corrupted memory: as a failure of the running test, with what went wrong.
#pragma once

#include <string_view>

namespace vorn::testfw {

// Fails the running test (non-fatally, so the service can still return its status). Tests of the
// machine itself catch it with EXPECT_NONFATAL_FAILURE.
void Fault(std::string_view message);

// Ends the test at once, for a state a test cannot go on from (a driver waiting for ever).
[[noreturn]] void Halt(std::string_view message);

}  // namespace vorn::testfw
