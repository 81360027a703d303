// The end of an image that cannot go on: a broken invariant of the C++ runtime (an allocation that
// may not fail did, a container was indexed out of range). It reports why through the trace and
// stops the processor here rather than run on with corrupted state.
#pragma once

namespace vorn::runtime {

[[noreturn]] void Fatal(const char* why);

}  // namespace vorn::runtime
