#include "platform/base/format.h"
#include "platform/uefi/protocols/misc.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace vorn {
namespace {

constexpr const efi::Guid& kGuid = efi::kGlobalVariableGuid;

TEST(Format, ConversionsOfTheFirmwareDialect) {
  EXPECT_EQ(WideFormat(u"&OFFSET=%x&WIDTH=%x", 0x1A, 4u), u"&OFFSET=1a&WIDTH=4");
  EXPECT_EQ(WideFormat(u"%x.%02x.%04x", 1, 5, 0x2018), u"1.05.2018");
  EXPECT_EQ(WideFormat(u"%ld|%lx|%lX|%016lx", int64_t(-42), uint64_t(0xBEEF), uint64_t(0xBEEF), uint64_t(0xBEEF)),
            u"-42|beef|BEEF|000000000000beef");
  EXPECT_EQ(WideFormat(u"%s%a", u"Model: ", "B100"), u"Model: B100");
  EXPECT_EQ(WideFormat(u"VenHw(%g)", kGuid), u"VenHw(8BE4DF61-93CA-11D2-AA0D-00E098032B8C)");
  EXPECT_EQ(WideFormat(u"%r / %r / %r", efi::status::kSuccess, efi::status::kNotFound, efi::status::kWarnUnknownGlyph),
            u"Success / Not Found / Warning Unknown Glyph");
  EXPECT_EQ(WideFormat(u"[%5d][%-5d][%05d][%+d][%,d]", 42, 42, -42, 7, 1234567),
            u"[   42][42   ][-0042][+7][1,234,567]");
  EXPECT_EQ(WideFormat(u"[%-6s][%.3a][%*d][%c]", u"ab", "abcdef", 4, 9, u'Z'), u"[ab    ][abc][   9][Z]");
  EXPECT_EQ(WideFormat(u"100%% %q"), u"100% %q");
  // -1 in an int is 32 bits of ones, not 64.
  EXPECT_EQ(WideFormat(u"%x %X", -1, int8_t(-1)), u"ffffffff FF");
}

TEST(Format, MismatchedAndMissingArgumentsStaySafe) {
  // A translated format may ask for more or other arguments than the code passes.
  EXPECT_EQ(WideFormat(u"%d and %s and %d", u"text"), u"text and  and ");
  EXPECT_EQ(WideFormat(u"%s", static_cast<const char16_t*>(nullptr)), u"(null)");
  EXPECT_EQ(WideFormat(u"%g", 5), u"5");
  EXPECT_EQ(WideFormat(u"%r", efi::Error(77)), u"Error 0x4D");
  // A width from a hostile string is bounded.
  EXPECT_LE(WideFormat(u"%999999999d", 1).size(), 4096u);
}

TEST(Format, IntoABufferCutsAndTerminates) {
  std::array<char, 8> ascii{};
  EXPECT_EQ(AsciiFormatInto(ascii, "%a-%d", "abcdef", 12345), 7u);
  EXPECT_EQ(std::string(ascii.data()), "abcdef-");

  std::array<char16_t, 4> wide{};
  wide.fill(u'#');
  EXPECT_EQ(WideFormatInto(wide, u"%d", 12), 2u);
  EXPECT_EQ(std::u16string(wide.data()), u"12");

  // Wide text into ASCII keeps the low byte of each character.
  EXPECT_EQ(AsciiFormat("%s", u"ok\u0141"), std::string("ok\x41"));
}

}  // namespace
}  // namespace vorn
