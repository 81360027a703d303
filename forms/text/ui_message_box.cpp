#include "forms/text/ui_message_box.h"

#include <algorithm>

#include "core/hii/hii_strings.h"
#include "core/input/action_map.h"
#include "core/post/graphics_output.h"
#include "core/post/post_flow.h"
#include "core/screen/text_layout.h"
#include "forms/text/ui_action.h"
#include "forms/values/hii_text.h"
#include "platform/base/format.h"
#include "resources/string_tokens.h"

namespace vorn::engine::ui {
namespace {

constexpr uint16_t kMaxBoxWidth = 45;
constexpr uint16_t kBoxSideColumns = 4;  // frame and a blank on each side
constexpr uint16_t kLegendSideColumns = 8;
constexpr uint16_t kMemoExtraRows = 4;  // frame, blank above and below the body
constexpr uint16_t kButtonRows = 2;     // separator and buttons
constexpr uint16_t kMaxLabelColumns = 10;
constexpr uint32_t kButtonGap = 2;  // columns between two labels, or a label and the frame
constexpr uint8_t kSelectedAttribute = efi::TextAttribute(efi::text_color::kWhite, efi::text_color::kBlack);
constexpr uint8_t kBarForeground = efi::text_color::kCyan;
constexpr uint64_t kFullPercent = 100;

uint8_t StyleAttribute(uint8_t style) {
  switch (style) {
    case 1: return 0x71;
    case 3: return 0x2F;
    case 4:
    case 5: return 0x4F;
    case 6:
    case 7: return 0x7F;
    default: return 0x1F;
  }
}

std::u16string LabelText(efi::StringId token) {
  const auto text = HiiStringGet(EnginePackage(), token);
  if (!text) return {};
  return std::u16string(std::u16string_view(*text).substr(0, TextCharsInWidth(*text, kMaxLabelColumns)));
}

// The bar's cells: the largest count within the row that divides 100, 99 or 98.
uint32_t ProgressCells(uint32_t room) {
  for (uint32_t cells = room; cells > 1; --cells)
    if (100 % cells == 0 || 99 % cells == 0 || 98 % cells == 0) return cells;
  return 1;
}

void WriteCentred(uint32_t row, std::u16string_view text, uint8_t attribute) {
  ScreenWriteAligned(0, EngineScreen().columns, row, TextAlign::Centre, text, attribute);
}

}  // namespace

Result<UiPtr<UiMessageBox>> UiMessageBox::Create() {
  auto box = TRY(UiCreate<UiMessageBox>());
  box->memo_ = TRY(UiCreate<UiMemo>());
  return box;
}

UiMessageBox::~UiMessageBox() {
  if (savedScreen_ && EnginePostFlow().status == PostStatus::FrontEndRunning) ScreenRestore(std::move(savedScreen_));
}

void UiMessageBox::ApplyStyleColours() {
  const uint8_t attribute = StyleAttribute(style_);
  (void)SetAttributes(attribute & 0x0F, attribute & 0xF0);
}

Result<void> UiMessageBox::Initialize(const MessageBoxRecord& record) {
  if (memo_ == nullptr) return Fail(status::kNotReady);
  record_ = record;
  ControlRecord description{};
  description.hiiHandle = record.handle;
  description.flags = control_flag::kValid;
  description.opcode = reinterpret_cast<uintptr_t>(&record_);
  TRY(UiPopup::Initialize(description));
  ApplyStyleColours();
  SetFrame(true);

  std::u16string title;
  if (record.titleToken != 0) title = HiiStringGet(record.handle, record.titleToken).value_or(u"");
  const uint32_t titleColumns = TextColumns(title);
  SetTitle(std::move(title));

  uint32_t width = std::max<uint32_t>(uint32_t(HiiStringMaxLineColumns(record.handle, record.textToken)), titleColumns);
  width += kBoxSideColumns;
  if (type_ == 0 && !legend_.empty()) width = std::max<uint32_t>(width, TextColumns(legend_) + kLegendSideColumns);
  width = std::min<uint32_t>(width, kMaxBoxWidth);

  const PostStatus post = EnginePostFlow().status;
  if (post == PostStatus::FrontEndRunning) savedScreen_ = ScreenSave();
  if (post == PostStatus::Booting) {
    GopClearScreen();
    ScreenClearAll();
  }

  memoOpcode_.header.opcode = ifr::Opcode::Subtitle;
  memoOpcode_.header.lengthAndScope = sizeof(ifr::Subtitle);
  memoOpcode_.statement.prompt = record.textToken;
  ControlRecord memoRecord{};
  memoRecord.hiiHandle = record.handle;
  memoRecord.flags = control_flag::kValid;
  memoRecord.opcode = reinterpret_cast<uintptr_t>(&memoOpcode_);
  TRY(memo_->Initialize(memoRecord));
  TRY(memo_->SetDimensions(uint16_t(width - 2), 0));
  // A body longer than the screen is cut, so that the box with its buttons still fits.
  const uint32_t maxBodyRows = EngineScreen().rows > kMemoExtraRows + kButtonRows + 2
                                   ? EngineScreen().rows - kMemoExtraRows - kButtonRows - 2
                                   : 1;
  const uint32_t bodyRows = std::min<uint32_t>(TRY(memo_->GetControlHeight(nullptr)), maxBodyRows);
  const uint32_t height = bodyRows + kMemoExtraRows;
  TRY(UiControl::SetDimensions(uint16_t(width), uint16_t(height)));
  TRY(memo_->SetAttributes(Foreground(), Background()));
  TRY(memo_->SetDimensions(uint16_t(width - 2), uint16_t(height - 3)));
  memo_->SetLineLimit(uint16_t(bodyRows));
  TRY(memo_->SetJustify(uint8_t(TextAlign::Centre)));
  return Ok();
}

Result<void> UiMessageBox::SetType(uint8_t type) {
  type_ = type;
  if (Buttons() == ButtonSet::None) return Ok();
  // A short message must not squeeze its buttons into each other.
  const uint32_t width = std::min<uint32_t>(std::max<uint32_t>(Width(), ButtonRowColumns()), EngineScreen().columns);
  TRY(UiControl::SetDimensions(uint16_t(width), uint16_t(Height() + kButtonRows)));
  TRY(memo_->SetDimensions(uint16_t(width - 2), uint16_t(memo_->Height())));
  return Ok();
}

uint32_t UiMessageBox::ButtonRowColumns() const {
  const auto widest = [](std::initializer_list<efi::StringId> tokens) {
    uint32_t columns = 0;
    for (efi::StringId token : tokens) columns = std::max<uint32_t>(columns, TextColumns(LabelText(token)));
    return columns;
  };
  switch (Buttons()) {
    // Two labels start a third and two thirds along the row, two columns to the left.
    case ButtonSet::OkCancel: return 3 * (widest({strings::kButtonOk, strings::kButtonCancel}) + kButtonGap);
    case ButtonSet::YesNo: return 3 * (widest({strings::kButtonYes, strings::kButtonNo}) + kButtonGap);
    case ButtonSet::Custom: {
      uint32_t columns = 0;
      for (efi::StringId token : buttons_) columns = std::max<uint32_t>(columns, TextColumns(LabelText(token)));
      return uint32_t(buttons_.size()) * (columns + kButtonGap);
    }
    case ButtonSet::Progress: return 0;
    default: return widest({strings::kButtonOk}) + kBoxSideColumns;
  }
}

ButtonSet UiMessageBox::Buttons() const {
  const uint8_t set = type_ & kButtonSetMask;
  return set > uint8_t(ButtonSet::Progress) ? ButtonSet::Ok : ButtonSet(set);
}

void UiMessageBox::SetPercent(uint64_t percent) { percent_ = std::min(percent, kFullPercent); }

Result<void> UiMessageBox::SetFocus(bool focused) {
  StoreFocus(focused);
  return Ok();
}

void UiMessageBox::DrawLabel(efi::StringId token, uint32_t column, uint32_t row, uint8_t index, uint32_t cellWidth) {
  std::u16string label = LabelText(token);
  const uint8_t attribute = index == selected_ ? kSelectedAttribute : Attribute();
  if (cellWidth == 0) {
    ScreenWriteString(column, row, label, attribute);
    return;
  }
  label.resize(TextCharsInWidth(label, cellWidth));
  ScreenWriteAligned(column, column + cellWidth, row, TextAlign::Centre, label, attribute);
}

void UiMessageBox::DrawButtons() {
  const uint32_t separatorRow = Row() + Height() - 3;
  std::u16string separator = u"├" + std::u16string(Width() - 2, u'─') + u"┤";
  ScreenWriteString(Column(), separatorRow, separator, kKeepAttribute);

  const uint32_t row = Row() + Height() - 2;
  const uint32_t third = Width() / 3;
  switch (Buttons()) {
    case ButtonSet::OkCancel:
      DrawLabel(strings::kButtonOk, Column() + third - 2, row, 0, 0);
      DrawLabel(strings::kButtonCancel, Column() + 2 * third - 2, row, 1, 0);
      break;
    case ButtonSet::YesNo:
      DrawLabel(strings::kButtonYes, Column() + third - 2, row, 0, 0);
      DrawLabel(strings::kButtonNo, Column() + 2 * third - 2, row, 1, 0);
      break;
    case ButtonSet::Custom: {
      // A box without labels has no cells to divide.
      if (buttons_.empty()) break;
      const uint32_t cell = Width() / uint32_t(buttons_.size());
      for (size_t i = 0; i < buttons_.size(); ++i)
        DrawLabel(buttons_[i], Column() + uint32_t(i) * cell, row, uint8_t(i), cell);
      break;
    }
    case ButtonSet::Progress: DrawProgress(); break;
    default: {
      const std::u16string ok = LabelText(strings::kButtonOk);
      DrawLabel(strings::kButtonOk, Column() + Width() / 2 - TextColumns(ok) / 2, row, 0, 0);
      break;
    }
  }
}

void UiMessageBox::DrawProgress() {
  const std::u16string percent = WideFormat(u"%u%%", percent_);
  WriteCentred(Row() + Height() - 3, percent, Attribute());
  if (!legend_.empty()) WriteCentred(Row() + Height() - 1, legend_, Attribute());
  const uint32_t room = Width() > 2 ? Width() - 2u : 0u;
  if (room == 0) return;
  const uint32_t cells = ProgressCells(room);
  const uint32_t percentPerCell = std::max<uint32_t>(1, uint32_t(kFullPercent / cells));
  const uint32_t filled =
      percent_ >= kFullPercent ? room : std::min<uint32_t>(uint32_t(percent_) / percentPerCell, room);
  ScreenWriteString(Column() + 1, Row() + Height() - 2, std::u16string(filled, u'█'), Background() | kBarForeground);
}

Result<void> UiMessageBox::Draw() {
  TRY(UiPopup::Draw());
  if (type_ != 0) DrawButtons();
  TRY(memo_->SetPosition(uint16_t(Column() + 1), uint16_t(Row() + 2)));
  (void)memo_->SetJustify(type_ >> kJustifyShift);
  (void)memo_->Draw();
  if (type_ == 0 && !legend_.empty()) {
    const uint32_t inner = Width() > 2 ? Width() - 2u : 0u;
    const std::u16string legend = TextColumns(legend_) > inner ? TextCutWithDots(legend_, Width() - 5) : legend_;
    WriteCentred(Row() + Height() - 1, u" " + legend + u" ", Attribute());
  }
  ScreenMarkDirty(Row(), Row() + Height());
  ScreenFlush();
  return Ok();
}

void UiMessageBox::Answer(uint8_t button) {
  auto* answer = static_cast<MessageBoxAnswer*>(CallbackArgument());
  if (!HasCallback() || answer == nullptr) return;
  answer->button = button;
  NotifyCallback(answer);
}

Result<void> UiMessageBox::HandleAction(UiAction& action) {
  if (!action.Record().IsKey()) return Fail(status::kUnsupported);
  const ButtonSet set = Buttons();
  const uint8_t last = set == ButtonSet::Custom ? uint8_t(buttons_.empty() ? 0 : buttons_.size() - 1) : 1;
  switch (EngineAction(HookMapKeyToAction(action.Record().key, KeyToAction))) {
    case EngineAction::Left:
      if (set == ButtonSet::Custom) {
        if (selected_ > 0) --selected_;
      } else if (set != ButtonSet::Ok && selected_ == 1) {
        selected_ = 0;
      }
      return Draw();
    case EngineAction::Right:
      if (set == ButtonSet::Custom) {
        if (selected_ < last) ++selected_;
      } else if (set != ButtonSet::Ok && selected_ == 0) {
        selected_ = 1;
      }
      return Draw();
    case EngineAction::Enter:
      if (type_ != 0) Answer(selected_);
      return Ok();
    case EngineAction::Escape:
      selected_ = kEscapeAnswer;
      Answer(kEscapeAnswer);
      action.Clear();
      return Ok();
    default: return Ok();
  }
}

namespace {

void StoreAnswer(void* context, UiObject&, void* argument) {
  *static_cast<uint8_t*>(context) = static_cast<MessageBoxAnswer*>(argument)->button;
}

}  // namespace

uint8_t MessageBoxRun(UiMessageBox& box) {
  auto lease = ActionLease::Acquire();
  if (!lease) return kNoAnswer;
  UiAction& action = **lease;
  uint8_t result = kNoAnswer;
  MessageBoxAnswer answer;
  (void)box.SetCallback(&result, StoreAnswer, &answer);
  while (result == kNoAnswer) {
    action.Clear();
    (void)box.Draw();
    if (!action.GetAction()) continue;
    if (!box.HandleAction(action)) result = kNoAnswer;
    ScreenFlush();
  }
  (void)box.SetCallback(nullptr, nullptr, nullptr);
  return result;
}

uint8_t MessageBoxShow(const MessageBoxRecord& record, uint8_t type) {
  auto box = UiMessageBox::Create();
  if (!box) return kNoAnswer;
  if (!(*box)->Initialize(record)) return kNoAnswer;
  (void)(*box)->SetType(type);
  return MessageBoxRun(**box);
}

}  // namespace vorn::engine::ui
