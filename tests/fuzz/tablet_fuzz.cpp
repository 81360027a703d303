// Reports from the USB tablet's interrupt transfers: a report is read only when whole, and what it
// yields lies on the tablet's axes with no button the pointer does not know.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "board/board_settings.h"
#include "board/tablet_report.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorn::board;
  const auto report = ParseTabletReport(vorn::Bytes(data, size));
  if (!report) return 0;
  if (report->x > kTabletAxisMax || report->y > kTabletAxisMax) std::abort();
  if ((report->buttons & ~tablet_button::kAll) != 0) std::abort();
  return 0;
}
