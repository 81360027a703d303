#include "pages/widgets/control_base.h"

#include <cstring>

#include "pages/widgets/focus_trail.h"
#include "pages/widgets/widget_messages.h"
#include "platform/uefi/protocols/picture_provider.h"
#include "resources/picture_ids.h"
#include "toolkit/app/application.h"
#include "toolkit/compositor/window_manager.h"

namespace vorn::pages {
namespace {

// The pointer's pictures: over an item that reacts to a click, and elsewhere.
constexpr uint16_t kPointerOverItem = pictures::kCursorHand;
constexpr uint16_t kPointerPlain = pictures::kCursorArrow;
constexpr uint32_t kScrollMs = 100;
// A plain control's box: none until its attributes ask for one.
constexpr int32_t kControlShadowSize = 3;

// Key actions of the engine's key map that the base turns into navigation messages.
enum class KeyAction : uint32_t {
  Left = 1,
  Right = 2,
  Up = 3,
  Down = 4,
  PageUp = 5,
  PageDown = 6,
  Tab = 7,
  Home = 18,
  End = 19,
};

std::optional<WidgetMessage> NavigationFor(uint32_t action) {
  switch (KeyAction{action}) {
    case KeyAction::Left: return WidgetMessage::NavigateLeft;
    case KeyAction::Right: return WidgetMessage::NavigateRight;
    case KeyAction::Up: return WidgetMessage::NavigateUp;
    case KeyAction::Down: return WidgetMessage::NavigateDown;
    case KeyAction::PageUp: return WidgetMessage::PageUp;
    case KeyAction::PageDown: return WidgetMessage::PageDown;
    case KeyAction::Tab: return WidgetMessage::NavigateTab;
    case KeyAction::Home: return WidgetMessage::Home;
    case KeyAction::End: return WidgetMessage::End;
  }
  return std::nullopt;
}

template <typename Operation>
void ForEachFocusManager(Operation operation) {
  toolkit::CApplication& app = toolkit::CApplication::Instance();
  for (size_t slot = 0; slot < toolkit::CApplication::kKeyHandlers; ++slot) {
    if (toolkit::KeyHandler* handler = app.KeyHandlerAt(slot)) operation(*handler);
  }
}

toolkit::FocusDirection DirectionOf(FocusMove move) { return toolkit::FocusDirection{static_cast<uint32_t>(move)}; }

}  // namespace

PictureRef GuiPicture(uint16_t id) { return PictureRef{.file = efi::kGuiPictureFileGuid, .id = id}; }

CControlBase::CControlBase(toolkit::CView* parent) : CWidget(parent) {
  SetInsets(0, 0);
  SetCornerRadius(0);
  SetShadowSize(kControlShadowSize);
  SetFillColour(0);
  SetOutlineColour(0);
  if (toolkit::CView* view = View()) {
    view->SetPointerEnabled(true);
    view->SetDrawBackground(false);
    view->SetDrawBorder(false);
    view->SetDrawShadow(false);
  }
  for (PictureRef& picture : pictures_) picture.file = efi::kGuiPictureFileGuid;
  for (PictureRef& icon : icons_) icon.file = efi::kGuiPictureFileGuid;
  scroll_.duration = kScrollMs;
  scrollListener_.owner = this;
  scroll_.SetListener(&scrollListener_);
}

CControlBase::~CControlBase() = default;

// ---- Toolkit events ---------------------------------------------------------------------------

bool CControlBase::CanReport() const { return sink_ != nullptr && descriptor_ != nullptr; }

void CControlBase::ShowPointerPicture(uint16_t id) {
  const toolkit::CView* view = View();
  if (!CanReport() || view == nullptr || !view->Focusable()) return;
  if (toolkit::RefPtr<toolkit::CView> cursor = toolkit::CWindowManager::Instance().Cursor()) {
    cursor->SetImageById(efi::kGuiPictureFileGuid, id);
  }
}

void CControlBase::SendUp(WidgetMessage message) {
  if (toolkit::RefPtr<toolkit::CView> view = View()) view->SendMessage(Code(message));
}

void CControlBase::OnHover(const toolkit::PointerEvent& /*event*/) {
  if (hovered_) return;
  hovered_ = true;
  SendUp(WidgetMessage::PointerIn);
  ShowPointerPicture(kPointerOverItem);
}

void CControlBase::OnLeave(const toolkit::PointerEvent& /*event*/) {
  hovered_ = false;
  SendUp(WidgetMessage::PointerOut);
  ShowPointerPicture(kPointerPlain);
}

bool CControlBase::OnKey(uint32_t action) {
  const std::optional<WidgetMessage> message = NavigationFor(action);
  if (!message) return false;
  SendUp(*message);
  return true;
}

void CControlBase::OnFocusGained() {
  focused_ = true;
  SetFocusTrailView(View());
  SendUp(WidgetMessage::FocusIn);
}

void CControlBase::OnFocusLost() {
  focused_ = false;
  SendUp(WidgetMessage::FocusOut);
}

void CControlBase::OnMessage(uint32_t code) {
  switch (WidgetMessage{code}) {
    case WidgetMessage::BringFocusIntoView:
    case WidgetMessage::FocusIn:
    case WidgetMessage::FocusOut: SendUp(WidgetMessage{code}); break;
    default: break;
  }
}

bool CControlBase::SyncSelected() {
  const toolkit::CView* view = View();
  selected_ = view != nullptr && view->Highlighted();
  return selected_;
}

// ---- What the page walks call ---------------------------------------------------------------

void CControlBase::SetState(ItemState state) {
  state_ = state;
  if (toolkit::CView* view = View()) {
    view->SetVisible(state != ItemState::Hidden);
    view->SetTabStop(state == ItemState::Normal);
  }
}

void CControlBase::SetFocusable(bool on) {
  if (toolkit::CView* view = View()) view->SetFocusable(on);
}

void CControlBase::UpdateFocusEntry() {
  toolkit::CView* view = View();
  if (view == nullptr || !view->Focusable()) return;
  toolkit::CApplication::Instance().BroadcastAddFocusable(view, state_ == ItemState::Normal);
}

void CControlBase::Report(const PageEvent& event) {
  if (!CanReport()) return;
  if (event.Is(EventCode::Activate)) {
    const toolkit::CView* view = View();
    if (view == nullptr || !view->Focusable()) return;
  }
  sink_(descriptor_, event);
}

void CControlBase::ReportKey(const PageEvent& event) {
  if (CanReport()) sink_(descriptor_, event);
}

// ---- Attributes -------------------------------------------------------------------------------

void CControlBase::FreeLookResources() {
  label_.clear();
  font_.reset();
  for (auto& file : imageFiles_) file.reset();
}

void CControlBase::ShowPicture(const PictureRef& picture) {
  if (!picture.IsSet()) return;
  if (toolkit::CView* view = View()) view->SetImageById(picture.file, picture.id);
}

void CControlBase::ShowImageFile(const efi::Guid& file) {
  if (toolkit::CView* view = View()) view->SetImageById(file, toolkit::CView::kWholeFileId);
}

void CControlBase::ApplyAttributes(const AttributeList& list) {
  FreeLookResources();
  for (const AttributeRecord& record : list) ApplyBaseAttribute(record);
}

namespace {
// The looks in the order of the picture and image attributes: normal, focused, hover, fourth.
constexpr Look kAttributeLooks[] = {Look::Normal, Look::Focused, Look::Hover, Look::HoverFocused};
}  // namespace

void CControlBase::ApplyBaseAttribute(const AttributeRecord& record) {
  toolkit::CView* view = View();
  if (view == nullptr) return;
  const auto id = static_cast<uint32_t>(record.id);
  auto look = [](Look l) { return static_cast<size_t>(l); };
  switch (record.id) {
    case Attr::X: view->SetX(record.I32()); return;
    case Attr::Y: view->SetY(record.I32()); return;
    case Attr::Width: view->SetWidth(record.I32()); return;
    case Attr::Height: view->SetHeight(record.I32()); return;
    case Attr::TextColour:
      textColours_[look(Look::Normal)] = record.U32();
      view->SetForegroundColor(record.U32());
      return;
    case Attr::BackgroundColour:
      backgroundColours_[look(Look::Normal)] = record.U32();
      view->SetBackgroundColor(record.U32());
      return;
    case Attr::LabelText: label_ = std::u16string(record.Text()); return;
    case Attr::Font: font_ = record.Guid(); return;
    case Attr::FontSize: fontSize_ = record.U32(); return;
    case Attr::LabelAlign: labelAlign_ = record.U8(); return;
    case Attr::FocusedTextColour: textColours_[look(Look::Focused)] = record.U32(); return;
    case Attr::DisabledTextColour: textColours_[look(Look::Disabled)] = record.U32(); return;
    case Attr::HoverTextColour: textColours_[look(Look::Hover)] = record.U32(); return;
    case Attr::HoverFocusedTextColour: textColours_[look(Look::HoverFocused)] = record.U32(); return;
    case Attr::MarginX:
    case Attr::MarginY: ApplyMargin(record); return;
    case Attr::Alpha: view->SetAlpha(record.U8()); return;
    case Attr::AutoHeight: view->SetAutoHeight(record.Flag()); return;
    case Attr::AutoWidth: view->SetAutoWidth(record.Flag()); return;
    case Attr::AutoSize: view->SetAutoSize(record.Flag()); return;
    case Attr::Focusable: view->SetFocusable(record.Flag()); return;
    case Attr::FocusedBackgroundColour: backgroundColours_[look(Look::Focused)] = record.U32(); return;
    case Attr::HoverBackgroundColour: backgroundColours_[look(Look::Hover)] = record.U32(); return;
    case Attr::HoverFocusedBackgroundColour: backgroundColours_[look(Look::HoverFocused)] = record.U32(); return;
    case Attr::DisabledBackgroundColour: backgroundColours_[look(Look::Disabled)] = record.U32(); return;
    case Attr::Selectable: view->SetHighlightEnabled(record.Flag()); return;
    case Attr::DrawBackground: view->SetDrawBackground(record.Flag()); return;
    case Attr::DrawBorder: view->SetDrawBorder(record.Flag()); return;
    case Attr::DrawShadow: view->SetDrawShadow(record.Flag()); return;
    case Attr::ForwardKeysToNext: view->SetKeysToNextEntry(record.Flag()); return;
    case Attr::ExtraColour: extraColour_ = record.U32(); return;
    default: break;
  }
  if (id >= static_cast<uint32_t>(Attr::Extra0) && id <= static_cast<uint32_t>(Attr::Extra7)) {
    extras_[id - static_cast<uint32_t>(Attr::Extra0)] = record.U32();
  } else if (id >= static_cast<uint32_t>(Attr::OutlineNormal) && id <= static_cast<uint32_t>(Attr::FillHoverFocused)) {
    const uint32_t index = id - static_cast<uint32_t>(Attr::OutlineNormal);
    (index < kLookCount ? outlineColours_[index] : fillColours_[index - kLookCount]) = record.U32();
  } else {
    ApplyPictureAttribute(record);
  }
}

void CControlBase::ApplyMargin(const AttributeRecord& record) {
  toolkit::CView* view = View();
  toolkit::CView* content = ContentView();
  const int32_t margin = record.I32();
  if (record.id == Attr::MarginX) {
    view->SetHMargin(margin);
    if (content != nullptr) {
      content->SetHMargin(margin);
      content->SetX(margin);
    }
  } else {
    view->SetVMargin(margin);
    if (content != nullptr) {
      content->SetVMargin(margin);
      content->SetY(margin);
    }
  }
}

void CControlBase::ApplyPictureAttribute(const AttributeRecord& record) {
  const auto id = static_cast<uint32_t>(record.id);
  // Whole-file images: 313, 324, 326, 327.
  constexpr uint32_t kImageIds[] = {313, 324, 326, 327};
  for (size_t i = 0; i < std::size(kImageIds); ++i) {
    if (id != kImageIds[i]) continue;
    imageFiles_[static_cast<size_t>(kAttributeLooks[i])] = record.Guid();
    ShowImageFile(record.Guid());
    return;
  }
  // Pictures by file and id: 367/372, 368/373, 370/375, 371/376.
  constexpr uint32_t kPictureFiles[] = {367, 368, 370, 371};
  constexpr uint32_t kPictureIds[] = {372, 373, 375, 376};
  for (size_t i = 0; i < std::size(kPictureFiles); ++i) {
    PictureRef& picture = pictures_[static_cast<size_t>(kAttributeLooks[i])];
    if (id == kPictureFiles[i]) {
      picture.file = record.Guid();
    } else if (id == kPictureIds[i]) {
      picture.id = record.U16();
    } else {
      continue;
    }
    ShowPicture(picture);
    return;
  }
  // The five icons: files 377-381, ids 382-386.
  constexpr uint32_t kIconFiles = static_cast<uint32_t>(Attr::IconFile0);
  constexpr uint32_t kIconIds = static_cast<uint32_t>(Attr::Icon0);
  if (id >= kIconFiles && id < kIconFiles + kLookCount) {
    icons_[id - kIconFiles].file = record.Guid();
  } else if (id >= kIconIds && id < kIconIds + kLookCount) {
    icons_[id - kIconIds].id = record.U16();
  }
}

bool CControlBase::SetLookImage(Look look, const PictureRef& picture) {
  const auto index = static_cast<size_t>(look);
  // Id 0 names a whole file; any other id a picture of the file.
  if (picture.IsSet()) {
    pictures_[index] = picture;
  } else {
    imageFiles_[index] = picture.file;
  }
  return pictures_[index].IsSet() || imageFiles_[index].has_value();
}

void CControlBase::SetNormalImage(const PictureRef& picture) { SetLookImage(Look::Normal, picture); }
void CControlBase::SetHoverImage(const PictureRef& picture) { hoverImagePresent_ = SetLookImage(Look::Hover, picture); }
void CControlBase::SetFocusedImage(const PictureRef& picture) {
  focusedImagePresent_ = SetLookImage(Look::Focused, picture);
}

// ---- Looks ------------------------------------------------------------------------------------

Look CControlBase::CurrentLook() const {
  if (state_ == ItemState::Disabled || dimmed_) return Look::Disabled;
  if (hovered_) return focused_ ? Look::HoverFocused : Look::Hover;
  return focused_ ? Look::Focused : Look::Normal;
}

void CControlBase::ApplyStateColours() {
  const auto look = static_cast<size_t>(CurrentLook());
  toolkit::CView* view = View();
  const uint32_t outline = outlineColours_[look];
  if (outline != 0 && outline != CWidget::OutlineColour()) {
    SetOutlineColour(outline);
    if (view != nullptr) view->SetRenderDirty();
  }
  const uint32_t fill = fillColours_[look];
  if (fill != 0 && fill != FillColour()) {
    SetFillColour(fill);
    if (view != nullptr) view->SetRenderDirty();
  }
}

// ---- Keys and focus ---------------------------------------------------------------------------

const efi::KeyCodeRecord* CControlBase::CurrentKey(bool pendingOnly) const {
  const toolkit::CApplication& app = toolkit::CApplication::Instance();
  return pendingOnly ? app.PendingKey() : &app.Key();
}

char16_t CControlBase::LastUnicodeChar() const { return CurrentKey(false)->key.unicodeChar; }
uint16_t CControlBase::LastScanCode() const { return CurrentKey(false)->key.scanCode; }

toolkit::CView* CControlBase::BroadcastMoveFocus(FocusMove move) {
  toolkit::CView* found = nullptr;
  ForEachFocusManager([&](toolkit::KeyHandler& handler) {
    toolkit::CView* entry = nullptr;
    handler.FindFocus(DirectionOf(move), entry);
    if (entry != nullptr) found = entry;
  });
  return found;
}

toolkit::CView* CControlBase::BroadcastFocusedView() {
  toolkit::CView* found = nullptr;
  ForEachFocusManager([&](toolkit::KeyHandler& handler) {
    if (toolkit::CView* focused = handler.FocusedView()) found = focused;
  });
  return found;
}

void CControlBase::BroadcastReorderFocusables(std::span<toolkit::CView* const> views) {
  ForEachFocusManager([&](toolkit::KeyHandler& handler) { handler.Reorder(views); });
}

void CControlBase::BroadcastInsertFocusables(toolkit::CView* anchor, std::span<toolkit::CView* const> views) {
  ForEachFocusManager([&](toolkit::KeyHandler& handler) { handler.InsertGroupAfter(anchor, views); });
}

void CControlBase::BroadcastRemoveFocusablesAfter(toolkit::CView* anchor, std::span<toolkit::CView* const> views) {
  ForEachFocusManager([&](toolkit::KeyHandler& handler) { handler.RemoveGroupAfter(anchor, views); });
}

// ---- Scrolling --------------------------------------------------------------------------------

namespace {

struct ScrollEnd {
  int32_t x;
  int32_t y;
};

std::optional<int32_t> AlignedEnd(int32_t start, int32_t targetAbs, int32_t targetSize, int32_t viewportAbs,
                                  int32_t viewportSize, int32_t margin, ScrollAlign align) {
  switch (align) {
    case ScrollAlign::Top: return start + (viewportAbs + margin) - targetAbs;
    case ScrollAlign::Bottom: return start - margin - targetAbs - targetSize + viewportSize + viewportAbs;
  }
  return std::nullopt;
}

}  // namespace

void CControlBase::ScrollIntoView(toolkit::CView* moved, toolkit::CView* target, toolkit::CView* viewport,
                                  int32_t margin, ScrollAxis axis, ScrollAlign align) {
  if (moved == nullptr || target == nullptr || viewport == nullptr) return;
  scrolling_.view = moved;
  scrolling_.startX = scrolling_.endX = moved->X();
  scrolling_.startY = scrolling_.endY = moved->Y();
  if (axis == ScrollAxis::Vertical) {
    if (auto end = AlignedEnd(moved->Y(), target->AbsoluteY(), target->Height(), viewport->AbsoluteY(),
                              viewport->Height(), margin, align)) {
      scrolling_.endY = *end;
    }
  } else if (axis == ScrollAxis::Horizontal) {
    if (auto end = AlignedEnd(moved->X(), target->AbsoluteX(), target->Width(), viewport->AbsoluteX(),
                              viewport->Width(), margin, align)) {
      scrolling_.endX = *end;
    }
  }
  scroll_.Start();
}

void CControlBase::ScrollIntoViewNow(toolkit::CView* moved, toolkit::CView* target, toolkit::CView* viewport,
                                     int32_t margin, ScrollAlign align) {
  if (moved == nullptr || target == nullptr || viewport == nullptr) return;
  if (auto end = AlignedEnd(moved->Y(), target->AbsoluteY(), target->Height(), viewport->AbsoluteY(),
                            viewport->Height(), margin, align)) {
    moved->SetY(*end);
  }
}

void CControlBase::ScrollStep(double progress) {
  toolkit::CView* view = scrolling_.view.get();
  if (view == nullptr) return;
  view->SetX(int32_t(double(scrolling_.endX - scrolling_.startX) * progress + scrolling_.startX));
  view->SetY(int32_t(double(scrolling_.endY - scrolling_.startY) * progress + scrolling_.startY));
}

void CControlBase::ScrollListener::OnUpdate(toolkit::CAnimation& animation) {
  if (owner != nullptr) owner->ScrollStep(animation.Value());
}

}  // namespace vorn::pages
