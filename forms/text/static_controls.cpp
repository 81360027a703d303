#include "forms/text/static_controls.h"

#include <algorithm>

#include "core/hii/hii_strings.h"
#include "core/screen/screen_buffer.h"
#include "core/screen/text_layout.h"
#include "core/variables/var_cache_state.h"
#include "forms/logic/condition_state.h"
#include "forms/logic/driver_callback.h"
#include "forms/pages/page_walks.h"
#include "forms/records/form_tables.h"
#include "forms/records/ifr_accessors.h"
#include "forms/text/control_callback.h"
#include "forms/text/screen_layout.h"
#include "forms/text/special_control.h"
#include "forms/text/text_application.h"
#include "forms/values/question_values.h"
#include "platform/base/format.h"

namespace vorn::engine::ui {
namespace {

constexpr size_t kColorFocusedBackground = 5;
constexpr size_t kColorBackground = 7;
constexpr size_t kColorLabelFocused = 10;
constexpr size_t kColorLabelNormal = 11;
constexpr size_t kColorSubmenuForeground = 2;
constexpr size_t kColorPlainBackground = 1;
constexpr size_t kColorCurrentTabForeground = 4;
constexpr size_t kColorCurrentTabBackground = 3;
constexpr size_t kColorOtherTabForeground = 15;
constexpr size_t kColorOtherTabBackground = 14;
constexpr uint8_t kGreyForeground = 0x08;
constexpr char16_t kSubmenuMarker = u'\u25BA';
constexpr char16_t kMoreTabsLeft = u'\u25C4';
constexpr char16_t kMoreTabsRight = u'\u25BA';
// An ACTION inside a SUPPRESS_IF comparing with this value asks its driver on every refresh.
constexpr uint16_t kPromptRefreshCompareValue = 11;

bool Greyed(const ControlRecord& record) { return ControlGetConditionState(record) == ConditionState::GrayedOut; }

// Hidden controls draw nothing.
Result<void> DrawableState(const ControlRecord& record) {
  const ConditionState state = ControlGetConditionState(record);
  if (state == ConditionState::Normal || state == ConditionState::GrayedOut) return Ok();
  return Fail(status::kUnsupported);
}

bool Interactive(const ControlRecord& record) { return (record.flags & control_flag::kInteractive) != 0; }

void MarkResetRequired(const ControlRecord& record) {
  if ((record.flags & control_flag::kResetRequired) != 0) EngineVariables().setupChangedFlag = true;
}

PageJumpData* CallbackData(UiControl& control) { return static_cast<PageJumpData*>(control.CallbackArgument()); }

}  // namespace

// ---- Prompt controls ------------------------------------------------------------------------------

Result<void> UiTextLineControl::Initialize(const ControlRecord& record) {
  TRY(UiPromptControl::Initialize(record));
  refresh_.Reset(Record());
  return Ok();
}

Result<void> UiTextLineControl::Draw() {
  const auto state = DrawableState();
  if (!state) return Fail(status::kUnsupported);
  uint8_t attribute = Focused() ? FocusedAttribute() : Attribute();
  if (*state == ConditionState::GrayedOut) attribute = (attribute & 0xF0) | kGreyForeground;
  DrawPrompt(*this, PromptText(), Width(), attribute);
  MarkControlRows(*this);
  return Ok();
}

Result<uint16_t> UiTextLineControl::GetControlHeight(const FrameLayout* frame) {
  const uint16_t width = frame != nullptr && frame->width > 2 ? uint16_t(frame->width - 2) : Width();
  return WrappedLines(PromptText(), width);
}

Result<void> UiLabelControl::Initialize(const ControlRecord& record) {
  TRY(UiTextLineControl::Initialize(record));
  // An engine line's opcode is its text record, which names the help.
  if (const auto* line = reinterpret_cast<const EngineTextLine*>(uintptr_t(Record().opcode)))
    Record().helpToken = line->help;
  return Ok();
}

std::u16string UiLabelControl::PromptText() const {
  const auto* line = reinterpret_cast<const EngineTextLine*>(uintptr_t(Record().opcode));
  return ControlString(Record(), line != nullptr ? line->prompt : 0);
}

Result<void> UiLabelControl::HandleAction(UiAction& action) {
  if (!action.Record().IsKey() || EngineAction(KeyActionOf(action.Record().key)) != EngineAction::Enter)
    return Fail(status::kUnsupported);
  NotifyCallback(CallbackArgument());
  return Ok();
}

Result<void> UiActionControl::HandleAction(UiAction& action) {
  const ActionRecord& record = action.Record();
  if (record.IsTimer()) {
    if (!refresh_.Tick(Record())) return Fail(status::kUnsupported);
    const IfrOp op = ControlOpcode(Record());
    if (Interactive(Record()) &&
        IfrSuppressIfCompareValue(ControlCondition(Record()), op) == kPromptRefreshCompareValue)
      return ControlInvokePromptCallback(Record(), Record().questionId);
    return Ok();
  }
  if (ControlActionOf(*this, record) != EngineAction::Enter) return Fail(status::kUnsupported);
  MarkResetRequired(Record());
  (void)ActionRouteQuestionConfig(&Record());
  if (Interactive(Record())) {
    CallbackSaveOldValue(nullptr);
    (void)ControlInvokeCallback(Record(), Record().questionId, efi::browser_action::kChanging);
  }
  return Ok();
}

Result<void> UiResetButtonControl::HandleAction(UiAction& action) {
  if (ControlActionOf(*this, action.Record()) != EngineAction::Enter) return Fail(status::kUnsupported);
  const IfrOp op = ControlOpcode(Record());
  if (!op.Is(Opcode::ResetButton)) return Fail(status::kUnsupported);
  return PageDefaultsLoadById(Record(), op.Read<efi::DefaultId>(offsetof(ifr::ResetButton, defaultId)));
}

// ---- TEXT -----------------------------------------------------------------------------------------

Result<void> UiTextControl::Initialize(const ControlRecord& record) {
  TRY(UiControl::Initialize(record));
  if (Record().helpToken == 0) Record().helpToken = IfrGetHelpToken(ControlOpcode(Record()));
  refresh_.Reset(Record());
  valueColumn_ = EngineTextLayout().valueColumn;
  TRY(SetAttributes(kGreyForeground, SchemeColor(kColorPlainBackground)));
  ReadTexts();
  return Ok();
}

void UiTextControl::ReadTexts() {
  const IfrOp op = ControlOpcode(Record());
  const efi::StringId second = op.Is(Opcode::Text) ? op.Read<efi::StringId>(offsetof(ifr::Text, textTwo)) : 0;
  const efi::StringId prompt = op.Is(Opcode::Text) ? op.Read<efi::StringId>(ifr::kPromptOffset) : Record().promptToken;
  (void)SetTexts(HiiStringGet(Record().hiiHandle, prompt),
                 second != 0 ? HiiStringGet(Record().hiiHandle, second) : std::u16string());
}

Result<void> UiTextControl::SetTexts(std::optional<std::u16string> prompt, std::optional<std::u16string> text) {
  if (prompt) prompt_ = std::move(*prompt);
  if (text) text_ = std::move(*text);
  return Ok();
}

Result<void> UiTextControl::Draw() {
  TRY(DrawableState(Record()));
  ReadTexts();
  if (prompt_.empty()) return Fail(status::kUnsupported);
  DrawPrompt(*this, prompt_, valueColumn_, Attribute());
  const uint32_t room = Width() > valueColumn_ + 2 ? uint32_t(Width() - valueColumn_ - 2) : 0;
  if (Height() <= 1)
    ScreenWriteString(Column() + valueColumn_, Row(), CutWithEllipsis(text_, room), Attribute());
  else
    ScreenWriteLines(Column() + valueColumn_, Row(), uint16_t(room), Height(), text_, Attribute());
  MarkControlRows(*this);
  return Ok();
}

Result<void> UiTextControl::HandleAction(UiAction& action) {
  if (!action.Record().IsTimer() || RecordRefreshCount(Record()) == 0) return Fail(status::kUnsupported);
  return refresh_.Tick(Record()) ? Result<void>(Ok()) : Result<void>(Fail(status::kUnsupported));
}

Result<uint16_t> UiTextControl::GetControlHeight(const FrameLayout* frame) {
  const FrameLayout& f = frame != nullptr ? *frame : FrameLayout{};
  const int textWidth = int(f.width) - valueColumn_ - 2;
  const int promptWidth = int(valueColumn_) - f.left - EngineTextLayout().controlMargin;
  return std::max(WrappedLines(text_, uint16_t(std::max(textWidth, 1))),
                  WrappedLines(prompt_, uint16_t(std::max(promptWidth, 1))));
}

// ---- REF ------------------------------------------------------------------------------------------

Result<void> UiSubmenuControl::Initialize(const ControlRecord& record) {
  TRY(UiControl::Initialize(record));
  Record().helpToken = IfrGetHelpToken(ControlOpcode(Record()));
  refresh_.Reset(Record());
  StoreFocus(false);
  labelFocused_ = SchemeColor(kColorLabelFocused);
  labelNormal_ = SchemeColor(kColorLabelNormal);
  return SetAttributes(SchemeColor(kColorSubmenuForeground), SchemeColor(kColorPlainBackground));
}

std::u16string UiSubmenuControl::MarkedPrompt() const {
  return WideFormat(u"%c %s", kSubmenuMarker, ControlPrompt(Record()));
}

Result<void> UiSubmenuControl::Draw() {
  TRY(DrawableState(Record()));
  uint8_t label = Focused() ? labelFocused_ : labelNormal_;
  if (!Focused() && Greyed(Record())) label = kGreyForeground;
  const uint8_t attribute = label | (Focused() ? SchemeColor(kColorFocusedBackground) : SchemeColor(kColorBackground));
  const uint16_t markColumn = Column() >= 2 ? uint16_t(Column() - 2) : Column();
  if (Height() <= 1) {
    ScreenWriteString(markColumn, Row(), CutWithEllipsis(MarkedPrompt(), Width()), attribute);
  } else {
    ScreenWriteLines(Column(), Row(), Width(), Height(), ControlPrompt(Record()), attribute);
    ScreenWriteString(markColumn, Row(), WideFormat(u"%c ", kSubmenuMarker), attribute);
  }
  MarkControlRows(*this);
  return Ok();
}

Result<void> UiSubmenuControl::SetFocus(bool focused) {
  if (focused && ControlGetConditionState(Record()) != ConditionState::Normal) return Fail(status::kUnsupported);
  StoreFocus(focused);
  return Ok();
}

Result<uint16_t> UiSubmenuControl::GetControlHeight(const FrameLayout* frame) {
  const uint16_t width = frame != nullptr && frame->width > EngineTextLayout().controlMargin
                             ? uint16_t(frame->width - EngineTextLayout().controlMargin)
                             : Width();
  return WrappedLines(MarkedPrompt(), width);
}

Result<void> UiSubmenuControl::HandleAction(UiAction& action) {
  const ActionRecord& record = action.Record();
  if (record.IsTimer()) {
    return refresh_.Tick(Record()) ? Result<void>(Ok()) : Result<void>(Fail(status::kUnsupported));
  }
  if (!Focused() || ControlActionOf(*this, record) != EngineAction::Enter) return Fail(status::kUnsupported);
  PageJumpData* data = CallbackData(*this);
  if (HasCallback() && data != nullptr) {
    data->pageIndex = Record().refPageIndex;
    CallbackSaveOldValue(nullptr);
    NotifyCallback(data);
  }
  UiControl* chosen = this;
  if (Interactive(Record())) {
    const efi::HiiHandle handle = Record().hiiHandle;
    const efi::QuestionId questionId = Record().questionId;
    const auto changed = ControlInvokeCallback(Record(), questionId, efi::browser_action::kChanging);
    if (!changed && changed.status() != status::kUnsupported) {
      if (HasCallback() && data != nullptr) {
        data->pageIndex = Record().pageIndex;
        NotifyCallback(data);
      }
      return Ok();
    }
    // The driver may have rebuilt the page, and this control with it.
    chosen = PageControlFind(EngineControlType::Submenu, handle, questionId);
    if (chosen == nullptr) return Ok();
  }
  static_cast<void>(SpecialControlExecute(*chosen));
  return Ok();
}

// ---- Page tabs ------------------------------------------------------------------------------------

Result<void> UiTabBarControl::Initialize(const ControlRecord& record) {
  TRY(UiControl::Initialize(record));
  currentAttribute_ = SchemeColor(kColorCurrentTabForeground) | SchemeColor(kColorCurrentTabBackground);
  otherAttribute_ = SchemeColor(kColorOtherTabForeground) | SchemeColor(kColorOtherTabBackground);
  CollectTabs();
  return Ok();
}

void UiTabBarControl::CollectTabs() {
  tabs_.clear();
  current_ = 0;
  subPage_ = false;
  const uint32_t count = Forms().PageCount();
  uint32_t top = Record().pageIndex;
  for (uint32_t guard = 0; guard < count; ++guard) {
    const PageRecord* page = Forms().Page(top);
    if (page == nullptr || page->parentIndex == 0 || page->parentIndex == top) break;
    subPage_ = true;
    top = page->parentIndex;
  }
  for (uint32_t i = 1; i < count; ++i) {
    const PageRecord* page = Forms().Page(i);
    if (page == nullptr || !PageIsLive(*page) || page->parentIndex != 0 || (page->flags & page_flag::kHidden) != 0)
      continue;
    if (page->pageIndex == top) current_ = tabs_.size();
    tabs_.push_back(Tab{page->hiiHandle, page->titleToken, uint16_t(page->pageIndex)});
  }
}

Result<void> UiTabBarControl::SetDimensions(uint16_t width, uint16_t height) {
  SetTabWidth(width);
  return UiControl::SetDimensions(tabWidth_, height);
}

Result<void> UiTabBarControl::SetFocus(bool focused) {
  StoreFocus(focused);
  return Ok();
}

Result<void> UiTabBarControl::Draw() {
  TRY(DrawableState(Record()));
  ScreenWriteString(Column(), Row(), std::u16string(tabWidth_, u' '), Attribute());
  if (tabs_.empty()) return Ok();
  const uint32_t room = tabWidth_ > 2 ? tabWidth_ - 2u : 0;
  // The groups of tabs that fit the bar side by side; the one with the current tab is shown.
  std::vector<std::u16string> titles;
  std::vector<size_t> group(tabs_.size());
  size_t groupIndex = 0;
  uint32_t used = 0;
  for (size_t i = 0; i < tabs_.size(); ++i) {
    std::u16string title = HiiStringGet(tabs_[i].handle, tabs_[i].title).value_or(u"");
    title = CutWithEllipsis(title, room > 5 ? room - 3 : room);
    const uint32_t columns = TextColumns(title) + 2;
    if (used > 0 && used + columns > room) {
      ++groupIndex;
      used = 0;
    }
    used += columns;
    group[i] = groupIndex;
    titles.push_back(std::move(title));
  }
  const size_t shown = group[current_];
  uint32_t column = Column() + 1u;
  if (shown > 0 && !subPage_) ScreenWriteString(Column(), Row(), WideFormat(u"%c ", kMoreTabsLeft), otherAttribute_);
  for (size_t i = 0; i < tabs_.size(); ++i) {
    if (group[i] != shown || (subPage_ && i != current_)) continue;
    const std::u16string text = WideFormat(u" %s ", titles[i]);
    ScreenWriteString(column, Row(), text, i == current_ ? currentAttribute_ : otherAttribute_);
    column += TextColumns(text);
  }
  if (shown < groupIndex && !subPage_)
    ScreenWriteString(EngineScreen().columns - 1, Row(), WideFormat(u"%c", kMoreTabsRight), otherAttribute_);
  MarkControlRows(*this);
  return Ok();
}

Result<void> UiTabBarControl::HandleAction(UiAction& action) {
  const ActionRecord& record = action.Record();
  if (!record.IsKey()) return Fail(status::kUnsupported);
  const PageRecord* page = CurrentTextPageRecord();
  if (page == nullptr || (page->flags & page_flag::kModalTag) != 0) return Fail(status::kUnsupported);
  const EngineAction code = EngineAction(KeyActionOf(record.key));
  if (code != EngineAction::Left && code != EngineAction::Right) return Fail(status::kUnsupported);
  if (subPage_ || tabs_.empty()) return Ok();
  const size_t next = code == EngineAction::Left ? (current_ == 0 ? tabs_.size() - 1 : current_ - 1)
                                                 : (current_ + 1 == tabs_.size() ? 0 : current_ + 1);
  if (auto* data = CallbackData(*this); HasCallback() && data != nullptr) {
    data->pageIndex = tabs_[next].pageIndex;
    NotifyCallback(data);
  }
  return Ok();
}

}  // namespace vorn::engine::ui
