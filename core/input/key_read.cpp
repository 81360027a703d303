#include "core/input/key_read.h"

#include "core/util/events.h"
#include "platform/services/firmware.h"

namespace vorn::engine {
namespace {

namespace shift = efi::shift_state;

constexpr uint32_t kShiftPair = shift::kRightShift | shift::kLeftShift;
constexpr uint32_t kControlPair = shift::kRightControl | shift::kLeftControl;
constexpr uint32_t kAltPair = shift::kRightAlt | shift::kLeftAlt;
constexpr uint32_t kLogoPair = shift::kRightLogo | shift::kLeftLogo;

enum WaitIndex : uintptr_t { kKeyEvent = 0, kTimerEvent = 1 };

// How often a key event is polled where it cannot be waited for.
constexpr uint64_t kPollMicroseconds = 1'000;
constexpr uint64_t k100nsPerMicrosecond = 10;

Result<void> WaitAtApplicationLevel(efi::Event keyEvent, uint64_t wait100ns) {
  if (wait100ns == kWaitWithoutLimit) {
    uintptr_t fired = 0;
    return Check(fw::Boot().WaitForEvent(1, &keyEvent, &fired));
  }
  fw::EventHandle timer =
      TRY(TimerEventCreate(nullptr, nullptr, efi::TimerDelay::Relative, wait100ns, efi::tpl::kCallback));
  efi::Event events[] = {keyEvent, timer.get()};
  uintptr_t fired = 0;
  TRY_STATUS(fw::Boot().WaitForEvent(2, events, &fired));
  if (fired == kTimerEvent) return Fail(status::kNotReady);
  return Ok();
}

Result<void> PollAboveApplicationLevel(efi::Event keyEvent, uint64_t wait100ns) {
  for (uint64_t waited = 0;; waited += kPollMicroseconds * k100nsPerMicrosecond) {
    if (fw::Boot().CheckEvent(keyEvent) == status::kSuccess) return Ok();
    if (wait100ns != kWaitWithoutLimit && waited >= wait100ns) return Fail(status::kNotReady);
    fw::Stall(kPollMicroseconds);
  }
}

}  // namespace

Result<void> KeyEventWait(efi::Event keyEvent, uint64_t wait100ns) {
  if (fw::CurrentTpl() <= efi::tpl::kApplication) return WaitAtApplicationLevel(keyEvent, wait100ns);
  return PollAboveApplicationLevel(keyEvent, wait100ns);
}

Result<efi::KeyCodeRecord> KeyReadWithTimeout() {
  auto* input =
      TRY(fw::HandleProtocol<efi::KeyCodeInputProtocol>(fw::System().consoleInHandle, efi::kKeyCodeInputProtocolGuid));
  TRY(KeyEventWait(input->waitForKey, kKeyWait100ns));

  efi::KeyCodeRecord key{};
  TRY_STATUS(input->ReadKey(input, &key));
  if (key.IsStateChangeOnly()) return Fail(status::kNotReady);

  // Keys typed ahead are dropped, so that one press does not act twice.
  for (;;) {
    efi::KeyCodeRecord extra{};
    if (efi::IsError(input->ReadKey(input, &extra))) break;
    if (extra.key.scanCode == efi::scan::kNull && extra.key.unicodeChar == 0) break;
  }
  return key;
}

bool ShiftStateMatches(uint32_t actual, uint32_t wanted) {
  if ((actual & ~shift::kValid) == (wanted & ~shift::kValid)) return true;
  actual &= ~shift::kValid;
  wanted &= ~shift::kValid;
  for (uint32_t pair : {kShiftPair, kControlPair, kAltPair}) {
    if ((wanted & pair) != pair) continue;
    if ((actual & pair) == 0) return false;
    actual &= ~pair;
    wanted &= ~pair;
  }
  if ((wanted & kLogoPair) == kLogoPair)
    return (actual & kLogoPair) != 0 && (actual & ~kLogoPair) == (wanted & ~kLogoPair);
  return actual == wanted;
}

}  // namespace vorn::engine
