#include "forms/text/selection_controls.h"

#include <algorithm>
#include <cstring>

#include "core/boot/boot_options.h"
#include "core/boot/legacy_device_order.h"
#include "core/hii/hii_strings.h"
#include "core/screen/screen_buffer.h"
#include "core/screen/text_layout.h"
#include "core/variables/setup_variable.h"
#include "core/variables/var_cache.h"
#include "forms/logic/condition_state.h"
#include "forms/logic/driver_callback.h"
#include "forms/text/control_callback.h"
#include "forms/text/screen_layout.h"
#include "forms/values/question_values.h"
#include "platform/base/format.h"

namespace vorn::engine::ui {
namespace {

constexpr size_t kColorLabelFocused = 10;
constexpr size_t kColorLabelNormal = 11;
constexpr size_t kColorSelectedForeground = 6;
constexpr size_t kColorSelectedBackground = 5;
constexpr size_t kColorValueForeground = 8;
constexpr size_t kColorForeground = 2;
constexpr size_t kColorBackground = 1;
constexpr uint8_t kGreyForeground = 0x08;
constexpr size_t kValueBytes = 16;
constexpr size_t kEntryBytes = sizeof(uint16_t);

bool IsOrder(uint32_t index) {
  return index == uint32_t(SetupVariable::BootOrder) || index == uint32_t(SetupVariable::DriverOrder);
}
bool IsPriority(uint32_t index) { return IsOrder(index) || index == uint32_t(SetupVariable::LegacyDeviceOrder); }

uint64_t LowBytes(const uint8_t* bytes, size_t width) {
  uint64_t value = 0;
  std::memcpy(&value, bytes, std::min<size_t>(width, sizeof(value)));
  return value;
}

ControlValueData* CallbackData(UiControl& control) {
  return static_cast<ControlValueData*>(control.CallbackArgument());
}

}  // namespace

// ---- One-of ---------------------------------------------------------------------------------------

Result<void> UiOneOfControl::Initialize(const ControlRecord& record) {
  TRY(UiControl::Initialize(record));
  if (Record().helpToken == 0) Record().helpToken = IfrGetHelpToken(ControlOpcode(Record()));
  TRY(ReadOptions());
  refresh_.Reset(Record());
  valueColumn_ = EngineTextLayout().valueColumn;
  labelFocused_ = SchemeColor(kColorLabelFocused);
  labelNormal_ = SchemeColor(kColorLabelNormal);
  selectedForeground_ = SchemeColor(kColorSelectedForeground);
  selectedBackground_ = SchemeColor(kColorSelectedBackground);
  valueForeground_ = SchemeColor(kColorValueForeground);
  return SetAttributes(SchemeColor(kColorForeground), SchemeColor(kColorBackground));
}

Result<void> UiOneOfControl::ReadOptions() {
  OptionList list = TRY(IfrGetOptionList(Record()));
  options_.clear();
  for (size_t i = 0; i < list.Count(); ++i) options_.push_back(Option{list.strings[i], list.values[i]});
  stringsHandle_ = list.stringsHandle != nullptr ? list.stringsHandle : Record().hiiHandle;
  if (selected_ >= options_.size()) selected_ = 0;
  return Ok();
}

void UiOneOfControl::SelectCurrent() {
  selected_ = 0;
  const uint16_t width = IfrGetStorageWidth(ControlOpcode(Record()));
  const uint32_t offset = IfrGetVarOffset(Record());
  uint8_t bytes[kValueBytes] = {};
  if (options_.empty() ||
      !VarCacheGetValue(Record().variableIndex, offset, MutableBytes(bytes, std::min<size_t>(width, kValueBytes))))
    return;
  const uint64_t stored = LowBytes(bytes, width);
  for (size_t i = 0; i < options_.size(); ++i)
    if (options_[i].value == stored) {
      selected_ = uint16_t(i);
      return;
    }
  if (IsOrder(Record().variableIndex)) return;
  std::optional<size_t> chosen;
  const Bytes standard = ControlDefault(Record(), DefaultKind::Standard);
  if (Record().defaultSize != 0 && standard.size() >= sizeof(uint16_t)) {
    const uint64_t wanted = LowBytes(standard.data(), sizeof(uint16_t));
    for (size_t i = 0; i < options_.size(); ++i)
      if (options_[i].value == wanted) chosen = i;
  }
  if (!chosen)
    chosen = size_t(std::min_element(options_.begin(), options_.end(),
                                     [](const Option& a, const Option& b) { return a.value < b.value; }) -
                    options_.begin());
  selected_ = uint16_t(*chosen);
  const uint64_t value = options_[*chosen].value;
  (void)VarCacheSetValue(Record().variableIndex, offset,
                         Bytes(reinterpret_cast<const uint8_t*>(&value), std::min<size_t>(width, sizeof(value))));
}

std::u16string UiOneOfControl::OptionText(size_t index) const {
  if (index >= options_.size()) return {};
  return HiiStringGet(stringsHandle_, options_[index].token).value_or(u"");
}

uint8_t UiOneOfControl::LabelAttribute() const {
  return (greyed_ ? kGreyForeground : (Focused() ? labelFocused_ : labelNormal_)) | Background();
}

uint8_t UiOneOfControl::ValueAttribute() const {
  if (Focused() && !greyed_) return selectedForeground_ | selectedBackground_;
  return (greyed_ ? kGreyForeground : valueForeground_) | Background();
}

Result<void> UiOneOfControl::SetFocus(bool focused) {
  if (focused && ControlGetConditionState(Record()) != ConditionState::Normal) return Fail(status::kUnsupported);
  StoreFocus(focused);
  return Ok();
}

Result<void> UiOneOfControl::Draw() {
  if (popup_ != nullptr) {
    (void)popup_->Draw();
    return Ok();
  }
  const ConditionState state = ControlGetConditionState(Record());
  if (state != ConditionState::Normal && state != ConditionState::GrayedOut) return Fail(status::kUnsupported);
  greyed_ = state == ConditionState::GrayedOut;
  (void)ReadOptions();
  SelectCurrent();
  DrawPrompt(*this, ControlPrompt(Record()), valueColumn_, LabelAttribute());
  const uint32_t room = Width() > valueColumn_ ? uint32_t(Width() - valueColumn_) : 0;
  std::u16string value = WideFormat(u"[%s]", OptionText(selected_));
  if (TextColumns(value) + 4 > room) value = CutWithEllipsis(value, room > 4 ? room - 4 : room);
  const uint32_t column = Column() + valueColumn_;
  ScreenWriteString(column, Row(), value, ValueAttribute());
  const uint32_t written = TextColumns(value);
  if (written < room)
    ScreenWriteString(column + written, Row(), std::u16string(room - written, u' '), ValueAttribute());
  MarkControlRows(*this);
  return Ok();
}

Result<uint16_t> UiOneOfControl::GetControlHeight(const FrameLayout* frame) {
  const FrameLayout f = frame != nullptr ? *frame : FrameLayout{};
  const int valueWidth = int(f.width) - valueColumn_ - EngineTextLayout().controlMargin - 2;
  const int promptWidth = int(valueColumn_) - f.left - EngineTextLayout().controlMargin;
  return std::max(WrappedLines(WideFormat(u"[%s]", OptionText(selected_)), uint16_t(std::max(valueWidth, 1))),
                  WrappedLines(ControlPrompt(Record()), uint16_t(std::max(promptWidth, 1))));
}

bool UiOneOfControl::SendValue() {
  if (selected_ >= options_.size()) return true;
  sentValue_ = options_[selected_].value;
  if (auto* data = CallbackData(*this); HasCallback() && data != nullptr) {
    data->variableIndex = Record().variableIndex;
    data->offset = IfrGetVarOffset(Record());
    data->byteCount = IfrGetStorageWidth(ControlOpcode(Record()));
    data->value = &sentValue_;
    CallbackSaveOldValue(&Record());
    NotifyCallback(data);
  }
  if ((Record().flags & control_flag::kInteractive) == 0) return true;
  // The driver may rebuild the page, and this control with it: nothing of it is used afterwards.
  const ControlRecord record = Record();
  (void)ControlInvokeCallback(Record(), record.questionId, efi::browser_action::kChanging);
  return PageControlFind(record.Type(), record.hiiHandle, record.questionId) != nullptr;
}

void UiOneOfControl::OrderMove(bool up) {
  const uint32_t index = Record().variableIndex;
  const uint32_t offset = IfrGetVarOffset(Record());
  std::optional<uint16_t> value;
  if (IsOrder(index)) {
    const auto kind = index == uint32_t(SetupVariable::BootOrder) ? OptionKind::Boot : OptionKind::Driver;
    const OptionTable table = OptionTableOf(kind);
    auto order = VarCacheCopyOut(index);
    if (!order) return;
    const Bytes bytes = order->View();
    auto entry = [&](size_t at) { return LowBytes(bytes.data() + at, kEntryBytes); };
    if (offset + kEntryBytes > bytes.size()) return;
    const uint16_t own = uint16_t(entry(offset));
    if (own == table.placeholder) {
      value = own;
    } else if (up) {
      value = uint16_t(entry(offset < kEntryBytes ? 0 : offset - kEntryBytes));
    } else {
      const size_t below = offset + kEntryBytes;
      const bool inside = below / kEntryBytes < table.records.size() && below + kEntryBytes <= bytes.size();
      value = inside && uint16_t(entry(below)) != table.placeholder ? uint16_t(entry(below)) : own;
    }
  } else {
    value = LegacyDevOrderNeighbour(offset, up);
  }
  if (!value) return;
  sentValue_ = *value;
  if (auto* data = CallbackData(*this); HasCallback() && data != nullptr) {
    data->variableIndex = index;
    data->offset = offset;
    data->byteCount = IfrGetStorageWidth(ControlOpcode(Record()));
    data->value = &sentValue_;
    NotifyCallback(data);
  }
}

Result<void> UiOneOfControl::OneOfKey(UiAction& action) {
  switch (ControlActionOf(*this, action.Record())) {
    case EngineAction::Enter: return PopupOpen();
    case EngineAction::Plus:
      if (IsPriority(Record().variableIndex)) {
        OrderMove(true);
        return Ok();
      }
      if (options_.empty()) return Ok();
      selected_ = uint16_t(size_t(selected_) + 1 < options_.size() ? selected_ + 1 : 0);
      (void)SendValue();
      return Ok();
    case EngineAction::Minus:
      if (IsPriority(Record().variableIndex)) {
        OrderMove(false);
        return Ok();
      }
      if (options_.empty()) return Ok();
      selected_ = uint16_t(selected_ > 0 ? selected_ - 1 : options_.size() - 1);
      (void)SendValue();
      return Ok();
    default: return Fail(status::kUnsupported);
  }
}

void UiOneOfControl::PopupDone(void* context, UiObject&, void* choice) {
  auto& control = *static_cast<UiOneOfControl*>(context);
  control.popupDone_ = true;
  control.popupChose_ = choice != nullptr;
}

Result<void> UiOneOfControl::PopupOpen() {
  auto popup = UiCreate<UiPopupSelList>();
  if (!popup) return Ok();  // the control stays closed
  popup_ = std::move(*popup);
  popupDone_ = popupChose_ = false;
  SetActive(true);
  if (!popup_->Initialize(Record())) {
    PopupClose();
    return Ok();
  }
  const uint16_t widest = uint16_t(EngineScreen().columns > 5 ? EngineScreen().columns - 5 : EngineScreen().columns);
  if (popup_->Width() > widest) (void)popup_->SetDimensions(widest, popup_->Height());
  popup_->Select(selected_);
  (void)popup_->SetCallback(this, PopupDone, nullptr);
  return popup_->Draw();
}

void UiOneOfControl::PopupClose() {
  popup_.reset();
  popupDone_ = popupChose_ = false;
  SetActive(false);
}

Result<void> UiOneOfControl::HandleAction(UiAction& action) {
  if (!action.Record().IsTimer() && popup_ != nullptr) {
    const Result<void> handled = popup_->HandleAction(action);
    if (!popupDone_) return handled;
    const bool chose = popupChose_ && popup_->Selected() != selected_;
    const uint16_t choice = popup_->Selected();
    PopupClose();
    if (chose) {
      selected_ = choice;
      if (!SendValue()) return Ok();
    }
    return handled;
  }
  if (action.Record().IsTimer()) {
    if (popup_ != nullptr) return Fail(status::kUnsupported);
    if (RecordRefreshCount(Record()) == 0 || Active() || CurrentPageHasActiveControl() || !refresh_.Tick(Record()))
      return Fail(status::kUnsupported);
    return ControlRefreshFromStorage(Record());
  }
  if ((Record().flags & control_flag::kReadOnly) != 0 || !Focused()) return Fail(status::kUnsupported);
  return OneOfKey(action);
}

// ---- Ordered list ---------------------------------------------------------------------------------

void UiOrderedListControl::ReadOrder() {
  const auto size = IfrGetOptionValueSize(Record());
  if (!size || options_.empty()) return;
  const uint32_t bytes = QuestionStorageWidth(ControlOpcode(Record()));
  std::vector<uint8_t> stored(bytes);
  if (!VarCacheGetValue(Record().variableIndex, IfrGetVarOffset(Record()), MutableBytes(stored.data(), stored.size())))
    return;
  const size_t elements = bytes / size->size;
  for (size_t p = 0; p + 1 < options_.size() && p < elements; ++p) {
    const uint64_t wanted = LowBytes(stored.data() + p * size->size, size->size);
    for (size_t q = p; q < options_.size(); ++q)
      if (options_[q].value == wanted) {
        std::swap(options_[p], options_[q]);
        break;
      }
  }
}

Result<void> UiOrderedListControl::Draw() {
  if (popup_ != nullptr) {
    (void)popup_->Draw();
    return Ok();
  }
  const ConditionState state = ControlGetConditionState(Record());
  if (state != ConditionState::Normal && state != ConditionState::GrayedOut) return Fail(status::kUnsupported);
  (void)ReadOptions();
  ReadOrder();
  DrawPrompt(*this, ControlPrompt(Record()), valueColumn_, LabelAttribute());
  const uint32_t room = Width() > valueColumn_ + 2 ? uint32_t(Width() - valueColumn_ - 2) : 0;
  for (size_t i = 0; i < options_.size() && i < Height(); ++i) {
    const std::u16string text = CutWithEllipsis(WideFormat(u"[%s]", OptionText(i)), room);
    ScreenWriteString(Column() + valueColumn_, uint32_t(Row() + i), text, ValueAttribute());
  }
  ScreenMarkDirty(Row(), uint32_t(Row() + options_.size()));
  return Ok();
}

Result<uint16_t> UiOrderedListControl::GetControlHeight(const FrameLayout* frame) {
  const FrameLayout f = frame != nullptr ? *frame : FrameLayout{};
  const int promptWidth = int(valueColumn_) - f.left - EngineTextLayout().controlMargin;
  return std::max<uint16_t>(WrappedLines(ControlPrompt(Record()), uint16_t(std::max(promptWidth, 1))),
                            uint16_t(std::max<size_t>(options_.size(), 1)));
}

Result<void> UiOrderedListControl::Move(bool up) {
  if (options_.empty() || (up && selected_ == 0) || (!up && selected_ + 1u >= options_.size()))
    return Fail(status::kNotFound);
  const uint16_t other = up ? uint16_t(selected_ - 1) : uint16_t(selected_ + 1);
  std::swap(options_[selected_], options_[other]);
  selected_ = other;
  return Ok();
}

void UiOrderedListControl::SendOrder() {
  const auto size = IfrGetOptionValueSize(Record());
  if (!size) return;
  const uint32_t index = Record().variableIndex;
  const bool priority =
      index == uint32_t(SetupVariable::BootOrder) || index == uint32_t(SetupVariable::LegacyDeviceOrder);
  const size_t element = priority ? kEntryBytes : size->size;
  // Never more entries than the question has containers; a plain list writes all of them, the
  // unused ones zero, so that no stale entry stays behind the new order.
  const size_t containers = QuestionStorageWidth(ControlOpcode(Record())) / size->size;
  const size_t entries = std::min(options_.size(), containers);
  const size_t bytes = priority ? entries * kEntryBytes : containers * element;
  sent_.assign(bytes, 0);
  for (size_t i = 0; i < entries; ++i) std::memcpy(sent_.data() + i * element, &options_[i].value, element);
  if (auto* data = CallbackData(*this); HasCallback() && data != nullptr) {
    data->variableIndex = index;
    data->offset = IfrGetVarOffset(Record());
    data->byteCount = uint32_t(sent_.size());
    data->value = sent_.data();
    CallbackSaveOldValue(&Record());
    NotifyCallback(data);
  }
  if ((Record().flags & control_flag::kInteractive) != 0)
    (void)ControlInvokeCallback(Record(), Record().questionId, efi::browser_action::kChanging);
}

Result<void> UiOrderedListControl::OrderPopupShow() {
  items_.assign(options_.size(), efi::PostMenuItem{});
  for (size_t i = 0; i < options_.size(); ++i) items_[i].textToken = options_[i].token;
  MenuList menu;
  menu.titleToken = IfrGetPromptToken(ControlOpcode(Record()));
  menu.items = items_;
  menu.description = Record();
  menu.description.hiiHandle = stringsHandle_;
  popup_->ClearItems();
  TRY(popup_->SetItems(menu));
  popup_->Select(selected_ < options_.size() ? selected_ : 0);
  return popup_->Draw();
}

Result<void> UiOrderedListControl::HandleAction(UiAction& action) {
  if (action.Record().IsTimer()) return UiOneOfControl::HandleAction(action);
  if ((Record().flags & control_flag::kReadOnly) != 0 || !Focused()) return Fail(status::kUnsupported);
  const EngineAction code = ControlActionOf(*this, action.Record());
  if (popup_ == nullptr) {
    if (code != EngineAction::Enter) return Fail(status::kUnsupported);
    auto popup = UiCreate<UiPopupSelList>();
    if (!popup) return Ok();
    popup_ = std::move(*popup);
    popupDone_ = popupChose_ = false;
    SetActive(true);
    (void)popup_->SetCallback(this, PopupDone, nullptr);
    if (!OrderPopupShow()) PopupClose();
    return Ok();
  }
  if (code == EngineAction::Plus || code == EngineAction::Minus) {
    selected_ = popup_->Selected();
    if (Move(code == EngineAction::Plus)) (void)OrderPopupShow();
    action.Clear();
    return Ok();
  }
  const Result<void> handled = popup_->HandleAction(action);
  selected_ = popup_->Selected();
  if (!popupDone_) return handled;
  PopupClose();
  SendOrder();
  return Ok();
}

}  // namespace vorn::engine::ui
