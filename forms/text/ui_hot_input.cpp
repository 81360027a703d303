#include "forms/text/ui_hot_input.h"

#include "core/input/key_read.h"
#include "core/setup_data/setup_data.h"

namespace vorn::engine::ui {

Result<void> UiHotKey::Initialize(const HotKeySpec& spec) {
  key_ = spec.key;
  shiftState_ = spec.shiftState;
  tag_ = spec.tag;
  return Ok();
}

Result<void> UiHotKey::HandleAction(UiAction& action) {
  const ActionRecord& record = action.Record();
  if (!record.IsKey() || record.key.key.scanCode != key_.scanCode || record.key.key.unicodeChar != key_.unicodeChar)
    return Fail(status::kUnsupported);
  if (!ShiftStateMatches(record.key.shiftState, shiftState_)) return Fail(status::kUnsupported);
  NotifyCallback(CallbackArgument());
  action.Clear();
  return Ok();
}

Result<void> UiHotClick::Initialize(const HotClickSpec& spec) {
  area_ = spec;
  tag_ = spec.tag;
  return Ok();
}

Result<void> UiHotClick::HandleAction(UiAction& action) {
  const ActionRecord& record = action.Record();
  if (!record.IsMouse()) return Fail(status::kUnsupported);
  const auto& page = EngineTextLoop().currentPage;
  if (!page.has_value() || PageIsModal(*page)) return Fail(status::kUnsupported);
  const uint32_t column = record.click.column;
  const uint32_t row = record.click.row;
  if (column < area_.left || column > area_.right || row < area_.top || row > area_.bottom)
    return Fail(status::kUnsupported);
  NotifyCallback(CallbackArgument());
  action.Clear();
  return Ok();
}

bool PageIsModal(uint32_t pageIndex) {
  SetupData& data = EngineSetupData();
  if (!data.Ready()) return false;
  auto page = data.PageRecordGet(pageIndex);
  return page && ((*page)->flags & page_flag::kModalTag) != 0;
}

}  // namespace vorn::engine::ui
