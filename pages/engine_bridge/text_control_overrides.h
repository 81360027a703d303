// The graphical front end draws its own date, time and numeric editors, so when it prepares the
// engine's pages it takes the drawing and most input handling away from the engine's text
// controls of those kinds: the date and numeric controls draw nothing, the numeric one only
// refreshes, and date and time keep a simpler key handling (field moves, steps, typed digits).
// The time control keeps its own drawing.
#pragma once

#include "forms/text/date_time_control.h"
#include "forms/text/numeric_control.h"

namespace vorn::pages {

// HOOK_SETUP_PAGES_INIT handler: puts the replacements below in the classes' tables.
void GuiPatchEngineTextControls();

Result<void> GuiDateControlHandleAction(engine::ui::UiDateControl& control, engine::ui::UiAction& action);
Result<void> GuiTimeControlHandleAction(engine::ui::UiTimeControl& control, engine::ui::UiAction& action);
Result<void> GuiNumericControlHandleAction(engine::ui::UiNumericControl& control, engine::ui::UiAction& action);

}  // namespace vorn::pages
