#include <cstddef>
#include <cstdint>

#include "platform/hw/x86.h"
#include "platform/libguard/library_guard.h"

namespace vorn {
namespace {

constexpr uint32_t kFsBaseMsr = 0xC0000100;
constexpr size_t kCanaryOffset = 0x28;
// Any constant will do: the libraries only compare the canary they saved on entry with itself.
constexpr uint64_t kCanary = 0x2F8A'61C4'9D0B'E357;

// What FS points at while the libraries run: a self pointer at 0, as their thread block has, and
// the stack canary at 0x28.
struct alignas(64) FsBlock {
  uint64_t words[8];
};
static_assert(kCanaryOffset + sizeof(uint64_t) <= sizeof(FsBlock));

struct GuardState {
  int depth = 0;
  bool interruptsWereEnabled = false;
  uint64_t savedFsBase = 0;
  FsBlock block{};
};
GuardState state;

void PointFsAtBlock() {
  state.block.words[0] = reinterpret_cast<uintptr_t>(&state.block);
  state.block.words[kCanaryOffset / sizeof(uint64_t)] = kCanary;
  state.savedFsBase = hw::x86::ReadMsr(kFsBaseMsr);
  hw::x86::WriteMsr(kFsBaseMsr, reinterpret_cast<uintptr_t>(&state.block));
}

}  // namespace

LibraryGuard::LibraryGuard() {
  const bool enabled = hw::x86::InterruptsEnabled();
  hw::x86::DisableInterrupts();
  if (state.depth++ > 0) return;
  state.interruptsWereEnabled = enabled;
  PointFsAtBlock();
}

LibraryGuard::~LibraryGuard() {
  if (--state.depth > 0) {
    // Still inside an outer guard; a service called in between may have unmasked.
    hw::x86::DisableInterrupts();
    return;
  }
  hw::x86::WriteMsr(kFsBaseMsr, state.savedFsBase);
  if (state.interruptsWereEnabled) hw::x86::EnableInterrupts();
}

bool LibraryGuard::Active() { return state.depth > 0; }

void LibraryGuard::Reassert() {
  if (state.depth > 0) hw::x86::DisableInterrupts();
}

}  // namespace vorn
