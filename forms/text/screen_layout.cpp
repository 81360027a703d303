#include "forms/text/screen_layout.h"

#include "core/post/post_screen.h"
#include "core/screen/screen_buffer.h"

namespace vorn::engine::ui {
namespace {

constexpr uint8_t kWhite = 0x0F;
constexpr uint8_t kGrey = 0x07;
constexpr uint8_t kBlue = 0x01;
constexpr uint8_t kOnBlue = 0x10;
constexpr uint8_t kOnGrey = 0x70;

constexpr ScreenLayout kLayout80x24 = {{
    {FrameType::Title, true, false, 80, 1, 0, 0, kWhite, kOnBlue},
    {FrameType::SubTitle, true, false, 80, 1, 1, 0, kGrey, kOnBlue},
    {FrameType::Main, true, false, 51, 20, 3, 1, kBlue, kOnGrey},
    {FrameType::Help, true, false, 25, 9, 3, 54, kBlue, kOnGrey},
    {FrameType::Navigation, true, false, 25, 9, 13, 54, kBlue, kOnGrey},
    {FrameType::StatusLine, true, false, 80, 1, 23, 0, kGrey, kOnBlue},
}};

constexpr ScreenLayout kLayout100x31 = {{
    {FrameType::Title, true, false, 100, 1, 0, 0, kWhite, kOnBlue},
    {FrameType::SubTitle, true, false, 100, 1, 1, 0, kGrey, kOnBlue},
    {FrameType::Main, true, false, 64, 26, 3, 1, kBlue, kOnGrey},
    {FrameType::Help, true, false, 32, 11, 3, 67, kBlue, kOnGrey},
    {FrameType::Navigation, true, false, 32, 13, 16, 67, kBlue, kOnGrey},
    {FrameType::StatusLine, true, false, 100, 1, 30, 0, kGrey, kOnBlue},
}};

constexpr uint8_t kControlMargin = 2;
constexpr uint8_t kPromptMargin = 2;
constexpr uint8_t kValueColumn80 = 24;
constexpr uint8_t kValueColumn100 = 37;
constexpr uint32_t kWideScreenColumns = 100;

}  // namespace

namespace {
const ScreenLayout* currentLayout = &kLayout80x24;
}  // namespace

const ScreenLayout& CurrentScreenLayout() { return *currentLayout; }

void ScreenLayoutSelect(uint32_t screenColumns) {
  TextLayout& layout = EngineTextLayout();
  layout.controlMargin = kControlMargin;
  layout.promptMargin = kPromptMargin;
  const bool wide = screenColumns == kWideScreenColumns;
  layout.valueColumn = wide ? kValueColumn100 : kValueColumn80;
  currentLayout = wide ? &kLayout100x31 : &kLayout80x24;
}

void ScreenLayoutInit() {
  (void)ScreenMatchTextMode();
  ScreenLayoutSelect(EngineScreen().columns);
}

std::optional<size_t> LayoutPosition(FrameType type) {
  const ScreenLayout& frames = CurrentScreenLayout();
  for (size_t i = 0; i < frames.size(); ++i)
    if (frames[i].type == type) return i;
  return std::nullopt;
}

const FrameLayout* LayoutFrame(FrameType type) {
  const auto position = LayoutPosition(type);
  return position ? &CurrentScreenLayout()[*position] : nullptr;
}

}  // namespace vorn::engine::ui
