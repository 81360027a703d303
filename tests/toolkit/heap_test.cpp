// The toolkit heap: blocks that know their size, so that resizing never copies past the old block,
// and the error numbers of its failures.
#include "toolkit/files/heap.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "tests/firmware/machine.h"

namespace vorn::toolkit {
namespace {

class HeapTest : public ::testing::Test {
 protected:
  testfw::Machine machine_{testfw::Machine::Options{.withHii = false, .withGraphics = false}};
};

TEST_F(HeapTest, GrowingCopiesOnlyTheOldBytes) {
  auto* block = static_cast<uint8_t*>(HeapAlloc(10));
  ASSERT_NE(block, nullptr);
  memset(block, 0x5A, 10);
  // What a fresh block of the new size holds beyond the copied part.
  auto* fresh = static_cast<uint8_t*>(HeapAlloc(64));
  ASSERT_NE(fresh, nullptr);
  std::array<uint8_t, 54> untouched;
  memcpy(untouched.data(), fresh + 10, untouched.size());
  HeapFree(fresh);

  auto* grown = static_cast<uint8_t*>(HeapRealloc(block, 64));
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(HeapBlockSize(grown), 64u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(grown[i], 0x5A);
  EXPECT_EQ(memcmp(grown + 10, untouched.data(), untouched.size()), 0) << "bytes beyond the old block were copied";

  auto* shrunk = static_cast<uint8_t*>(HeapRealloc(grown, 4));
  ASSERT_NE(shrunk, nullptr);
  EXPECT_EQ(HeapBlockSize(shrunk), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(shrunk[i], 0x5A);
  HeapFree(shrunk);
}

TEST_F(HeapTest, FailuresSetTheErrorNumberAndKeepTheOldBlock) {
  errno = 0;
  EXPECT_EQ(HeapAlloc(0), nullptr);
  EXPECT_EQ(errno, EINVAL);

  void* block = HeapAllocZero(32);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(static_cast<uint8_t*>(block)[31], 0);
  machine_.FailAllocation(1);
  errno = 0;
  EXPECT_EQ(HeapRealloc(block, 100), nullptr);
  EXPECT_EQ(errno, ENOMEM);
  EXPECT_EQ(HeapBlockSize(block), 32u) << "a failed resize keeps the old block";

  // A pointer the heap never handed out is left alone.
  std::array<uint8_t, 64> notHeap{};
  errno = 0;
  EXPECT_EQ(HeapRealloc(notHeap.data() + 32, 8), nullptr);
  EXPECT_EQ(errno, EFAULT);

  // Size 0 frees and leaves the error number as it was.
  const size_t live = machine_.LivePoolBlocks();
  errno = 0;
  EXPECT_EQ(HeapRealloc(block, 0), nullptr);
  EXPECT_EQ(errno, 0);
  EXPECT_EQ(machine_.LivePoolBlocks(), live - 1);
  EXPECT_EQ(HeapRealloc(nullptr, 0), nullptr);
}

}  // namespace
}  // namespace vorn::toolkit
