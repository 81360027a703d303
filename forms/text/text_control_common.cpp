/*
 * Gives text controls their shared helpers: colours and strings, the mapping of input to actions,
 * the refresh countdown, and prompt measuring and writing. Lookups that fail fall back to
 * something drawable, such as one blank or one line, so callers need no error path.
 */
#include "forms/text/text_control_common.h"

#include <algorithm>

#include "core/hii/hii_strings.h"
#include "core/hooks/hook_table.h"
#include "core/screen/screen_buffer.h"
#include "core/screen/text_layout.h"
#include "forms/records/ifr_accessors.h"
#include "forms/text/ui_prompt_control.h"
#include "resources/string_tokens.h"

namespace vorn::engine::ui {
namespace {

constexpr std::u16string_view kEllipsis = u"...";
constexpr uint8_t kOkBox = 1;

}  // namespace

uint8_t SchemeColor(size_t entry) {
  // Stays 0 if the hook writes nothing.
  uint8_t value = 0;
  HookGetColorScheme(ColorSchemeRequest().Want(entry, &value));
  return value;
}

std::u16string ControlString(const ControlRecord& record, efi::StringId token) {
  auto text = HiiStringGet(record.hiiHandle, token);
  if (!text || text->empty()) return u" ";
  return std::move(*text);
}

std::u16string ControlPrompt(const ControlRecord& record) {
  // Statements (TEXT, SUBTITLE) carry their prompt in the record.
  const efi::StringId token = IfrGetPromptToken(ControlOpcode(record));
  // Records whose opcode has no prompt token use the one stored in the record.
  return ControlString(record, token != 0 ? token : record.promptToken);
}

uint32_t KeyActionOf(const efi::KeyCodeRecord& key) { return HookMapKeyToAction(key, KeyToAction); }

// The far edges are exclusive: a control at row 5 with height 2 takes rows 5 and 6.
bool ClickInside(const UiControl& control, const ClickRecord& click) {
  return click.row >= control.Row() && click.row < uint32_t(control.Row()) + control.Height() &&
         click.column >= control.Column() && click.column < uint32_t(control.Column()) + control.Width();
}

EngineAction ControlActionOf(const UiControl& control, const ActionRecord& action) {
  if (action.IsKey()) return EngineAction(KeyActionOf(action.key));
  if (!action.IsMouse()) return EngineAction::None;
  // The map gets a copy; the position test below uses the click as it came.
  ClickRecord click = action.click;
  const uint32_t code = HookMapClickToAction(click, ClickToAction);
  return code == Code(EngineAction::Enter) && ClickInside(control, action.click) ? EngineAction::Enter
                                                                                 : EngineAction::None;
}

// A count of 3 gives false, false, then true and a restart. A count of 0 does not fire until Reset
// loads another.
bool RefreshCountdown::Tick(const ControlRecord& record) {
  if (count_ == 1) {
    count_ = RecordRefreshCount(record);
    return true;
  }
  if (count_ > 0) --count_;
  return false;
}

void DrawPrompt(const UiControl& control, std::u16string_view text, uint16_t width, uint8_t attribute) {
  if (control.Height() <= 1) {
    ScreenWriteString(control.Column(), control.Row(), text.substr(0, TextCharsInWidth(text, width)), attribute);
    return;
  }
  ScreenWriteLines(control.Column(), control.Row(), width, control.Height(), text, attribute);
}

uint16_t WrappedLines(std::u16string_view text, uint16_t width) {
  if (width == 0) return 1;
  auto wrapped = TextWrapToWidth(text, width);
  if (!wrapped) return 1;
  return std::max<uint16_t>(wrapped->lineCount, 1);
}

std::u16string CutWithEllipsis(std::u16string_view text, uint32_t width) {
  if (TextColumns(text) <= width) return std::u16string(text);
  // Width 10 keeps 7 columns and adds three dots; width 2 keeps none and adds two.
  const uint32_t keep = width > kEllipsis.size() ? width - uint32_t(kEllipsis.size()) : 0;
  std::u16string cut(text.substr(0, TextCharsInWidth(text, keep)));
  cut += kEllipsis.substr(0, std::min<size_t>(kEllipsis.size(), width));
  return cut;
}

void ShowInputRangeError() { (void)EngineMessageShow(strings::kErrorTitle, strings::kInvalidInputRange, kOkBox); }

void MarkControlRows(const UiControl& control) {
  // Passes the last row itself: row 4 with height 3 gives 4 and 6. Height 0 counts as 1, so the
  // last row is not before the first.
  ScreenMarkDirty(control.Row(), control.Row() + std::max<uint16_t>(control.Height(), 1) - 1);
}

}  // namespace vorn::engine::ui
