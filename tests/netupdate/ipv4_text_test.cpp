#include "netupdate/client/ipv4_text.h"

#include <gtest/gtest.h>

#include "netupdate/client/random_id.h"

namespace vorn::net {
namespace {

TEST(Ipv4Text, ReadsDottedQuadsAndRefusesAnythingElse) {
  struct Case {
    std::u16string_view text;
    std::optional<efi::Ipv4Address> expected;
  };
  const Case cases[] = {
      {u"192.168.001.010", efi::Ipv4Address{{192, 168, 1, 10}}},
      {u" \t10.0.2.15\r\n", efi::Ipv4Address{{10, 0, 2, 15}}},
      {u"255.255.255.255", efi::Ipv4Address{{255, 255, 255, 255}}},
      {u"256.1.1.1", std::nullopt},
      {u"1.2.3", std::nullopt},
      {u"1.2.3.4x", std::nullopt},
      {u"1..2.3", std::nullopt},
      {u"1.2.3.99999999999999999999", std::nullopt},
      {u"", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto parsed = ParseIpv4(c.text);
    EXPECT_EQ(parsed.has_value(), c.expected.has_value());
    if (parsed && c.expected) {
      EXPECT_EQ(*parsed, *c.expected);
    }
  }
}

TEST(RandomId, TheTopByteIsTheComplementOfTheHour) {
  const efi::Time time = {.year = 2026, .month = 12, .day = 29, .hour = 3, .minute = 45, .second = 7};
  const uint32_t id = RandomIdFromTime(time);
  EXPECT_EQ(id, ((uint32_t(0xFC) << 24 | 29 << 16 | 45 << 8 | 7) ^ (2026u << 7)));
  efi::Time later = time;
  later.nanosecond = 1234;
  EXPECT_NE(RandomIdFromTime(later), id);
}

}  // namespace
}  // namespace vorn::net
