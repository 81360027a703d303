#include "platform/base/bytes.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorn {
namespace {

Result<uint32_t> ReadTaggedLength(Bytes raw) {
  ByteReader in(raw);
  const uint8_t tag = TRY(in.U8());
  if (tag != 0x5A) return Fail(status::kUnsupported);
  const uint16_t length = TRY(in.U16());
  TRY(in.Take(length));
  return length;
}

TEST(ByteReader, ReadsFieldsAndRefusesWhatIsNotThere) {
  const std::vector<uint8_t> good = {0x5A, 0x02, 0x00, 0xAA, 0xBB};
  const Result<uint32_t> read = ReadTaggedLength(good);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.value(), 2u);

  struct Case {
    std::vector<uint8_t> bytes;
    Status expected;
  };
  const Case bad[] = {
      {{}, status::kBadBufferSize},                              // no tag
      {{0x5A, 0x02}, status::kBadBufferSize},                    // half a length
      {{0x5A, 0x03, 0x00, 0xAA, 0xBB}, status::kBadBufferSize},  // body shorter than declared
      {{0x11, 0x00, 0x00}, status::kUnsupported},
  };
  for (const Case& c : bad) EXPECT_EQ(ReadTaggedLength(c.bytes).status(), c.expected);
}

TEST(ByteReader, StringsEndAtTheirTerminatorOrFail) {
  const std::vector<uint8_t> text = {'H', 0, 'i', 0, 0, 0, 'x'};
  ByteReader in(text);
  EXPECT_EQ(in.Utf16z().value(), u"Hi");
  EXPECT_EQ(in.Remaining(), 1u);
  EXPECT_FALSE(in.Utf16z().ok());  // one odd byte, no terminator
}

}  // namespace
}  // namespace vorn
