// The C memory and string functions: those the compiler emits calls to, and those the static
// libraries use. Copies and fills use the string instructions, so that the compiler cannot turn
// their loops back into calls to themselves.
#include <cstddef>
#include <cstdint>

extern "C" {

void* memcpy(void* destination, const void* source, size_t count) {
  void* d = destination;
  asm volatile("rep movsb" : "+D"(d), "+S"(source), "+c"(count) : : "memory");
  return destination;
}

void* memmove(void* destination, const void* source, size_t count) {
  auto* d = static_cast<uint8_t*>(destination);
  const auto* s = static_cast<const uint8_t*>(source);
  if (d <= s || d >= s + count) return memcpy(destination, source, count);
  // Overlapping with the destination above: copy backwards. (Not with the direction flag, which an
  // interrupt handler may expect clear.)
  while (count-- > 0) d[count] = s[count];
  return destination;
}

void* memset(void* destination, int value, size_t count) {
  void* d = destination;
  asm volatile("rep stosb" : "+D"(d), "+c"(count) : "a"(value) : "memory");
  return destination;
}

int memcmp(const void* a, const void* b, size_t count) {
  const auto* x = static_cast<const uint8_t*>(a);
  const auto* y = static_cast<const uint8_t*>(b);
  for (size_t i = 0; i < count; ++i)
    if (x[i] != y[i]) return int(x[i]) - int(y[i]);
  return 0;
}

void* memchr(const void* data, int value, size_t count) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < count; ++i)
    if (p[i] == uint8_t(value)) return const_cast<uint8_t*>(p + i);
  return nullptr;
}

size_t strlen(const char* text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

size_t strnlen(const char* text, size_t limit) {
  size_t n = 0;
  while (n < limit && text[n] != 0) ++n;
  return n;
}

int strcmp(const char* a, const char* b) {
  while (*a != 0 && *a == *b) ++a, ++b;
  return int(uint8_t(*a)) - int(uint8_t(*b));
}

int strncmp(const char* a, const char* b, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (a[i] != b[i] || a[i] == 0) return int(uint8_t(a[i])) - int(uint8_t(b[i]));
  }
  return 0;
}

char* strchr(const char* text, int c) {
  for (;; ++text) {
    if (*text == char(c)) return const_cast<char*>(text);
    if (*text == 0) return nullptr;
  }
}

char* strrchr(const char* text, int c) {
  const char* found = nullptr;
  for (;; ++text) {
    if (*text == char(c)) found = text;
    if (*text == 0) return const_cast<char*>(found);
  }
}

char* strstr(const char* text, const char* pattern) {
  const size_t n = strlen(pattern);
  for (; *text != 0; ++text)
    if (strncmp(text, pattern, n) == 0) return const_cast<char*>(text);
  return n == 0 ? const_cast<char*>(text) : nullptr;
}

char* strcpy(char* destination, const char* source) {
  char* d = destination;
  while ((*d++ = *source++) != 0) {
  }
  return destination;
}

char* strncpy(char* destination, const char* source, size_t count) {
  size_t i = 0;
  for (; i < count && source[i] != 0; ++i) destination[i] = source[i];
  for (; i < count; ++i) destination[i] = 0;
  return destination;
}

char* strcat(char* destination, const char* source) {
  // strcat's own contract is unbounded: the caller sized the destination.
  strcpy(destination + strlen(destination), source);  // NOLINT(clang-analyzer-security.insecureAPI.strcpy)
  return destination;
}

}  // extern "C"
