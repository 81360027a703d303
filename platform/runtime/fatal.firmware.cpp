/*
 * Sends the reason out as debug text once the services are bound, then stops the processor for
 * good.
 */
#include "platform/runtime/fatal.h"

#include "platform/services/firmware.h"
#include "platform/services/status_code.h"

namespace vorn::runtime {

void Fatal(const char* why) {
  if (fw::IsBound()) {
    (void)ReportDebugText("vorn: fatal: ");
    (void)ReportDebugText(why);
    (void)ReportDebugText("\n");
  }
  // cli does not mask an NMI, which ends hlt, so the loop halts again.
  for (;;) asm volatile("cli\n\thlt");
}

}  // namespace vorn::runtime
