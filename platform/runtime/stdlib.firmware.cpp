// The rest of the C library that the static libraries reach: number parsing, sorting, errno, the
// checks of fortified and stack-protected code, and the system calls of FreeType's file access,
// which fail because the firmware has no file by path.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "platform/runtime/fatal.h"

using vorn::runtime::Fatal;

namespace {

int errorNumber = 0;

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

void SwapBytes(uint8_t* a, uint8_t* b, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    const uint8_t t = a[i];
    a[i] = b[i];
    b[i] = t;
  }
}

using Compare = int (*)(const void*, const void*);

// Moves element `root` down the heap of `count` elements until both children are smaller.
void SiftDown(uint8_t* base, size_t root, size_t count, size_t size, Compare compare) {
  for (;;) {
    size_t largest = root;
    const size_t left = 2 * root + 1;
    const size_t right = left + 1;
    if (left < count && compare(base + left * size, base + largest * size) > 0) largest = left;
    if (right < count && compare(base + right * size, base + largest * size) > 0) largest = right;
    if (largest == root) return;
    SwapBytes(base + root * size, base + largest * size, size);
    root = largest;
  }
}

}  // namespace

extern "C" {

int* __errno_location() { return &errorNumber; }

char* strerror(int) { return const_cast<char*>("error"); }

[[noreturn]] void abort() { Fatal("abort"); }

[[noreturn]] void __stack_chk_fail() { Fatal("stack smashing detected in a library"); }

void* __memcpy_chk(void* destination, const void* source, size_t count, size_t destinationSize) {
  if (count > destinationSize) Fatal("memcpy overflow in a library");
  return memcpy(destination, source, count);
}

void* __memset_chk(void* destination, int value, size_t count, size_t destinationSize) {
  if (count > destinationSize) Fatal("memset overflow in a library");
  return memset(destination, value, count);
}

void* __memmove_chk(void* destination, const void* source, size_t count, size_t destinationSize) {
  if (count > destinationSize) Fatal("memmove overflow in a library");
  return memmove(destination, source, count);
}

long strtol(const char* text, char** end, int base) {
  const char* p = text;
  while (IsSpace(*p)) ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  if ((base == 0 || base == 16) && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && DigitValue(p[2]) < 16) {
    p += 2;
    base = 16;
  } else if (base == 0) {
    base = *p == '0' ? 8 : 10;
  }
  const char* digits = p;
  uint64_t value = 0;
  bool overflow = false;
  for (; DigitValue(*p) < base; ++p) {
    const uint64_t next = value * uint64_t(base) + uint64_t(DigitValue(*p));
    if (next / uint64_t(base) != value || next > uint64_t(INT64_MAX) + (negative ? 1 : 0)) overflow = true;
    value = next;
  }
  if (end != nullptr) *end = const_cast<char*>(p == digits ? text : p);
  if (overflow) {
    errorNumber = ERANGE;
    return negative ? INT64_MIN : INT64_MAX;
  }
  return negative ? long(0 - value) : long(value);
}

// Decimal numbers with a fraction and an exponent; enough for the libraries' own number texts.
double strtod(const char* text, char** end) {
  const char* p = text;
  while (IsSpace(*p)) ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  const char* start = p;
  double value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) value = value * 10 + (*p - '0');
  if (*p == '.') {
    double scale = 0.1;
    for (++p; *p >= '0' && *p <= '9'; ++p, scale /= 10) value += (*p - '0') * scale;
  }
  if (p == start || (p == start + 1 && *start == '.')) {
    if (end != nullptr) *end = const_cast<char*>(text);
    return 0;
  }
  if ((*p == 'e' || *p == 'E') &&
      ((p[1] >= '0' && p[1] <= '9') || ((p[1] == '-' || p[1] == '+') && p[2] >= '0' && p[2] <= '9'))) {
    ++p;
    const bool down = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    int exponent = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
      if (exponent < 400) exponent = exponent * 10 + (*p - '0');
    for (int i = 0; i < exponent; ++i) value = down ? value / 10 : value * 10;
  }
  if (end != nullptr) *end = const_cast<char*>(p);
  return negative ? -value : value;
}

// Heap sort: no recursion and no extra memory, whatever the input.
void qsort(void* base, size_t count, size_t size, Compare compare) {
  auto* bytes = static_cast<uint8_t*>(base);
  if (count < 2 || size == 0) return;
  for (size_t i = count / 2; i-- > 0;) SiftDown(bytes, i, count, size, compare);
  for (size_t last = count - 1; last > 0; --last) {
    SwapBytes(bytes, bytes + last * size, size);
    SiftDown(bytes, 0, last, size, compare);
  }
}

struct tm* gmtime(const time_t*) {
  return nullptr;
}

// FreeType's access to files by path (its stream of a named file) finds none.
int open(const char*, int, ...) {
  errorNumber = ENOENT;
  return -1;
}
long read(int, void*, size_t) {
  errorNumber = EBADF;
  return -1;
}
int close(int) {
  errorNumber = EBADF;
  return -1;
}
int fstat(int, void*) {
  errorNumber = EBADF;
  return -1;
}
int fcntl(int, int, ...) {
  errorNumber = EBADF;
  return -1;
}
void* mmap(void*, size_t, int, int, int, long) {
  errorNumber = ENODEV;
  return reinterpret_cast<void*>(intptr_t{-1});
}
int munmap(void*, size_t) {
  errorNumber = EINVAL;
  return -1;
}

}  // extern "C"
