// The C library's formatting and streams, as the static libraries use them. Formatting into a
// buffer is real. There are no files: opening one fails, and what the libraries write to stderr
// (warnings of a library built for a terminal) is dropped.
#include <cerrno>
#include <cstdarg>
#include <cstdio>

#include "platform/runtime/fatal.h"
#include "platform/runtime/format.h"

using vorn::runtime::FormatV;

extern "C" {

FILE* stderr = nullptr;
FILE* stdout = nullptr;

// The C library headers that declare these name the parameters their own way.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
int vsnprintf(char* buffer, size_t size, const char* format, va_list args) {
  return FormatV(buffer, size, format, args);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
int snprintf(char* buffer, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int length = FormatV(buffer, size, format, args);
  va_end(args);
  return length;
}

// The fortified forms: the compiler passes the real size of the buffer as well.
int __snprintf_chk(char* buffer, size_t size, int, size_t bufferSize, const char* format, ...) {
  if (size > bufferSize) vorn::runtime::Fatal("snprintf overflow in a library");
  va_list args;
  va_start(args, format);
  const int length = FormatV(buffer, size, format, args);
  va_end(args);
  return length;
}

int __vsnprintf_chk(char* buffer, size_t size, int, size_t bufferSize, const char* format, va_list args) {
  if (size > bufferSize) vorn::runtime::Fatal("vsnprintf overflow in a library");
  return FormatV(buffer, size, format, args);
}

int __fprintf_chk(FILE*, int, const char*, ...) { return 0; }
int fprintf(FILE*, const char*, ...) { return 0; }
int vfprintf(FILE*, const char*, va_list) { return 0; }
int fputc(int c, FILE*) { return c; }
int fputs(const char*, FILE*) { return 0; }
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): the header names all four
size_t fwrite(const void*, size_t, size_t count, FILE*) { return count; }
int fflush(FILE*) { return 0; }

FILE* fopen(const char*, const char*) {
  errno = ENOENT;
  return nullptr;
}
int fclose(FILE*) { return EOF; }
size_t fread(void*, size_t, size_t, FILE*) { return 0; }
int ferror(FILE*) { return 1; }
int remove(const char*) {
  errno = ENOENT;
  return -1;
}

}  // extern "C"
