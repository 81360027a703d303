#include "forms/text/ui_object.h"

namespace vorn::engine::ui {

TextLayout& EngineTextLayout() {
  static TextLayout layout;
  return layout;
}

Result<void> UiObject::HandleAction(UiAction&) { return Fail(status::kUnsupported); }

Result<void> UiObject::SetCallback(void* context, UiCallback function, void* argument) {
  context_ = context;
  callback_ = function;
  argument_ = argument;
  return Ok();
}

Result<void> UiControl::Initialize(const ControlRecord& record) {
  if (record.opcode == 0 || (record.flags & control_flag::kValid) == 0) return Fail(status::kUnsupported);
  record_ = record;
  return Ok();
}

Result<void> UiControl::SetFocus(bool) { return Fail(status::kUnsupported); }

Result<void> UiControl::SetPosition(uint16_t column, uint16_t row) {
  column_ = column;
  row_ = row;
  return Ok();
}

Result<void> UiControl::SetDimensions(uint16_t width, uint16_t height) {
  width_ = width;
  height_ = height;
  return Ok();
}

Result<void> UiControl::SetAttributes(uint8_t foreground, uint8_t background) {
  if (foreground != 0) foreground_ = foreground;
  if (background != 0) background_ = background;
  return Ok();
}

Result<uint16_t> UiControl::GetControlHeight(const FrameLayout*) { return Fail(status::kUnsupported); }

}  // namespace vorn::engine::ui
