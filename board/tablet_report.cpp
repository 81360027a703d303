#include "board/tablet_report.h"

#include <algorithm>

#include "board/board_settings.h"

namespace vorn::board {

Result<TabletReport> ParseTabletReport(Bytes raw) {
  ByteReader in(raw);
  TabletReport report;
  report.buttons = TRY(in.U8()) & tablet_button::kAll;
  report.x = std::min(TRY(in.U16()), kTabletAxisMax);
  report.y = std::min(TRY(in.U16()), kTabletAxisMax);
  report.wheel = static_cast<int8_t>(TRY(in.U8()));
  return report;
}

}  // namespace vorn::board
