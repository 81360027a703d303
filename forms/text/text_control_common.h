// What every text control of the text browser shares: its colours from the colour-scheme hook,
// its prompt text, the mapping of a key or a click on it to an engine action, its periodic
// refresh, and writing a prompt cut to one row or wrapped into a box.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/input/action_map.h"
#include "forms/text/ui_action.h"
#include "forms/text/ui_memo.h"
#include "forms/text/ui_object.h"

namespace vorn::engine::ui {

// Entry n (1 to 15) of the colour scheme as the hook hands it out now.
uint8_t SchemeColor(size_t entry);

// The text of a string of the control's package; one blank when it is missing.
std::u16string ControlString(const ControlRecord& record, efi::StringId token);
// The prompt of the control's opcode.
std::u16string ControlPrompt(const ControlRecord& record);

// The action a key means, or for a click inside the control that the click map reads as Enter,
// Enter; anything else None.
EngineAction ControlActionOf(const UiControl& control, const ActionRecord& action);
uint32_t KeyActionOf(const efi::KeyCodeRecord& key);
bool ClickInside(const UiControl& control, const ClickRecord& click);

// A control's refresh interval in timer ticks (RecordRefreshCount); counted down by timer actions.
class RefreshCountdown {
 public:
  void Reset(const ControlRecord& record) { count_ = RecordRefreshCount(record); }
  // Counts one tick down; true (and restarted) when the interval is over.
  bool Tick(const ControlRecord& record);

 private:
  uint8_t count_ = 0;
};

// Writes a prompt: cut to `width` columns on one row for a control one row high, else wrapped
// into `width` x height.
void DrawPrompt(const UiControl& control, std::u16string_view text, uint16_t width, uint8_t attribute);
// The rows the text takes wrapped to `width`; at least 1.
uint16_t WrappedLines(std::u16string_view text, uint16_t width);
// A text cut to `width` columns, ending in "..." when it was longer.
std::u16string CutWithEllipsis(std::u16string_view text, uint32_t width);

void MarkControlRows(const UiControl& control);

// Shows "Invalid Input Range" in the engine's error box and waits for it to be closed.
void ShowInputRangeError();

// The control of the text browser's current page main frame for a question; null when there is
// none (or no text browser runs). A driver callback may rebuild a page, so a control that called
// one looks itself up again.
UiControl* PageControlFind(EngineControlType type, efi::HiiHandle handle, efi::QuestionId questionId);

// True while a control of the text browser's current page edits its value or shows its popup;
// false without a text browser.
bool CurrentPageHasActiveControl();

}  // namespace vorn::engine::ui
