// Where the text browser puts things: the six frames of a text page (title, sub-title, main area,
// help, navigation, status line) for the two text screens the engine draws, 80x24 and 100x31, and
// the few column offsets every text control uses. The layout is chosen once a text display
// starts, by the screen's width.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "forms/text/ui_object.h"

namespace vorn::engine::ui {

inline constexpr size_t kFramesPerPage = 6;
using ScreenLayout = std::array<FrameLayout, kFramesPerPage>;

// The frame table in use; the control offsets that go with it are EngineTextLayout()'s.
const ScreenLayout& CurrentScreenLayout();

// Picks the frame table and the control offsets for the engine's text screen, and the console's
// text mode to match it.
void ScreenLayoutInit();
// The same choice without touching the console (host tests, and the choice itself).
void ScreenLayoutSelect(uint32_t screenColumns);

// The position of a frame type among the current layout's six; nothing when absent.
std::optional<size_t> LayoutPosition(FrameType type);
const FrameLayout* LayoutFrame(FrameType type);

}  // namespace vorn::engine::ui
