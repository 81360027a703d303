// C-style formatting into a bounded buffer, for the runtime's snprintf: %d %i %u %x %X %o %c %s %p
// and %%, with flags '-' and '0', a width, a precision, and the h, hh, l, ll, z, j and t sizes.
// Floating point is not formatted ("?" is written). The output always ends in a zero byte when
// `size` is not zero; the result is the length the whole text would have.
#pragma once

#include <cstdarg>
#include <cstddef>

namespace vorn::runtime {

int FormatV(char* buffer, size_t size, const char* format, va_list arguments);

}  // namespace vorn::runtime
