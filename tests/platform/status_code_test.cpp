#include "platform/services/status_code.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(DebugTextOf, ReadsTheAsciiTextOfADebugCode) {
  auto data = DebugStringData("vorn: hello\n");
  EXPECT_EQ(DebugTextOf(efi::status_code::kDebugCode, &data.header, 100), "vorn: hello\n");
  // A reporter's size field may count its whole buffer; the text is still read.
  data.header.size = 0x0814;
  EXPECT_EQ(DebugTextOf(efi::status_code::kDebugCode, &data.header, 100), "vorn: hello\n");
  // Too long a text is cut at the limit rather than read on.
  EXPECT_EQ(DebugTextOf(efi::status_code::kDebugCode, &data.header, 4), "vorn");
}

TEST(DebugTextOf, IgnoresEverythingElse) {
  const char16_t wide[] = u"wide";
  struct Case {
    const char* what;
    uint32_t type;
    void (*spoil)(efi::StatusCodeStringData&);
  };
  static const char16_t* const kWide = wide;
  const Case cases[] = {
      {"progress code", efi::status_code::kProgressCode, [](efi::StatusCodeStringData&) {}},
      {"error code", efi::status_code::kErrorCode | efi::status_code::kErrorMajor, [](efi::StatusCodeStringData&) {}},
      {"other data type", efi::status_code::kDebugCode, [](efi::StatusCodeStringData& d) { d.header.type.data1 ^= 1; }},
      {"other header size", efi::status_code::kDebugCode,
       [](efi::StatusCodeStringData& d) { d.header.headerSize = 24; }},
      {"no room for the string", efi::status_code::kDebugCode, [](efi::StatusCodeStringData& d) { d.header.size = 4; }},
      {"unicode string", efi::status_code::kDebugCode,
       [](efi::StatusCodeStringData& d) {
         d.stringType = efi::StringType::Unicode;
         d.string.unicode = kWide;
       }},
      {"null string", efi::status_code::kDebugCode, [](efi::StatusCodeStringData& d) { d.string.ascii = nullptr; }},
  };
  for (const Case& c : cases) {
    auto data = DebugStringData("text");
    c.spoil(data);
    EXPECT_FALSE(DebugTextOf(c.type, &data.header, 100)) << c.what;
  }
  EXPECT_FALSE(DebugTextOf(efi::status_code::kDebugCode, nullptr, 100));
}

}  // namespace
}  // namespace vorn
