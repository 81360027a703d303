#include "platform/runtime/stack_gauge.h"

#include "platform/services/hob_list.h"

namespace vorn::runtime {
namespace {

constexpr uint8_t kPaintByte = 0x5A;
// The lowest page is left alone: the firmware may keep it as a guard.
constexpr uint64_t kGuardBytes = 4096;
// Nor is the stretch just below the painting frame, where its own calls and interrupts land.
constexpr uint64_t kFrameMargin = 1024;

struct Gauge {
  fw::MemoryRange stack;
  uint64_t armedAt = 0;  // the arming frame
  uint64_t paintFrom = 0;
  uint64_t paintTo = 0;
  bool armed = false;
  efi::Status unarmed = efi::status::kNotStarted;
};

Gauge& TheGauge() {
  static Gauge gauge;
  return gauge;
}

[[gnu::noinline]] uint64_t CurrentStackAddress() {
  volatile uint8_t here = 0;
  // The address is the measure; nothing reads through it.
  return reinterpret_cast<uintptr_t>(&here);  // NOLINT(clang-analyzer-core.StackAddressEscape)
}

// Writing and reading the free stack below the live frames is the point here.
[[gnu::noinline, gnu::no_sanitize_address]] void Paint(uint64_t from, uint64_t to) {
  for (auto* byte = reinterpret_cast<volatile uint8_t*>(from); byte < reinterpret_cast<volatile uint8_t*>(to); ++byte)
    *byte = kPaintByte;
}

[[gnu::noinline, gnu::no_sanitize_address]] uint64_t LowestUsed(uint64_t from, uint64_t to) {
  auto* byte = reinterpret_cast<const volatile uint8_t*>(from);
  while (byte < reinterpret_cast<const volatile uint8_t*>(to) && *byte == kPaintByte) ++byte;
  return reinterpret_cast<uintptr_t>(byte);
}

}  // namespace

void StackGaugeArm() {
  Gauge& gauge = TheGauge();
  if (gauge.armed) return;
  const uint64_t here = CurrentStackAddress();
  const auto stack = fw::BootServiceStack(here);
  if (!stack) {
    gauge.unarmed = stack.status();
    return;
  }
  if (here - stack->base < kGuardBytes + 2 * kFrameMargin) {
    gauge.unarmed = efi::status::kBufferTooSmall;
    return;
  }
  gauge = Gauge{.stack = *stack,
                .armedAt = here,
                .paintFrom = stack->base + kGuardBytes,
                .paintTo = here - kFrameMargin,
                .armed = true};
  Paint(gauge.paintFrom, gauge.paintTo);
}

Result<StackDepth> StackGaugeRead() {
  const Gauge& gauge = TheGauge();
  if (!gauge.armed) return Fail(gauge.unarmed);
  const uint64_t lowest = LowestUsed(gauge.paintFrom, gauge.paintTo);
  return StackDepth{
      .size = gauge.stack.length, .deepest = gauge.stack.End() - lowest, .deepestSinceArm = gauge.armedAt - lowest};
}

}  // namespace vorn::runtime
