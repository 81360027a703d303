#include "pages/widgets/controls/date_time_editor.h"

#include "core/input/action_map.h"
#include "pages/widgets/controls/control_looks.h"
#include "toolkit/animation/deferred_update.h"
#include "toolkit/app/application.h"
#include "toolkit/view/view_layout.h"

namespace vorn::pages {
namespace {

using engine::EngineAction;

constexpr float kDesignTextSize = 20;
constexpr int32_t kValueLabelWidth = 300;
constexpr uint32_t kFieldColour = 0xFF404040;
constexpr std::u16string_view kSetText = u"Set";
constexpr std::u16string_view kCancelText = u"Cancel";
constexpr int32_t kSetTextX = 30;
constexpr int32_t kCancelTextX = 15;
// Until the page's attributes size them: the arrows, the buttons and the fields, in design pixels.
constexpr float kArrowWidth = 40;
constexpr float kArrowHeight = 20;
constexpr float kButtonWidth = 90;
constexpr float kButtonHeight = 30;
constexpr float kFieldWidth = 60;
constexpr float kFieldHeight = 30;

// The sub-controls, in the order they are made and laid out.
enum Button : size_t { kUp0 = 0, kUp1, kUp2, kDown0, kDown1, kDown2, kSet, kCancel };
// The kinds of button that the picture attributes address.
enum ButtonKind : size_t { kUpArrows = 0, kDownArrows, kSetKind, kCancelKind };

struct ButtonImageIds {
  ButtonKind kind;
  uint32_t normal, hover, focused;
};
// Whole-file images of the looks normal, hover and focused.
constexpr ButtonImageIds kImageFiles[] = {
    {kUpArrows, 519, 521, 522}, {kDownArrows, 523, 525, 526}, {kSetKind, 529, 531, 532}, {kCancelKind, 533, 535, 536}};
// Picture files and picture ids of the same looks.
constexpr ButtonImageIds kPictureFiles[] = {
    {kUpArrows, 565, 567, 568}, {kDownArrows, 569, 571, 573}, {kSetKind, 574, 576, 577}, {kCancelKind, 578, 580, 581}};
constexpr ButtonImageIds kPictureIds[] = {
    {kUpArrows, 582, 584, 585}, {kDownArrows, 586, 588, 589}, {kSetKind, 590, 592, 593}, {kCancelKind, 594, 596, 597}};
// Looks in the order of those tables, and the base attributes that carry each to a button.
constexpr Attr kLookImageFile[] = {Attr::NormalImageFile, Attr::HoverImageFile, Attr::FocusedImageFile};
constexpr Attr kLookPictureFile[] = {Attr::NormalPictureFile, Attr::HoverPictureFile, Attr::FocusedPictureFile};
constexpr Attr kLookPictureId[] = {Attr::NormalPicture, Attr::HoverPicture, Attr::FocusedPicture};

// Attributes of the editor that also give Set and Cancel their look.
bool IsButtonLookAttribute(Attr id) {
  switch (id) {
    case Attr::TextColour:
    case Attr::BackgroundColour:
    case Attr::Font:
    case Attr::FontSize:
    case Attr::FocusedTextColour:
    case Attr::DisabledTextColour:
    case Attr::HoverTextColour: return true;
    default: return false;
  }
}

void AppendU16(AttributeList& list, Attr id, uint16_t value) {
  const uint8_t bytes[] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  AttributeRecordAppend(list, id, bytes);
}

void SetLabelColour(toolkit::CLabel& label, uint32_t argb) {
  toolkit::CView& view = *label.View();
  if (view.ForegroundColor() != argb) view.SetForegroundColor(argb);
}

CSubmenuControl* MakeButton(toolkit::CView* parent, float width, float height) {
  auto* button = new CSubmenuControl(parent);
  button->Release();  // the field box keeps it
  button->View()->SetWidth(ScaledX(width));
  button->View()->SetHeight(ScaledY(height));
  button->SetState(ItemState::Hidden);
  return button;
}

}  // namespace

// Runs the editor's OnHeightChanged once the field box moved or was redrawn.
class CDateTimeEditor::HeightListener final : public toolkit::CDeferredUpdateNode {
 public:
  explicit HeightListener(CDateTimeEditor& editor) : editor_(&editor) {}
  void Update() override {
    toolkit::RefPtr<CDateTimeEditor> editor(editor_.get());
    if (editor && editor->View() != nullptr) editor->OnHeightChanged();
  }

