#include "forms/text/ui_memo.h"

#include <algorithm>

#include "core/hii/hii_strings.h"
#include "core/hooks/hook_table.h"
#include "core/input/action_map.h"
#include "core/screen/text_layout.h"
#include "forms/logic/condition_state.h"
#include "forms/records/ifr_accessors.h"
#include "forms/text/ui_action.h"

namespace vorn::engine::ui {
namespace {

constexpr size_t kMemoBackgroundEntry = 1;
constexpr uint8_t kGreyForeground = efi::text_color::kDarkGray;
constexpr uint32_t kScrollUpAction = Code(EngineAction::LetterK);
constexpr uint32_t kScrollDownAction = Code(EngineAction::LetterM);

std::u16string_view LineAt(std::u16string_view wrapped, uint16_t index) {
  for (uint16_t i = 0; i < index; ++i) {
    const size_t end = wrapped.find(u'\n');
    if (end == std::u16string_view::npos) return {};
    wrapped.remove_prefix(end + 1);
  }
  return wrapped.substr(0, wrapped.find(u'\n'));
}

}  // namespace

uint8_t RecordRefreshCount(const ControlRecord& record) {
  return uint8_t((record.flags & control_flag::kRefreshCountMask) >> control_flag::kRefreshCountShift);
}

Result<void> UiMemo::Initialize(const ControlRecord& record) {
  TRY(UiControl::Initialize(record));
  uint8_t background = 0;
  HookGetColorScheme(ColorSchemeRequest().Want(kMemoBackgroundEntry, &background));
  TRY(UiControl::SetAttributes(0, background));
  justification_ = TextAlign::Left;
  firstLine_ = 0;
  refreshCountdown_ = RecordRefreshCount(record);
  return Ok();
}

Result<void> UiMemo::SetCallback(void*, UiCallback, void*) { return Fail(status::kUnsupported); }
Result<void> UiMemo::SetFocus(bool) { return Fail(status::kUnsupported); }

Result<void> UiMemo::SetDimensions(uint16_t width, uint16_t height) {
  TRY(UiControl::SetDimensions(width, height));
  blankLine_.assign(width, kBlankCell);
  return Ok();
}

Result<void> UiMemo::SetJustify(uint8_t justification) {
  if (justification > uint8_t(TextAlign::Right)) return Fail(status::kInvalidParameter);
  justification_ = TextAlign(justification);
  return Ok();
}

std::optional<std::u16string> UiMemo::Text() const {
  const efi::StringId token = IfrGetTitleToken(ControlOpcode(Record()));
  return HiiStringGet(Record().hiiHandle, token);
}

Result<void> UiMemo::Draw() {
  const ConditionState state = ControlGetConditionState(Record());
  if (state != ConditionState::Normal && state != ConditionState::GrayedOut) return Fail(status::kUnsupported);
  const uint8_t foreground = state == ConditionState::GrayedOut ? kGreyForeground : Foreground();
  const auto text = Text();
  if (!text || text->empty()) return Fail(status::kOutOfResources);

  for (uint16_t i = 0; i < Height(); ++i) ScreenWriteString(Column(), Row() + i, blankLine_, Attribute());
  const WrappedText wrapped = TRY(TextWrapToWidth(*text, Width()));
  if (wrapped.lineCount == 0) return Fail(status::kOutOfResources);

  const bool scrolls = InHelpFrame() && wrapped.lineCount > Height();
  if (scrolls)
    firstLine_ = std::min<uint16_t>(firstLine_, wrapped.lineCount - Height());
  else
    firstLine_ = 0;
  uint16_t visible = scrolls ? Height() : wrapped.lineCount;
  if (lineLimit_ != 0) visible = std::min(visible, lineLimit_);
  const uint8_t attribute = Background() | foreground;
  for (uint16_t i = 0; i < visible; ++i)
    ScreenWriteAligned(Column(), Column() + Width(), Row() + i, justification_, LineAt(wrapped.View(), firstLine_ + i),
                       attribute);
  if (InHelpFrame() && !scrolls) ScreenFillRect(Column() + Width(), Row(), 1, Height(), Attribute());
  linesShown_ = visible;
  ScreenMarkDirty(Row(), Row() + std::max<uint16_t>(visible, Height()));
  if (scrolls) ScreenFlush();
  return Ok();
}

Result<void> UiMemo::HandleAction(UiAction& action) {
  const ActionRecord& record = action.Record();
  if (record.IsTimer()) {
    if (refreshCountdown_ == 0) return Fail(status::kUnsupported);
    if (--refreshCountdown_ == 0) {
      refreshCountdown_ = RecordRefreshCount(Record());
      return Ok();
    }
    return Fail(status::kUnsupported);
  }
  if (!record.IsKey() || !InHelpFrame()) return Fail(status::kUnsupported);
  const uint32_t code = HookMapKeyToAction(record.key, KeyToAction);
  if (code == kScrollUpAction) {
    if (firstLine_ > 0) --firstLine_;
  } else if (code == kScrollDownAction) {
    ++firstLine_;  // Draw keeps it within the text
  } else {
    return Fail(status::kUnsupported);
  }
  return Draw();
}

Result<uint16_t> UiMemo::GetControlHeight(const FrameLayout* frame) {
  if (frame != nullptr) TRY(SetDimensions(frame->width - EngineTextLayout().controlMargin - 2, Height()));
  const auto text = Text();
  if (!text) return Fail(status::kOutOfResources);
  const WrappedText wrapped = TRY(TextWrapToWidth(*text, Width()));
  return wrapped.lineCount;
}

}  // namespace vorn::engine::ui
