// The memory setup holds at its peak, over a tour of every screen: each tab of the Advanced mode,
// every row of it opened with Enter and closed with Escape, the help and the save summary. Prints
//   peak_pool_mib   the pool blocks the driver took plus what it took through operator new (which
//                   the firmware build serves from pool too), at their highest, in MiB.
// The in-memory firmware's own bookkeeping made during the tour counts as well, so the figure errs
// high.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <new>

#include "features/modes/advanced_mode.h"
#include "tests/features/advanced_fixture.h"
#include "tests/firmware/pool_allocator.h"

namespace {

// The bytes live through operator new, and their peak since the last reset.
size_t heapLive = 0;
size_t heapPeak = 0;

void* Take(size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  heapLive += malloc_usable_size(block);
  if (heapLive > heapPeak) heapPeak = heapLive;
  return block;
}

void Give(void* block) {
  if (block == nullptr) return;
  heapLive -= malloc_usable_size(block);
  std::free(block);
}

}  // namespace

void* operator new(size_t size) { return Take(size); }
void* operator new[](size_t size) { return Take(size); }
void operator delete(void* block) noexcept { Give(block); }
void operator delete[](void* block) noexcept { Give(block); }
void operator delete(void* block, size_t) noexcept { Give(block); }
void operator delete[](void* block, size_t) noexcept { Give(block); }

namespace {

using namespace vorn;

constexpr int kTabs = 8;
constexpr int kRowsTried = 40;  // more than any tab's rows: Down stops at the last one
constexpr double kMib = 1024.0 * 1024.0;

class PoolTour final : public features::test::AdvancedTest {
 public:
  void TestBody() override {}

  void Tour() {
    Open();
    RunPasses();
    for (int tab = 0; tab < kTabs; ++tab) {
      for (int row = 0; row < kRowsTried; ++row) {
        Press(0, u'\r');
        Press(efi::scan::kEsc);
        Press(efi::scan::kDown);
      }
      Press(efi::scan::kRight);
    }
    Press(efi::scan::kF1);
    Press(efi::scan::kEsc);
    Press(efi::scan::kF10);
    Press(efi::scan::kEsc);
  }
  size_t PoolPeak() { return machine().Pool().PeakBytes(); }
};

}  // namespace

int main() {
  const size_t heapBefore = heapLive;
  heapPeak = heapLive;
  size_t poolPeak = 0;
  {
    PoolTour tour;
    tour.Tour();
    poolPeak = tour.PoolPeak();
  }
  if (::testing::Test::HasFailure()) {
    std::fprintf(stderr, "peak_pool: the tour could not be made\n");
    return 1;
  }
  std::printf("peak_pool_mib %.1f\n", double(poolPeak + heapPeak - heapBefore) / kMib);
  return 0;
}
