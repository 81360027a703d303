/*
 * Builds a row control per option and turns keys, clicks and releases outside into a choice or a
 * cancel. SetValue makes or reuses the rows and SetText then picks one by index, so the options
 * have to arrive before the index for the highlight to follow it. A row's activation comes back
 * through its command to OnRowActivated, which ends a running dialog or sends an event. The keys
 * act on highlight_, while selected_ is the index last set by SetText or Step and the place Escape
 * returns to.
 */
#include "pages/widgets/controls/list_box_control.h"

#include <algorithm>

#include "core/input/action_map.h"
#include "pages/front/gui_state.h"
#include "pages/widgets/controls/control_looks.h"
#include "pages/widgets/controls/option_text.h"
#include "toolkit/app/application.h"

namespace vorn::pages {
namespace {

using engine::EngineAction;

constexpr uint32_t kFill = 0xFFFFFFFF;
constexpr uint32_t kOutline = 0xFF000000;
constexpr int32_t kPaneInset = 4;    // the pane is this much narrower than the inner view
constexpr int32_t kRowLabelX = 10;   // the row's text starts here
constexpr int32_t kHeightSlack = 8;  // added to the rows' heights

// The cast holds because MakeRow, which hands this function to the commands, creates them with the
// list itself as their control.
void RowActivated(CControlBase& list, uint32_t row) { static_cast<CListBoxControl&>(list).OnRowActivated(row); }

}  // namespace

CListBoxControl::CListBoxControl(toolkit::CView* parent)
    : CControlBase(parent),
      pane_(new CScrollPane(ContentView(), toolkit::DragAxis::kVertical)),
      rowsView_(new toolkit::CView(pane_->View())),
      layout_(new CListLayout()) {
  pane_->Release();  // its view keeps it
  rowsView_->SetAutoSize(true);
  rowsView_->SetAutoHeight(true);
  pane_->SetContent(rowsView_);
  layout_->SetVertical(true);
  // The layout is handed to the view before its Release, so that a reference remains and layout_
  // stays usable in SetValue.
  rowsView_->SetLayout(layout_);
  layout_->Release();  // the rows' view keeps it
  toolkit::CView& view = *View();
  view.SetDrawBorder(true);
  view.SetDrawBackground(true);
  view.SetDrawShadow(true);
  SetFillColour(kFill);
  CWidget::SetOutlineColour(kOutline);
}

// ---- Reporting ------------------------------------------------------------------------------

bool CListBoxControl::HasReceiver() const { return route_.IsSet() || CanReport(); }

// The owner route gets the event first; the event callback is the fallback when the route does not
// take it.
void CListBoxControl::Send(const PageEvent& event) {
  if (!route_.Send(event)) Report(event);
}

// A list that is not focusable ignores activations, which is why Step switches focusability on
// around its own. The choice is stored before the dialog test, so both paths leave it in
// popupChoice, but the dialog path sends no event.
void CListBoxControl::OnRowActivated(uint32_t row) {
  if (!HasReceiver() || !View()->Focusable()) return;
  Gui().popupChoice = row;
  if (Gui().dialogActive) {
    // The dialog that shows the list takes the choice: its modal loop ends.
    Gui().popupChosen = true;
    toolkit::CApplication::Instance().SetModalDone(true);
    return;
  }
  PageEvent event = PageEvent::Of(EventCode::Activate);
  event.value = uint64_t{row};
  Send(event);
}

// Closing this way has to be switched on by attribute 408; it sends the same Cancel as Escape.
void CListBoxControl::OnReleaseOutside(const toolkit::PointerEvent&) {
  if (closeOnReleaseOutside_ && HasReceiver() && View()->Focusable()) Send(PageEvent::Of(EventCode::Cancel));
}

// ---- Attributes and values --------------------------------------------------------------------

void CListBoxControl::ApplyAttributes(const AttributeList& list) {
  CControlBase::ApplyAttributes(list);
  // 1010-1015 are other names of the normal, focused and hover text and background colours.
  static constexpr Look kListColourLooks[] = {Look::Normal, Look::Focused, Look::Hover};
  for (const AttributeRecord& record : list) {
    const auto id = static_cast<uint32_t>(record.id);
    if (record.id == kListAutoHeight) {
      rowsView_->SetAutoHeight(record.Flag());
      rowsView_->SetAutoSize(record.Flag());
    } else if (record.id == kCloseOnReleaseOutside) {
      closeOnReleaseOutside_ = record.Flag();
    } else if (id >= static_cast<uint32_t>(kListTextNormal) && id <= static_cast<uint32_t>(kListBackgroundHover)) {
      // Each look has two ids, text at the even offset and background at the odd one: 1013 gives
      // offset 3, look 3 / 2 = 1 (focused), and so the focused background.
      const uint32_t offset = id - static_cast<uint32_t>(kListTextNormal);
      const Look look = kListColourLooks[offset / 2];
      if (offset % 2 == 0) {
        SetTextColour(look, record.U32());
      } else {
        SetBackgroundColour(look, record.U32());
      }
    } else if (id >= static_cast<uint32_t>(kRowTextNormal) && id <= static_cast<uint32_t>(kRowBackgroundHoverFocused)) {
      // The ids run in the order of RowColour, so 1019 lands at index 3, BackgroundFocused.
      // MakeRow passes these on when it creates a row; rows that already exist are not recoloured
      // here.
      rowColours_[id - static_cast<uint32_t>(kRowTextNormal)] = record.U32();
    }
  }
}

void CListBoxControl::SetText(NodeValue value) {
  // The index is copied out before the value is moved into the base. A value that is not a one-of
  // index leaves selection and highlight as they were.
  const uint64_t* index = std::get_if<uint64_t>(&value);
  const bool isIndex = index != nullptr && GetValueType() == ValueType::OneOfIndex;
  const auto selected = isIndex ? static_cast<int16_t>(*index) : int16_t{0};
  CControlBase::SetText(std::move(value));
  if (!isIndex) return;
  selected_ = selected;
  // Any row can be the selected one, also those beyond the first screenful; the focus look
  // follows at the list's next focus.
  if (selected_ >= 0 && selected_ < RowCount()) {
    if (highlight_ < RowCount()) rows_[static_cast<size_t>(highlight_)]->OnFocusLost();
    highlight_ = selected_;
  }
}

void CListBoxControl::SetValue(ValueRecord record) {
  CControlBase::SetValue(std::move(record));
  // The record has been moved into the base, so the options are read back from there.
  const auto* options = std::get_if<OptionsRecord>(&Value());
  if (options == nullptr) return;
  hasMarker_ = HasMarkerOption(*options);
  // The marker option gets no row: three options with a marker give 2 rows and a rowsShown_ of 2,
  // while 14 options without one give 14 rows and a rowsShown_ of 10.
  const size_t count = options->items.size() - (hasMarker_ ? 1 : 0);
  rowsShown_ = static_cast<int16_t>(std::min<size_t>(kRowsShown, count));

  toolkit::LayoutBatch batch;
  // Rows that exist are used again; those a shorter list no longer needs go.
  std::vector<CListItemControl*> existing;
  for (toolkit::CView* child = rowsView_->FirstChild(); child != nullptr; child = child->NextSibling()) {
    existing.push_back(static_cast<CListItemControl*>(child->Controller()));
  }
  rows_.clear();
  for (size_t i = 0; i < count; ++i) {
    // Rows are reused by position, so the index bound into a row's command when it was made still
    // matches its place in the new list.
    CListItemControl* row = i < existing.size() ? existing[i] : MakeRow(static_cast<int32_t>(i));
    rows_.push_back(row);
    row->SetValueType(ValueType::Text);
    row->LabelView().SetAutoHeight(true);
    row->LabelView().SetX(kRowLabelX);
    row->LabelView().SetWidth(RowsWidth() - kRowLabelX);
    ShowOptionText(*row, options->items[i]);
  }
  // The surplus rows come from the collected vector, so removing children does not upset a walk
  // along the siblings.
  for (size_t i = count; i < existing.size(); ++i) rowsView_->RemoveChild(existing[i]->View());
  // A shorter list can leave the highlight past the end, and the focus and key code indexes rows_
  // with it unchecked.
  if (highlight_ >= RowCount()) highlight_ = 0;
  // The batch is still open here, so the layout is run directly, before FitHeightToRows adds up
  // the label heights.
  layout_->Layout(*rowsView_);
  FitHeightToRows();
}

// The rows' width: the pane's, which the list's own width sets at once, also while a layout batch
// holds back the rows' view from sizing itself to them.
int32_t CListBoxControl::RowsWidth() const { return std::max(rowsView_->Width(), pane_->View()->Width()); }

CListItemControl* CListBoxControl::MakeRow(int32_t index) {
  auto* row = new CListItemControl(rowsView_, RowsWidth());
  row->Release();  // its view keeps it
  GiveRowColours(*row);
  if (FontSize() > 0) {
    row->Label().fontSize = static_cast<int32_t>(FontSize());
    row->LabelView().SetRenderDirty();
  }
  if (FontFile()) row->Label().fontKey = &*FontFile();
  // This index is what OnRowActivated later receives as the chosen row.
  row->SetActivateCommand(CActivateCommand::Create(*this, RowActivated), static_cast<uint32_t>(index));
  return row;
}

uint32_t CListBoxControl::NormalRowTextColour() const {
  const uint32_t own = rowColours_[static_cast<size_t>(RowColour::TextNormal)];
  return own != 0 ? own : TextColour(Look::Normal);
}

// For each look the row colour (1016 to 1023) wins, then the list's colour; where both are 0,
// meaning unset, the row keeps the colour it has. The disabled look has no row colour and takes
// the list's text colour.
void CListBoxControl::GiveRowColours(CListItemControl& row) const {
  struct Pair {
    RowColour text, background;
    Look look;
  };
  static constexpr Pair kPairs[] = {
      {RowColour::TextNormal, RowColour::BackgroundNormal, Look::Normal},
      {RowColour::TextFocused, RowColour::BackgroundFocused, Look::Focused},
      {RowColour::TextHover, RowColour::BackgroundHover, Look::Hover},
      {RowColour::TextHoverFocused, RowColour::BackgroundHoverFocused, Look::HoverFocused},
  };
  const auto colour = [&](RowColour which, uint32_t fallback) {
    const uint32_t own = rowColours_[static_cast<size_t>(which)];
    return own != 0 ? own : fallback;
  };
  for (const Pair& pair : kPairs) {
    if (uint32_t c = colour(pair.text, TextColour(pair.look)); c != 0) row.SetTextColour(pair.look, c);
    if (uint32_t c = colour(pair.background, BackgroundColour(pair.look)); c != 0)
      row.SetBackgroundColour(pair.look, c);
  }
  if (TextColour(Look::Disabled) != 0) row.SetTextColour(Look::Disabled, TextColour(Look::Disabled));
}

void CListBoxControl::ShowOptionText(CListItemControl& row, const OptionItem& option) {
  if (const auto prefix = ParseColourPrefix(option.text)) {
    if (prefix->shown.empty()) return;  // a prefix of no text leaves the row as it was
    row.SetText(std::u16string(prefix->shown));
    // The prefix replaces the colours of the normal look; the focused and hover looks stay as
    // GiveRowColours left them.
    row.SetTextColour(Look::Normal, prefix->textColour);
    row.SetBackgroundColour(Look::Normal, prefix->backgroundColour);
    row.OnFocusGained();  // so that the new colours show
    row.OnFocusLost();
    return;
  }
  // The row gets its own copy: the record keeps the option's text.
  row.SetText(option.text);
}

// Only the first rowsShown_ rows count and the rest are reached by scrolling: 14 rows of height 20
// give 10 * 20 + 8 = 208. A sum of 0, as with no rows, leaves the height alone.
void CListBoxControl::FitHeightToRows() {
  int32_t sum = 0;
  for (int16_t i = 0; i < rowsShown_; ++i) sum += rows_[static_cast<size_t>(i)]->LabelView().Height();
  if (rowsView_->AutoHeight()) {
    if (sum > 0) View()->SetHeight(sum + kHeightSlack);
  } else {
    View()->SetHeight(ContentView()->Height() + kHeightSlack);
  }
}

// ---- Geometry ---------------------------------------------------------------------------------

void CListBoxControl::OnXChanged() { pane_->View()->SetX(ContentView()->X() + 1); }

// The pane starts one shadow size down, and OnHeightChanged makes it two shadow sizes shorter than
// the content, which leaves equal room above and below.
void CListBoxControl::OnYChanged() { pane_->View()->SetY(ContentView()->Y() + ShadowSize()); }

void CListBoxControl::OnWidthChanged() {
  ContentView()->SetWidth(View()->Width() - 2 * InsetX());
  const int32_t width = ContentView()->Width() - kPaneInset;
  if (!rowsView_->AutoWidth()) rowsView_->SetWidth(width);
  // Set whether or not the rows' view sizes itself, because RowsWidth falls back on the pane's
  // width.
  pane_->View()->SetWidth(width);
}

void CListBoxControl::OnHeightChanged() {
  ContentView()->SetHeight(View()->Height() - 2 * InsetY());
  if (!rowsView_->AutoHeight()) rowsView_->SetHeight(ContentView()->Height());
  pane_->View()->SetHeight(ContentView()->Height() - 2 * ShadowSize());
}

// ---- Focus and keys ---------------------------------------------------------------------------

void CListBoxControl::OnFocusGained() {
  CControlBase::OnFocusGained();
  if (rows_.empty()) return;
  // The row paints its focus look without taking the focus, which stays with the list.
  rows_[static_cast<size_t>(highlight_)]->OnFocusGained();
  ScrollRowIntoView(highlight_);
}

void CListBoxControl::OnFocusLost() {
  CControlBase::OnFocusLost();
  if (!rows_.empty()) rows_[static_cast<size_t>(highlight_)]->OnFocusLost();
}

// Rows out of range are ignored. The old row drops the look before the new one takes it, so moving
// to the current row leaves it highlighted. Scrolling is left to the caller.
void CListBoxControl::MoveHighlight(int16_t row) {
  if (rows_.empty() || row < 0 || row > LastRow()) return;
  rows_[static_cast<size_t>(highlight_)]->OnFocusLost();
  highlight_ = row;
  rows_[static_cast<size_t>(highlight_)]->OnFocusGained();
}

// Absolute positions take the scroll offset into account. A partly hidden row counts too: with a
// viewport from 100 to 300, a row at 290 of height 20 ends at 310 and is below.
bool CListBoxControl::BelowViewport(const toolkit::CView& view) const {
  return view.AbsoluteY() + view.Height() > ContentView()->AbsoluteY() + ContentView()->Height();
}

bool CListBoxControl::AboveViewport(const toolkit::CView& view) const {
  return view.AbsoluteY() < ContentView()->AbsoluteY();
}

// A fully visible row causes no scrolling. Otherwise the row is aligned to the edge it lies
// beyond, so the list moves no further than it needs to.
void CListBoxControl::ScrollRowIntoView(int16_t row) {
  if (rows_.empty()) return;
  toolkit::CView& target = rows_[static_cast<size_t>(row)]->LabelView();
  const int32_t inset = ScaledY(static_cast<float>(ShadowSize()));
  if (BelowViewport(target)) {
    ScrollIntoView(rowsView_, &target, ContentView(), inset, ScrollAxis::Vertical, ScrollAlign::Bottom);
  } else if (AboveViewport(target)) {
    ScrollIntoView(rowsView_, &target, ContentView(), inset, ScrollAxis::Vertical, ScrollAlign::Top);
  }
}

// "+" and "-": choose the next or previous row at once, wrapping at the ends.
void CListBoxControl::Step(int16_t row) {
  if (Focused()) {
    MoveHighlight(row);
  } else {
    // Without focus no row should light up, so just the index moves; OnFocusGained paints it
    // later.
    highlight_ = row;
  }
  selected_ = row;
  // A closed popup's list is not focusable; it reports this one activation all the same.
  toolkit::CView& view = *View();
  const bool wasFocusable = view.Focusable();
  // OnRowActivated refuses a list that is not focusable, so the flag is raised for the call and
  // then put back.
  view.SetFocusable(true);
  toolkit::RefPtr<CListItemControl> chosen(rows_[static_cast<size_t>(row)]);
  chosen->Activate();
  view.SetFocusable(wasFocusable);
}

// Looks from the highlight down for the first row not fully visible and goes one screenful on from
// there. With 25 rows, 10 shown and rows 0 to 9 in view, that row is 10 and the highlight goes to
// 10 + 10 - 1 = 19; the next press stops at the last row, 24. If nothing lies below, the highlight
// stays.
void CListBoxControl::PageDown() {
  int16_t first = -1;
  for (int16_t i = highlight_; i <= LastRow(); ++i) {
    if (BelowViewport(rows_[static_cast<size_t>(i)]->LabelView())) {
      first = i;
      break;
    }
  }
  if (first < 0) return;
  const auto row = static_cast<int16_t>(std::min<int32_t>(first + rowsShown_ - 1, LastRow()));
  MoveHighlight(row);
  if (BelowViewport(rows_[static_cast<size_t>(row)]->LabelView())) ScrollRowIntoView(row);
}

// The mirror of PageDown: with rows 10 to 19 in view and the highlight on 19, the first hidden row
// upwards is 9, and the highlight goes to 9 - 10 + 1 = 0.
void CListBoxControl::PageUp() {
  if (highlight_ == 0) return;
  int16_t first = -1;
  for (int16_t i = highlight_; i >= 0; --i) {
    if (AboveViewport(rows_[static_cast<size_t>(i)]->LabelView())) {
      first = i;
      break;
    }
  }
  if (first < 0) return;
  const auto row = static_cast<int16_t>(std::max(first - rowsShown_ + 1, 0));
  MoveHighlight(row);
  if (AboveViewport(rows_[static_cast<size_t>(row)]->LabelView())) ScrollRowIntoView(row);
}

bool CListBoxControl::OnKey(uint32_t action) {
  // An empty list still consumes the keys handled here, apart from Tab, which the base decides.
  // The check also keeps LastRow, which is -1 without rows, from being used as an index.
  const bool haveRows = !rows_.empty();
  switch (static_cast<EngineAction>(action)) {
    case EngineAction::Up:
      if (haveRows) {
        // The arrows stop at the ends and choose nothing, unlike Plus and Minus, which wrap and
        // activate at once.
        MoveHighlight(static_cast<int16_t>(std::max(highlight_ - 1, 0)));
        ScrollRowIntoView(highlight_);
      }
      return true;
    case EngineAction::Down:
      if (haveRows) {
        MoveHighlight(std::min(static_cast<int16_t>(highlight_ + 1), LastRow()));
        ScrollRowIntoView(highlight_);
      }
      return true;
    case EngineAction::PageUp:
      if (haveRows && !hasMarker_) PageUp();
      return true;
    case EngineAction::PageDown:
      if (haveRows && !hasMarker_) PageDown();
      return true;
    case EngineAction::Tab: return CControlBase::OnKey(action);
    case EngineAction::Enter:
      if (haveRows) {
        // Holds the row through its activation, since the receiver may rebuild or close the list.
        toolkit::RefPtr<CListItemControl> row(rows_[static_cast<size_t>(highlight_)]);
        row->Activate();
      }
      return true;
    case EngineAction::Plus:
      if (haveRows) Step(highlight_ == LastRow() ? int16_t{0} : static_cast<int16_t>(highlight_ + 1));
      return true;
    case EngineAction::Minus:
      if (haveRows) Step(highlight_ == 0 ? LastRow() : static_cast<int16_t>(highlight_ - 1));
      return true;
    case EngineAction::Escape: {
      toolkit::RefPtr<CListBoxControl> self(this);  // the receiver may close and drop the list
      if (HasReceiver() && View()->Focusable()) {
        PageEvent event = PageEvent::Of(EventCode::Cancel);
        Send(event);
      }
      // Undoes highlight moves that were not confirmed, so the list shows its selected row when it
      // is next opened.
      if (!rows_.empty() && selected_ >= 0 && selected_ < RowCount()) MoveHighlight(selected_);
      return true;
    }
    case EngineAction::Home:
      if (haveRows) {
        MoveHighlight(0);
        ScrollRowIntoView(highlight_);
      }
      return true;
    case EngineAction::End:
      if (haveRows) {
        MoveHighlight(LastRow());
        ScrollRowIntoView(highlight_);
      }
      return true;
    default: return false;
  }
}

}  // namespace vorn::pages