 private:
  toolkit::WeakPtr<CDateTimeEditor> editor_;
};

CDateTimeEditor::CDateTimeEditor(toolkit::CView* parent, uint32_t valueColour)
    : CControlBase(parent),
      valueLabel_(new toolkit::CLabel(ContentView())),
      fieldBox_(new toolkit::CView(ContentView())),
      fieldLayout_(new CBoxLayout()) {
  valueLabel_->Release();  // the views keep the labels, the layout and the buttons
  valueLabel_->fontSize = ScaledY(kDesignTextSize);
  valueLabel_->vAlign = toolkit::LabelVAlign::kCentre;
  valueLabel_->multiLine = false;
  valueLabel_->wordWrap = false;
  toolkit::CView& valueView = *valueLabel_->View();
  valueView.SetAutoHeight(true);
  valueView.SetWidth(kValueLabelWidth);
  valueView.SetForegroundColor(valueColour);

  fieldBox_->SetLayout(fieldLayout_);
  fieldLayout_->Release();
  fieldBox_->SetVisible(false);

  const auto route = [this](OwnerRoute::Handler handler) { return OwnerRoute{.owner = this, .handler = handler}; };
  up_ = {MakeButton(fieldBox_, kArrowWidth, kArrowHeight), MakeButton(fieldBox_, kArrowWidth, kArrowHeight),
         MakeButton(fieldBox_, kArrowWidth, kArrowHeight)};
  down_ = {MakeButton(fieldBox_, kArrowWidth, kArrowHeight), MakeButton(fieldBox_, kArrowWidth, kArrowHeight),
           MakeButton(fieldBox_, kArrowWidth, kArrowHeight)};
  set_ = MakeButton(fieldBox_, kButtonWidth, kButtonHeight);
  cancel_ = MakeButton(fieldBox_, kButtonWidth, kButtonHeight);
  up_[0]->SetOwnerRoute(route(ButtonEvent<kUp0>));
  up_[1]->SetOwnerRoute(route(ButtonEvent<kUp1>));
  up_[2]->SetOwnerRoute(route(ButtonEvent<kUp2>));
  down_[0]->SetOwnerRoute(route(ButtonEvent<kDown0>));
  down_[1]->SetOwnerRoute(route(ButtonEvent<kDown1>));
  down_[2]->SetOwnerRoute(route(ButtonEvent<kDown2>));
  set_->SetOwnerRoute(route(ButtonEvent<kSet>));
  cancel_->SetOwnerRoute(route(ButtonEvent<kCancel>));

  for (toolkit::CLabel*& label : fieldLabels_) {
    label = new toolkit::CLabel(fieldBox_);
    label->Release();
    label->fontSize = ScaledY(kDesignTextSize);
    label->vAlign = toolkit::LabelVAlign::kCentre;
    label->multiLine = false;
    label->wordWrap = false;
    label->View()->SetWidth(ScaledX(kFieldWidth));
    label->View()->SetHeight(ScaledY(kFieldHeight));
    label->View()->SetForegroundColor(kFieldColour);
    label->View()->SetVisible(false);
  }
}

CDateTimeEditor::~CDateTimeEditor() = default;

template <size_t ButtonIndex>
void CDateTimeEditor::ButtonEvent(CControlBase& owner, const PageEvent& event) {
  auto& editor = static_cast<CDateTimeEditor&>(owner);
  if constexpr (ButtonIndex == kSet) {
    editor.OnSetButton(event);
  } else if constexpr (ButtonIndex == kCancel) {
    editor.OnCancelButton(event);
  } else {
    if (!event.Is(EventCode::Activate)) return;
    constexpr bool up = ButtonIndex < kDown0;
    editor.StepField(up ? ButtonIndex : ButtonIndex - kDown0, up);
  }
}

// ---- The value --------------------------------------------------------------------------------

void CDateTimeEditor::SetText(NodeValue value) {
  if (const efi::Time* time = std::get_if<efi::Time>(&value)) {
    time_ = *time;
    hasTime_ = true;
  }
  CControlBase::SetText(std::move(value));
  if (!hasTime_) return;
  const ValueType type = GetValueType() == ValueType::None ? DefaultValueType() : GetValueType();
  display_ = Formatter().ValueToText(time_, type, DisplayMode::SignedDecimal).value_or(std::u16string());
  // The label keeps a copy of its own, so even an empty text leaves it nothing borrowed.
  valueLabel_->SetText(display_);
  FollowLabelSize();
}

void CDateTimeEditor::FollowLabelSize() {
  toolkit::CView& view = *View();
  const toolkit::CView& label = *valueLabel_->View();
  if (label.AutoHeight()) view.SetHeight(display_.empty() ? 0 : label.Height() + 2 * InsetY());
  if (label.AutoWidth()) view.SetWidth(display_.empty() ? 0 : label.Width() + 2 * InsetX());
}

void CDateTimeEditor::SetState(ItemState state) {
  CControlBase::SetState(state);
  if (state != ItemState::Hidden) ApplyStateColours();
}

// ---- Keys -------------------------------------------------------------------------------------

bool CDateTimeEditor::OnKey(uint32_t action) {
  if (editing_) return HandleEditKey(action);
  if (action == Code(EngineAction::Enter)) {
    if (GetState() != ItemState::Normal || !hasTime_) return false;
    ApplyStateColours();
    editing_ = true;
    ReportEditState(kEditBegins);
    valueLabel_->View()->SetVisible(false);
    OnHeightChanged();
    View()->SetHeight(fieldBox_->Height());
    BeginEdit();
    return true;
  }
  if (action == Code(EngineAction::Escape)) return false;
  return CControlBase::OnKey(action);
}

std::optional<size_t> CDateTimeEditor::FocusedField() const {
  toolkit::CView* focused = BroadcastFocusedView();
  for (size_t field = 0; field < kFields; ++field) {
    if (focused != nullptr && focused == fieldLabels_[field]->View()) return field;
  }
  return std::nullopt;
}

bool CDateTimeEditor::HandleEditKey(uint32_t action) {
  toolkit::RefPtr<CDateTimeEditor> self(this);  // a commit may drop the page
  switch (EngineAction{action}) {
    case EngineAction::Enter:
      OnSetButton(PageEvent::Of(EventCode::Activate));
      if (editing_) LeaveEditMode();
      return true;
    case EngineAction::Escape: LeaveEditMode(); return true;
    case EngineAction::Left:
    case EngineAction::Right:
    case EngineAction::Up:
    case EngineAction::Down: break;
    default: return false;
  }
  toolkit::CView* focused = BroadcastFocusedView();
  if (focused == nullptr) return false;
  if (const std::optional<size_t> field = FocusedField()) {
    switch (EngineAction{action}) {
      case EngineAction::Left: MoveFieldFocus(*field, *field == 0 ? kFields - 1 : *field - 1); break;
      case EngineAction::Right: MoveFieldFocus(*field, *field + 1 == kFields ? 0 : *field + 1); break;
      case EngineAction::Up: StepField(*field, true); break;
      default: StepField(*field, false); break;
    }
  } else if (focused == set_->View() || focused == cancel_->View()) {
    toolkit::CApplication::Instance().BroadcastSetFocus(focused == set_->View() ? cancel_->View() : set_->View());
  }
  return true;
}

void CDateTimeEditor::OnMessage(uint32_t code) {
  if (editing_) {
    switch (WidgetMessage{code}) {
      case WidgetMessage::NavigateLeft: HandleEditKey(Code(EngineAction::Left)); return;
      case WidgetMessage::NavigateRight: HandleEditKey(Code(EngineAction::Right)); return;
      case WidgetMessage::NavigateUp: HandleEditKey(Code(EngineAction::Up)); return;
      case WidgetMessage::NavigateDown: HandleEditKey(Code(EngineAction::Down)); return;
      default: break;
    }
  }
  CControlBase::OnMessage(code);
}

void CDateTimeEditor::MoveFieldFocus(size_t from, size_t to) {
  fieldLabels_[from]->View()->SetDrawShadow(false);
  SetLabelColour(*fieldLabels_[from], RestingColour());
  fieldLabels_[to]->View()->SetDrawShadow(true);
  if (focusedFieldColour_ != 0) SetLabelColour(*fieldLabels_[to], focusedFieldColour_);
  toolkit::CApplication::Instance().BroadcastSetFocus(fieldLabels_[to]->View());
}

// ---- Fields -----------------------------------------------------------------------------------

void CDateTimeEditor::ShowField(size_t field) { fieldLabels_[field]->SetText(FormatField(field, fields_[field])); }

void CDateTimeEditor::StepField(size_t field, bool up) {
  if (field >= kFields) return;
  const uint32_t low = FieldMinimum(field, fields_);
  const uint32_t high = FieldMaximum(field, fields_);
  uint32_t& value = fields_[field];
  if (up) {
    value = value >= high || value < low ? low : value + 1;
  } else {
    value = value <= low || value > high ? high : value - 1;
  }
  AfterStep(field, fields_);
  for (size_t shown = 0; shown < kFields; ++shown) ShowField(shown);
}

void CDateTimeEditor::BeginEdit() {
  for (size_t field = 0; field < kFields; ++field) {
    up_[field]->SetState(ItemState::Normal);
    down_[field]->SetState(ItemState::Normal);
    fieldLabels_[field]->View()->SetVisible(true);
  }
  set_->SetState(ItemState::Normal);
  cancel_->SetState(ItemState::Normal);
  fieldBox_->SetVisible(true);

  fields_ = ReadFields(time_);
  for (size_t field = 0; field < kFields; ++field) ShowField(field);

  set_->LabelView().SetX(kSetTextX);
  set_->LabelView().SetVAlign(toolkit::Align::kCenter);
  set_->LabelView().SetAutoSize(true);
  set_->SetLabelText(kSetText);
  cancel_->LabelView().SetX(kCancelTextX);
  cancel_->LabelView().SetVAlign(toolkit::Align::kCenter);
  cancel_->LabelView().SetAutoSize(true);
  cancel_->SetLabelText(kCancelText);

  toolkit::CView* const views[] = {fieldLabels_[0]->View(), fieldLabels_[1]->View(), fieldLabels_[2]->View()};
  for (toolkit::CView* view : views) view->SetFocusable(true);
  BroadcastInsertFocusables(View(), views);

  fieldLabels_[0]->View()->SetDrawShadow(true);
  if (focusedFieldColour_ != 0) SetLabelColour(*fieldLabels_[0], focusedFieldColour_);
  SetLabelColour(*fieldLabels_[1], RestingColour());
  SetLabelColour(*fieldLabels_[2], RestingColour());
  toolkit::CApplication::Instance().BroadcastSetFocus(views[0]);
}

void CDateTimeEditor::HideEditFields() {
  for (size_t field = 0; field < kFields; ++field) {
    up_[field]->SetState(ItemState::Hidden);
    down_[field]->SetState(ItemState::Hidden);
    fieldLabels_[field]->View()->SetVisible(false);
    fieldLabels_[field]->View()->SetDrawShadow(false);
  }
  set_->SetState(ItemState::Hidden);
  cancel_->SetState(ItemState::Hidden);
  fieldBox_->SetVisible(false);
  toolkit::CApplication::Instance().BroadcastSetFocus(View());
  toolkit::CView* const views[] = {fieldLabels_[0]->View(), fieldLabels_[1]->View(), fieldLabels_[2]->View()};
  BroadcastRemoveFocusablesAfter(View(), views);
}

void CDateTimeEditor::LeaveEditMode() {
  editing_ = false;
  HideEditFields();
  valueLabel_->View()->SetVisible(true);
  OnHeightChanged();
  ReportEditState(kEditEnds);
}

void CDateTimeEditor::ReportEditState(uint32_t detail) {
  PageEvent event = PageEvent::Of(EventCode::Tick);
  event.detail = detail;
  Report(event);
}

void CDateTimeEditor::OnSetButton(const PageEvent& event) {
  toolkit::RefPtr<CDateTimeEditor> self(this);
  if (event.Is(EventCode::Activate)) {
    WriteFields(fields_, time_);
    PageEvent commit = PageEvent::Of(EventCode::Activate);
    commit.value = time_;
    Report(commit);
    if (View() != nullptr && editing_) LeaveEditMode();
  } else if (event.Is(EventCode::Cancel)) {
    if (editing_) LeaveEditMode();
  }
}

void CDateTimeEditor::OnCancelButton(const PageEvent& event) {
  toolkit::RefPtr<CDateTimeEditor> self(this);
  if (event.Is(EventCode::Activate)) {
    Report(PageEvent::Of(EventCode::Activate));  // no value: the page reads the control's value again
    if (View() != nullptr && editing_) LeaveEditMode();
  } else if (event.Is(EventCode::Cancel)) {
    if (editing_) LeaveEditMode();
  }
}

// ---- Pointer ----------------------------------------------------------------------------------

bool CDateTimeEditor::IsEditorView(const toolkit::CView* view) const {
  if (view == View() || view == fieldBox_ || view == set_->View() || view == cancel_->View()) return true;
  for (size_t field = 0; field < kFields; ++field) {
    if (view == up_[field]->View() || view == down_[field]->View() || view == fieldLabels_[field]->View()) return true;
  }
  // A part of a button (its label or icon) belongs to the editor as well.
  for (const toolkit::CView* up = view; up != nullptr; up = up->Parent()) {
    if (up == fieldBox_) return true;
  }
  return false;
}

void CDateTimeEditor::OnReleaseOutside(const toolkit::PointerEvent& event) {
  if (IgnoresPointer(*this) || event.hit == nullptr || !editing_ || IsEditorView(event.hit)) return;
  LeaveEditMode();
}

// ---- Looks ------------------------------------------------------------------------------------

void CDateTimeEditor::OnFocusGained() {
  CControlBase::OnFocusGained();
  ApplyStateColours();
}

void CDateTimeEditor::OnFocusLost() {
  CControlBase::OnFocusLost();
  ApplyStateColours();
}

uint32_t CDateTimeEditor::RestingColour() const {
  const uint32_t normal = TextColour(Look::Normal);
  return normal != 0 ? normal : kFieldColour;
}

void CDateTimeEditor::ApplyStateColours() {
  if (editing_) return;
  uint32_t colour = 0;
  if (GetState() == ItemState::Disabled && TextColour(Look::Disabled) != 0) {
    colour = TextColour(Look::Disabled);
  } else if (Hovered() && TextColour(Look::Hover) != 0) {
    colour = TextColour(Look::Hover);
  } else if (Focused() && TextColour(Look::Focused) != 0) {
    colour = TextColour(Look::Focused);
  } else {
    colour = TextColour(Look::Normal);
  }
  if (colour == 0) return;
  SetLabelColour(*valueLabel_, colour);
  for (toolkit::CLabel* label : fieldLabels_) SetLabelColour(*label, colour);
}

// ---- Geometry ---------------------------------------------------------------------------------

void CDateTimeEditor::OnWidthChanged() {
  ContentView()->SetWidth(View()->Width() - 2 * InsetX());
  if (!valueLabel_->View()->AutoWidth()) {
    valueLabel_->View()->SetWidth(ContentView()->Width());
    fieldBox_->SetWidth(ContentView()->Width());
  }
}

void CDateTimeEditor::OnHeightChanged() {
  toolkit::CView& inner = *ContentView();
  if (editing_ && fieldBox_->AutoHeight()) {
    const int32_t height = fieldLayout_->Extent();
    if (height != lastFieldBoxHeight_) {
      lastFieldBoxHeight_ = height;
      inner.SetHeight(height == -1 ? 0 : height);
      fieldBox_->SetHeight(height == -1 ? 0 : height);
    }
  } else if (editing_) {
    inner.SetHeight(View()->Height() - 2 * InsetY());
    valueLabel_->View()->SetHeight(inner.Height());
    fieldBox_->SetHeight(inner.Height());
  } else {
    inner.SetHeight(View()->Height() - 2 * InsetY());
    if (!valueLabel_->View()->AutoHeight()) valueLabel_->View()->SetHeight(inner.Height());
  }
}

// ---- Attributes -------------------------------------------------------------------------------

void CDateTimeEditor::ApplyAttributes(const AttributeList& list) {
  CControlBase::ApplyAttributes(list);
  AttributeList buttonLooks;
  std::array<AttributeList, kButtonKinds> pictures;
  toolkit::CView& valueView = *valueLabel_->View();
  for (const AttributeRecord& record : list) {
    if (IsButtonLookAttribute(record.id)) AttributeRecordAppend(buttonLooks, record.id, record.value);
    if (record.id == kEditorValueAlign) {
      valueView.SetVAlign(static_cast<toolkit::Align>(record.U8()));
    } else if (record.id == kEditorValueX) {
      valueView.SetX(record.I32());
    } else if (record.id == kEditorValueInset) {
      valueLabel_->textInset = record.I32();
    } else if (record.id == kEditorFieldWidth || record.id == kEditorFieldHeight) {
      for (toolkit::CLabel* label : fieldLabels_) {
        if (record.id == kEditorFieldWidth) label->View()->SetWidth(record.I32());
        if (record.id == kEditorFieldHeight) label->View()->SetHeight(record.I32());
      }
    }
    const auto id = static_cast<uint32_t>(record.id);
    for (size_t look = 0; look < kButtonLooks; ++look) {
      for (const ButtonImageIds& row : kImageFiles) {
        const uint32_t ids[] = {row.normal, row.hover, row.focused};
        if (id == ids[look]) AttributeRecordAppend(pictures[row.kind], kLookImageFile[look], record.value);
      }
      for (const ButtonImageIds& row : kPictureFiles) {
        const uint32_t ids[] = {row.normal, row.hover, row.focused};
        if (id == ids[look]) AttributeRecordAppend(pictures[row.kind], kLookPictureFile[look], record.value);
      }
      for (const ButtonImageIds& row : kPictureIds) {
        const uint32_t ids[] = {row.normal, row.hover, row.focused};
        if (id == ids[look]) AppendU16(pictures[row.kind], kLookPictureId[look], record.U16());
      }
    }
  }
  for (size_t field = 0; field < kFields; ++field) {
    if (!pictures[kUpArrows].empty()) up_[field]->ApplyAttributes(pictures[kUpArrows]);
    if (!pictures[kDownArrows].empty()) down_[field]->ApplyAttributes(pictures[kDownArrows]);
  }
  for (auto [button, kind] : {std::pair{set_, kSetKind}, std::pair{cancel_, kCancelKind}}) {
    AttributeList own = buttonLooks;
    own.insert(own.end(), pictures[kind].begin(), pictures[kind].end());
    if (!own.empty()) button->ApplyAttributes(own);
  }
  focusedFieldColour_ = TextColour(Look::Focused);

  if (FontFile()) valueLabel_->fontKey = &*FontFile();
  if (FontSize() != 0) valueLabel_->fontSize = static_cast<int32_t>(FontSize());
  if (const uint32_t background = BackgroundColour(Look::Normal); background != 0) {
    valueView.SetBackgroundColor(background);
    for (toolkit::CLabel* label : fieldLabels_) label->View()->SetBackgroundColor(background);
  }
  valueView.SetWidth(View()->Width());
  const auto scaled = [](uint32_t value, float scale) { return static_cast<int32_t>(int32_t(value) * scale); };
  const DesignScale& scale = CurrentDesignScale();
  fieldLayout_->SetMarginX(scaled(Extra(Attr::Extra0 + 2), scale.x));
  fieldLayout_->SetMarginY(scaled(Extra(Attr::Extra0 + 3), scale.y));
  fieldLayout_->SetGapX(scaled(Extra(Attr::Extra0 + 4), scale.x));
  fieldLayout_->SetGapY(scaled(Extra(Attr::Extra0 + 5), scale.y));
  fieldLayout_->Layout(*fieldBox_);
  if (View()->AutoHeight()) {
    fieldBox_->SetAutoHeight(true);
    if (!heightListened_) {
      heightListened_ = true;
      auto* listener = new HeightListener(*this);
      fieldBox_->AddListener(listener, toolkit::view_event::kYChanged | toolkit::view_event::kMarkedDirty);
      listener->Release();  // the field box keeps it
    }
    OnHeightChanged();
  } else {
    ContentView()->SetHeight(View()->Height());
    fieldBox_->SetHeight(View()->Height());
  }
}

}  // namespace vorn::pages
