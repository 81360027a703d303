// How deep the boot-service stack goes while the driver runs. At entry the free part of the stack
// below the entry's frame is filled with a pattern; later the lowest byte that no longer holds it
// marks the deepest use since. Interrupts run on the same stack, so their frames count too. Where
// the firmware does not say where its stack lies (the host), the gauge stays unarmed.
#pragma once

#include <cstdint>

#include "platform/base/result.h"

namespace vorn::runtime {

struct StackDepth {
  uint64_t size = 0;             // the whole boot-service stack
  uint64_t deepest = 0;          // from its top to the lowest byte used, the callers' frames included
  uint64_t deepestSinceArm = 0;  // from the frame that armed the gauge to the lowest byte used
};

// Paints the stack below the caller; the second call and later ones change nothing.
void StackGaugeArm();

// The figures since the gauge was armed; why it is not, when it is not (NotFound: the firmware
// names no stack that holds the arming frame; BufferTooSmall: too little of it was free).
Result<StackDepth> StackGaugeRead();

}  // namespace vorn::runtime
