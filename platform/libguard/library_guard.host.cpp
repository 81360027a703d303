/*
 * Opening and closing guards share one plain counter, so Active stays true until the outermost
 * closes.
 */
#include "platform/libguard/library_guard.h"

namespace vorn {
namespace {
int depth = 0;
}

LibraryGuard::LibraryGuard() { ++depth; }
LibraryGuard::~LibraryGuard() { --depth; }
bool LibraryGuard::Active() { return depth > 0; }
void LibraryGuard::Reassert() {}

}  // namespace vorn
