#include "forms/text/ui_popup.h"

#include <algorithm>

#include "core/screen/screen_buffer.h"
#include "core/screen/text_layout.h"
#include "core/util/text.h"
#include "forms/records/ifr_accessors.h"

namespace vorn::engine::ui {
namespace {

constexpr uint16_t kNarrowedMargin = 10;  // a box wider than the screen keeps this much free
constexpr uint16_t kTitleBoxHeight = 3;
constexpr uint8_t kOneOfControlType = 6;

bool OpcodeIs(const ControlRecord& record, ifr::Opcode code) { return ControlOpcode(record).Is(code); }

}  // namespace

std::u16string TextCutWithDots(std::u16string_view text, uint32_t width) {
  if (TextColumns(text) <= width) return std::u16string(text);
  const uint16_t fits = TextCharsInWidth(text, width);
  const size_t kept = fits > 4 ? fits - 4 : 0;
  std::u16string cut(text.substr(0, kept));
  const size_t dots = std::min<size_t>(3, cut.size());
  cut.replace(cut.size() - dots, dots, dots, u'.');
  return cut;
}

Result<void> UiPopup::Initialize(const ControlRecord& record) {
  TRY(UiControl::Initialize(record));
  initialised_ = true;
  return Ok();
}

void UiPopup::Centre() {
  const TextScreenState& screen = EngineScreen();
  uint16_t width = Width();
  if (width > screen.columns) width = uint16_t(screen.columns - kNarrowedMargin);
  // A box taller than the screen would be placed above its first row.
  const uint16_t height = uint16_t(std::min<uint32_t>(Height(), screen.rows));
  (void)UiControl::SetDimensions(width, height);
  (void)UiControl::SetPosition(uint16_t((screen.columns - width) / 2), uint16_t((screen.rows - height) / 2));
}

void UiPopup::DrawTitleLine(std::u16string_view text, uint32_t row) {
  const ControlRecord& record = Record();
  std::u16string shown(text);
  if (uint8_t(record.Type()) == kOneOfControlType || OpcodeIs(record, ifr::Opcode::String) ||
      OpcodeIs(record, ifr::Opcode::Ref))
    shown = StripColorEscapes(shown);
  if (OpcodeIs(record, ifr::Opcode::Password) || OpcodeIs(record, ifr::Opcode::String)) {
    const uint16_t width = Width() > 3 ? uint16_t(Width() - 3) : 1;
    const uint32_t lines = uint32_t((shown.size() + Width() - 1) / std::max<uint16_t>(Width(), 1));
    ScreenWriteLines(Column() + 2, row, width, lines, shown, Attribute());
    return;
  }
  const std::u16string line = u" " + TextCutWithDots(shown, Width()) + u" ";
  ScreenWriteAligned(0, EngineScreen().columns, row, TextAlign::Centre, line, Attribute());
}

uint16_t UiPopup::HelpLines() const {
  if (help_.empty()) return 0;
  uint16_t lines = 1;
  for (size_t i = 0; i < help_.size(); ++i) {
    if (help_[i] == u'\r' && i + 1 < help_.size() && help_[i + 1] == u'\n') ++i;
    if (help_[i] == u'\r' || help_[i] == u'\n') ++lines;
  }
  return lines;
}

Result<void> UiPopup::Draw() {
  Centre();
  if (!helpArea_) {
    ScreenDrawBox(Column(), Row(), Width(), Height(), Attribute(), frame_, true);
    DrawTitleLine(title_, Row());
    return Ok();
  }
  DrawWithHelpArea();
  return Ok();
}

void UiPopup::DrawWithHelpArea() {
  const uint16_t helpRows = help_.empty() ? 0 : uint16_t(HelpLines() + 1);
  const uint16_t titleRows = title_.empty() ? 0 : 2;
  const uint32_t top = Row() >= titleRows ? Row() - titleRows : 0;
  const uint32_t total = titleRows + Height() + helpRows;
  ScreenFillRect(Column(), top, Width(), total, Attribute());
  if (!title_.empty()) ScreenDrawFrame(Column(), top, Width(), kTitleBoxHeight);
  if (!help_.empty()) ScreenDrawFrame(Column(), Row() + Height() - 1, Width(), helpRows + 1);
  ScreenDrawFrame(Column(), top, Width(), total);
  if (!title_.empty()) DrawTitleLine(title_, Row() - 1);

  std::u16string_view rest = help_;
  for (uint16_t i = 0; !help_.empty() && i < HelpLines(); ++i) {
    const size_t end = rest.find_first_of(u"\r\n");
    std::u16string_view line = rest.substr(0, end);
    const uint16_t inner = Width() > 2 ? uint16_t(Width() - 2) : 0;
    const std::u16string shown = TextColumns(line) > inner ? TextCutWithDots(line, Width() - 5) : std::u16string(line);
    ScreenWriteAligned(0, EngineScreen().columns, Row() + Height() + i, TextAlign::Centre, u" " + shown + u" ",
                       Attribute());
    if (end == std::u16string_view::npos) break;
    rest.remove_prefix(end + (rest.substr(end, 2) == u"\r\n" ? 2 : 1));
  }
}

}  // namespace vorn::engine::ui
