// What choosing a special control on a text page does: the setup data marks such a control by a
// hidden condition on a question of one of its special variables, and the value compared is the
// argument of the action (a boot entry, a keyed action of the front end, a driver's question, a
// legacy group, a drive, a driver-health controller), or the control boots a firmware-volume file
// or one of a list of file paths.
#pragma once

#include "forms/text/ui_object.h"

namespace vorn::engine::ui {

// Carries the control's action out; true when the action took the event over (a boot was started
// or a keyed action ran), false for other actions and for controls that are not special.
bool SpecialControlExecute(UiControl& control);

}  // namespace vorn::engine::ui
