// A driver's report on the health of the controllers it manages, and its repair operation.
#pragma once

#include "platform/uefi/base.h"
#include "platform/uefi/protocols/hii.h"

namespace efi {

inline constexpr Guid kDriverHealthProtocolGuid = {
    0x2A534210, 0x9280, 0x41D8, {0xAE, 0x79, 0xCA, 0xDA, 0x01, 0xA2, 0xB1, 0x27}};

enum class DriverHealthStatus : uint32_t {
  Healthy = 0,
  RepairRequired = 1,
  ConfigurationRequired = 2,
  Failed = 3,
  ReconnectRequired = 4,
  RebootRequired = 5,
};
inline constexpr uint32_t kDriverHealthStatusCount = 6;

// One message of a driver's list, which ends with an entry whose HII handle is null.
struct DriverHealthHiiMessage {
  HiiHandle hiiHandle;
  StringId stringId;
  uint64_t messageCode;
};
static_assert(sizeof(DriverHealthHiiMessage) == 24);

using DriverHealthRepairNotify = Status EFIAPI (*)(uintptr_t value, uintptr_t limit);

struct DriverHealthProtocol {
  Status EFIAPI (*GetHealthStatus)(DriverHealthProtocol* self, Handle controller, Handle child,
                                   DriverHealthStatus* status, DriverHealthHiiMessage** messages, void** formHiiHandle);
  Status EFIAPI (*Repair)(DriverHealthProtocol* self, Handle controller, Handle child,
                          DriverHealthRepairNotify progress);
};

}  // namespace efi
