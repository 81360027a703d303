#include "netupdate/client/random_id.h"

#include "platform/services/firmware.h"

namespace vorn::net {

uint32_t RandomIdFromTime(const efi::Time& now) {
  const uint32_t clock =
      (uint32_t(~now.hour) & 0xFF) << 24 | uint32_t(now.day) << 16 | uint32_t(now.minute) << 8 | uint32_t(now.second);
  return clock ^ (uint32_t(now.year) << 7) ^ now.nanosecond;
}

uint32_t MakeRandomId() {
  efi::Time now{};
  fw::Runtime().GetTime(&now, nullptr);
  return RandomIdFromTime(now);
}

}  // namespace vorn::net
