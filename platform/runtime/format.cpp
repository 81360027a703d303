/*
 * Expands a printf-style format in one pass. FormatV copies the caller's list and Format walks the
 * text; at a percent sign ReadSpec takes flags, width, precision and size, an argument is pulled,
 * and Number or Pad lays it out. The text goes through one Output, which keeps counting once the
 * buffer is full, so the result shows how much space was needed. The helpers share the argument
 * list by reference, so arguments must be consumed in format order.
 */
#include "platform/runtime/format.h"

#include <cstdint>

namespace vorn::runtime {
namespace {

// Appends to a bounded buffer and counts what would not fit.
class Output {
 public:
  Output(char* buffer, size_t size) : buffer_(buffer), size_(size) {}
  void Put(char c) {
    // Keeps the last byte for the terminator: with size 4, "abcdef" stores "abc" and still counts
    // 6. With size 0 nothing is written.
    if (length_ + 1 < size_) buffer_[length_] = c;
    ++length_;
  }
  void Repeat(char c, int count) {
    for (int i = 0; i < count; ++i) Put(c);
  }
  int Finish() {
    if (size_ != 0) buffer_[length_ < size_ ? length_ : size_ - 1] = 0;
    return int(length_);
  }

 private:
  char* buffer_;
  size_t size_;
  size_t length_ = 0;
};

struct Spec {
  bool left = false;
  bool zero = false;
  int width = 0;
  // Negative means no precision was given, which differs from an explicit 0.
  int precision = -1;
  int size = 0;  // -2 hh, -1 h, 0 int, 1 long, 2 long long / size_t / intmax_t / ptrdiff_t
};

int ReadNumber(const char*& p) {
  int n = 0;
  while (*p >= '0' && *p <= '9') n = n * 10 + (*p++ - '0');
  return n;
}

// The sign goes after space padding but before zero padding: -42 with width 5 gives "  -42", or
// "-0042" with the zero flag. Left alignment overrides that flag.
void Pad(Output& out, const Spec& spec, const char* text, int length, char sign) {
  const int body = length + (sign != 0 ? 1 : 0);
  const int fill = spec.width > body ? spec.width - body : 0;
  if (!spec.left && !spec.zero) out.Repeat(' ', fill);
  if (sign != 0) out.Put(sign);
  if (!spec.left && spec.zero) out.Repeat('0', fill);
  for (int i = 0; i < length; ++i) out.Put(text[i]);
  if (spec.left) out.Repeat(' ', fill);
}

void Number(Output& out, Spec spec, uint64_t value, unsigned base, bool upper, char sign) {
  char digits[24];
  int n = 0;
  const char* alphabet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  // Runs at least once so that zero yields a digit; digits come out lowest first and are reversed
  // below.
  do {
    digits[n++] = alphabet[value % base];
    value /= base;
  } while (value != 0);
  char text[48];
  int length = 0;
  // The cap of 24 zeros, plus at most 22 octal digits of a 64-bit value, keeps text within its 48
  // bytes.
  for (int i = n; i < spec.precision && length < 24; ++i) text[length++] = '0';
  while (n > 0) text[length++] = digits[--n];
  // A precision cancels zero padding: 7 with width 5 and precision 3 gives "  007".
  if (spec.precision >= 0) spec.zero = false;
  Pad(out, spec, text, length, sign);
}

// The analyzer loses a list that FormatV copied and these take by reference, and reports every
// read of it as of an uninitialised list.
// NOLINTBEGIN(clang-analyzer-valist.Uninitialized)
int64_t SignedArgument(const Spec& spec, va_list& args) {
  if (spec.size >= 2) return va_arg(args, long long);
  if (spec.size == 1) return va_arg(args, long);
  const int v = va_arg(args, int);
  return spec.size == -1 ? short(v) : spec.size == -2 ? static_cast<signed char>(v) : v;
}

uint64_t UnsignedArgument(const Spec& spec, va_list& args) {
  if (spec.size >= 2) return va_arg(args, unsigned long long);
  if (spec.size == 1) return va_arg(args, unsigned long);
  const unsigned v = va_arg(args, unsigned);
  // Small types arrive promoted to int, so the value is narrowed again: 300 under hh becomes 44.
  return spec.size == -1 ? uint16_t(v) : spec.size == -2 ? uint8_t(v) : v;
}

Spec ReadSpec(const char*& p, va_list& args) {
  Spec spec;
  for (;; ++p) {
    if (*p == '-')
      spec.left = true;
    else if (*p == '0')
      spec.zero = true;
    else if (*p != '+' && *p != ' ' && *p != '#')
      break;
  }
  if (*p == '*') {
    spec.width = va_arg(args, int);
    ++p;
  } else {
    spec.width = ReadNumber(p);
  }
  if (*p == '.') {
    ++p;
    if (*p == '*') {
      spec.precision = va_arg(args, int);
      ++p;
    } else {
      spec.precision = ReadNumber(p);
    }
  }
  for (;; ++p) {
    // Repeated letters step the size on: h gives -1 and hh -2, l gives 1 and ll 2.
    if (*p == 'h')
      spec.size = spec.size == -1 ? -2 : -1;
    else if (*p == 'l')
      spec.size = spec.size == 1 ? 2 : 1;
    else if (*p == 'z' || *p == 'j' || *p == 't')
      spec.size = 2;
    else
      break;
  }
  return spec;
}

int Format(char* buffer, size_t size, const char* format, va_list& args) {
  Output out(buffer, size);
  for (const char* p = format; *p != 0; ++p) {
    if (*p != '%') {
      out.Put(*p);
      continue;
    }
    ++p;
    const Spec spec = ReadSpec(p, args);
    switch (*p) {
      case 'd':
      case 'i': {
        const int64_t v = SignedArgument(spec, args);
        // Negating as unsigned also covers the lowest int64_t, whose magnitude has no signed form.
        Number(out, spec, v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v), 10, false, v < 0 ? '-' : 0);
        break;
      }
      case 'u': Number(out, spec, UnsignedArgument(spec, args), 10, false, 0); break;
      case 'x': Number(out, spec, UnsignedArgument(spec, args), 16, false, 0); break;
      case 'X': Number(out, spec, UnsignedArgument(spec, args), 16, true, 0); break;
      case 'o': Number(out, spec, UnsignedArgument(spec, args), 8, false, 0); break;
      case 'p': Number(out, spec, uintptr_t(va_arg(args, void*)), 16, false, 0); break;
      case 'c': {
        const char c = char(va_arg(args, int));
        Pad(out, spec, &c, 1, 0);
        break;
      }
      case 's': {
        const char* text = va_arg(args, const char*);
        if (text == nullptr) text = "(null)";
        int length = 0;
        while (text[length] != 0 && (spec.precision < 0 || length < spec.precision)) ++length;
        Pad(out, spec, text, length, 0);
        break;
      }
      // The double must still be taken from the list, or later conversions would read the wrong
      // arguments.
      case 'e':
      case 'E':
      case 'f':
      case 'F':
      case 'g':
      case 'G':
      case 'a':
      case 'A':
        (void)va_arg(args, double);
        out.Put('?');
        break;
      case '%': out.Put('%'); break;
      // The format ended inside a conversion; returning here keeps the loop from stepping past its
      // terminator.
      case 0: return out.Finish();
      default:
        out.Put('%');
        out.Put(*p);
        break;
    }
  }
  return out.Finish();
}
// NOLINTEND(clang-analyzer-valist.Uninitialized)

}  // namespace

int FormatV(char* buffer, size_t size, const char* format, va_list arguments) {
  // A parameter of array type is a pointer; the helpers need the list itself.
  va_list args;
  va_copy(args, arguments);
  const int length = Format(buffer, size, format, args);
  va_end(args);
  return length;
}

}  // namespace vorn::runtime
