#include "core/input/key_read.h"

#include <iterator>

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

}  // namespace

Result<efi::KeyCodeRecord> KeyReadWithTimeout() {
  auto* input =
      TRY(fw::HandleProtocol<efi::KeyCodeInputProtocol>(fw::System().consoleInHandle, efi::kKeyCodeInputProtocolGuid));
  {
    fw::EventHandle timer =
        TRY(TimerEventCreate(nullptr, nullptr, efi::TimerDelay::Relative, kKeyWait100ns, efi::tpl::kCallback));
    efi::Event events[] = {input->waitForKey, timer.get()};
    uintptr_t fired = 0;
    TRY_STATUS(fw::Boot().WaitForEvent(std::size(events), events, &fired));
    if (fired == kTimerEvent) return Fail(status::kNotReady);
  }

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
