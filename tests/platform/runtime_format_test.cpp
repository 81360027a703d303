#include "platform/runtime/format.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace vorn::runtime {
namespace {

int Format(char* buffer, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int length = FormatV(buffer, size, format, args);
  va_end(args);
  return length;
}

// The runtime's formatting agrees with the host C library wherever it formats at all.
#define EXPECT_FORMATS_LIKE_C(format, ...)                                   \
  do {                                                                       \
    char ours[64], theirs[64];                                               \
    const int n = Format(ours, sizeof ours, format, __VA_ARGS__);            \
    const int m = std::snprintf(theirs, sizeof theirs, format, __VA_ARGS__); \
    EXPECT_EQ(std::string(ours), std::string(theirs)) << format;             \
    EXPECT_EQ(n, m) << format;                                               \
  } while (0)

TEST(Format, AgreesWithTheCLibrary) {
  EXPECT_FORMATS_LIKE_C("%d|%i|%u", -42, 7, 4000000000u);
  EXPECT_FORMATS_LIKE_C("%5d|%-5d|%05d|%.3d", 42, 42, -42, 7);
  EXPECT_FORMATS_LIKE_C("%x|%X|%08x|%o", 0xBEEFu, 0xBEEFu, 0x1Fu, 8u);
  EXPECT_FORMATS_LIKE_C("%lld|%llu|%zu|%ld", -9223372036854775807LL - 1, 18446744073709551615ULL, size_t{12}, -1L);
  EXPECT_FORMATS_LIKE_C("%hhu|%hd", 0x1FF, 0x18000);
  EXPECT_FORMATS_LIKE_C("%s|%.2s|%6s|%-6s|%c|%%", "abc", "abc", "ab", "ab", 'z');
  EXPECT_FORMATS_LIKE_C("%*d|%.*s", 4, 9, 1, "xyz");
}

TEST(Format, CutsToTheBufferAndCountsTheWholeText) {
  char buffer[6] = "?????";
  EXPECT_EQ(Format(buffer, sizeof buffer, "%s-%d", "abcdef", 12), 9);
  EXPECT_STREQ(buffer, "abcde");
  EXPECT_EQ(Format(buffer, 0, "%d", 12345), 5);
  EXPECT_STREQ(buffer, "abcde");  // untouched
}

TEST(Format, WritesNoFloatingPointAndSurvivesATrailingPercent) {
  char buffer[16];
  Format(buffer, sizeof buffer, "%f|%d", 1.5, 3);
  EXPECT_STREQ(buffer, "?|3");
  Format(buffer, sizeof buffer, "50%");
  EXPECT_STREQ(buffer, "50");
}

}  // namespace
}  // namespace vorn::runtime
