/*
 * Holds the controls of one screen frame and decides which of them show, where they stand and
 * which has the focus. Populate makes the controls for the frame's type under a temporary colour
 * set; Draw then sizes and places them, settles the focus and paints. The visible part is the
 * index range firstVisible_ to lastVisible_, shared by drawing, focus steps and page moves.
 * HandleAction gives timers to all controls and keys to the focused one first, then turns the
 * remaining keys into focus or page moves.
 */
#include "forms/text/text_frame.h"

#include <algorithm>

#include "core/hii/hii_protocols.h"
#include "core/hooks/color_scheme.h"
#include "core/input/action_map.h"
#include "core/input/key_read.h"
#include "core/screen/screen_buffer.h"
#include "forms/logic/condition_state.h"
#include "forms/records/form_tables.h"
#include "forms/text/browser_links.h"
#include "forms/text/screen_layout.h"
#include "forms/text/scroll_bar.h"
#include "forms/text/static_controls.h"
#include "forms/text/text_application.h"
#include "forms/text/text_control_common.h"
#include "forms/text/text_memos.h"
#include "resources/string_tokens.h"

namespace vorn::engine::ui {
namespace {

constexpr uint8_t kScrollBarAttribute = 0x71;

// The colour entries a frame gives its background while it makes its controls.
constexpr size_t kBackgroundEntries[] = {1, 3, 5, 7, 9, 15};

// The colours of the page-tab bar.
struct ColorOverride {
  // Counted from 1, so users subtract 1 to index EngineColors().
  size_t entry;
  uint8_t value;
};
constexpr ColorOverride kTabBarColors[] = {{3, 0x70}, {4, 0x01}, {15, 0x10}, {14, 0x07}};

// The root page's six lines: the exit choices, each {prompt, help} of the engine's package.
constexpr EngineTextLine kRootLines[] = {
    {0, strings::kLoadFailSafeDefaults, strings::kLoadFailSafeDefaultsHelp, 0},
    {0, strings::kLoadOptimizedDefaults, strings::kLoadOptimizedDefaultsHelp, 0},
    {0, strings::kSaveAndExit, strings::kSaveAndExitHelp, 0},
    {0, strings::kExitWithoutSaving, strings::kExitWithoutSavingHelp, 0},
    {0, strings::kSaveAndReset, strings::kSaveAndResetHelp, 0},
    {0, strings::kResetWithoutSaving, strings::kResetWithoutSavingHelp, 0},
};
// The line whose failure does not stop the list.
constexpr size_t kOptionalRootLine = 3;

// The colour set in force while a frame makes its controls, put back afterwards.
class ColorSetScope {
 public:
  explicit ColorSetScope(uint8_t background) : saved_(EngineColors()) {
    for (size_t entry : kBackgroundEntries) EngineColors()[entry - 1] = background;
  }
  // Runs on each way out of Populate, so a failure restores the colours too, including the ones
  // PopulateTabBar changed.
  ~ColorSetScope() { EngineColors() = saved_; }
  ColorSetScope(const ColorSetScope&) = delete;
  ColorSetScope& operator=(const ColorSetScope&) = delete;

 private:
  ColorSet saved_;
};

// A grayed-out control still takes rows and is drawn, but Draw takes the focus away from it.
bool ShownState(ConditionState state) { return state == ConditionState::Normal || state == ConditionState::GrayedOut; }

}  // namespace

// Lets HandleAction run the page check for a hot key that maps to no engine action. Scan code,
// character and shift state all have to match.
bool KeyIsHotKey(const efi::KeyCodeRecord& key) {
  for (const BrowserHotKey& hot : EngineTextBrowserLinks().hotKeys)
    if (hot.key.scanCode == key.key.scanCode && hot.key.unicodeChar == key.key.unicodeChar &&
        ShiftStateMatches(key.shiftState, hot.shiftState))
      return true;
  return false;
}

// ---- Building -------------------------------------------------------------------------------------

Result<void> UiFrame::Initialize(const FrameLayout& layout) {
  layout_ = layout;
  // Gates the background fill and the painting of the scroll bar, so page 0 gets neither.
  hasBlankLine_ = pageIndex_ != 0;
  firstVisible_ = 0;
  return Ok();
}

uint16_t UiFrame::ControlWidth() const {
  if (layout_.type == FrameType::SubTitle) return layout_.width;
  // With a controlMargin of 2, a 50-column frame leaves 46 columns. The comparison below keeps the
  // subtraction from wrapping and the width at 1 or more.
  const uint16_t margin = EngineTextLayout().controlMargin + 2;
  return layout_.width > margin ? uint16_t(layout_.width - margin) : 1;
}

// An estimate that lasts until Draw measures the controls; condition states are not consulted.
// With room for 3 rows and heights 1, 1 and 2, the sum reaches 4 at index 2, so lastVisible_
// becomes 1. A first control that is too tall still counts as visible.
void UiFrame::RecomputeLastVisibleAfterAdd() {
  const uint32_t room = layout_.bordered ? uint32_t(std::max(layout_.height - 2, 0)) : layout_.height;
  uint32_t rows = 0;
  lastVisible_ = controls_.empty() ? 0 : controls_.size() - 1;
  for (size_t i = 0; i < controls_.size(); ++i) {
    rows += std::max<uint16_t>(controls_[i]->Height(), 1);
    if (rows > room) {
      lastVisible_ = i > 0 ? i - 1 : 0;
      return;
    }
  }
}

// Takes ownership but, unlike AddControl, sets neither size nor position.
void UiFrame::AdoptControl(UiPtr<UiControl> control) {
  control->SetFrame(layout_.type);
  controls_.push_back(std::move(control));
}

// The control joins the list after its last step that can fail, so a failure destroys it and
// leaves the frame as it was.
Result<void> UiFrame::AddControl(const ControlRecord& record) {
  const ControlTypeRow* row = nullptr;
  for (const ControlTypeRow& candidate : ControlTypeTable())
    if (candidate.type == record.Type()) {
      row = &candidate;
      break;
    }
  // PopulateTabBar accepts this status, and PopulateMain skips the record.
  if (row == nullptr) return Fail(status::kUnsupported);
  UiPtr<UiControl> control = TRY(row->create());
  if (row->callback != nullptr)
    TRY(control->SetCallback(this, row->callback, row->data ? SharedCallbackData(*row->data) : nullptr));
  TRY(control->Initialize(record));
  TRY(control->SetDimensions(ControlWidth(), 1));
  control->SetFrame(layout_.type);
  const uint16_t column = layout_.left + (layout_.type == FrameType::SubTitle ? 0 : EngineTextLayout().controlMargin);
  // Assumes one row for each earlier control; Draw sets the real row once the heights are known.
  TRY(control->SetPosition(column, uint16_t(layout_.top + controls_.size())));
  controls_.push_back(std::move(control));
  // Makes NeedsScrolling answer true until DrawScrollBar has worked out the bar again.
  scrollBarShown_ = false;
  RecomputeLastVisibleAfterAdd();
  return Ok();
}

Result<void> UiFrame::Populate(const PageRecord& page) {
  // Has to stay in scope while the controls are made, as its end restores the colours.
  ColorSetScope colors(layout_.background);
  switch (layout_.type) {
    case FrameType::Main: return PopulateMain(page);
    case FrameType::Title:
    case FrameType::StatusLine:
    case FrameType::Help:
    case FrameType::Navigation: return PopulateMemo(layout_.type);
    case FrameType::SubTitle: return PopulateTabBar(page);
    case FrameType::None: return Ok();
  }
  return Fail(status::kInvalidParameter);
}

Result<void> UiFrame::PopulateMemo(FrameType type) {
  UiPtr<UiControl> memo = TRY(FrameMemoCreate(layout_));
  memo->SetFrame(type);
  controls_.push_back(std::move(memo));
  return Ok();
}

Result<void> UiFrame::PopulateTabBar(const PageRecord& page) {
  // Laid over the frame's background entries: 3 and 15 are set by both, and the value here wins.
  for (const ColorOverride& color : kTabBarColors) EngineColors()[color.entry - 1] = color.value;
  ControlRecord record{};
  record.hiiHandle = EnginePackage();
  record.flags = control_flag::kValid;
  record.type = uint16_t(EngineControlType::PageTabBar);
  record.pageIndex = page.pageIndex;
  record.opcode = kSyntheticOpcode;
  const auto added = AddControl(record);
  // A page without tabs still shows.
  if (!added && added.status() != status::kUnsupported) return added;
  return Ok();
}

Result<void> UiFrame::PopulateMain(const PageRecord& page) {
  const uint32_t count = Forms().ControlCount(page.pageIndex);
  for (uint32_t i = 0; i < count; ++i) {
    const ControlRecord* record = Forms().Control(page.pageIndex, i);
    if (record == nullptr) continue;
    if (!AddControl(*record)) continue;  // checks, rules and the like become no object
    // Tried after each added control until one accepts, so the first focusable control gets the
    // focus.
    if (!focus_) FocusIndex(controls_.size() - 1);
  }
  if (page.pageIndex != 0) return Ok();
  // Page 0 shows the engine's own lines in place of its form controls. The focus must go too,
  // since it is an index into the cleared list.
  controls_.clear();
  focus_.reset();
  return PopulateRootLines();
}

Result<void> UiFrame::PopulateRootLines() {
  for (size_t i = 0; i < std::size(kRootLines); ++i) {
    const auto added = AddControl(EngineLineRecord(kRootLines[i]));
    if (!added && i != kOptionalRootLine) return added;
    if (added && !focus_) FocusIndex(controls_.size() - 1);
  }
  return Ok();
}

// ---- Focus and the window ---------------------------------------------------------------------

bool UiFrame::Shown(size_t index) const {
  return index < controls_.size() && ShownState(ControlGetConditionState(controls_[index]->Record()));
}

// The new control has to accept before the others lose the focus, so a refusal leaves focus_ and
// the old control unchanged.
bool UiFrame::FocusIndex(size_t n) {
  if (n >= controls_.size() || !controls_[n]->SetFocus(true)) return false;
  for (size_t i = 0; i < controls_.size(); ++i)
    if (i != n) (void)controls_[i]->SetFocus(false);
  focus_ = n;
  return true;
}

bool UiFrame::FocusFirst() {
  for (size_t i = 0; i < controls_.size(); ++i)
    if (FocusIndex(i)) {
      firstVisible_ = 0;
      return true;
    }
  return false;
}

void UiFrame::DropFocus() {
  if (focus_) (void)controls_[*focus_]->SetFocus(false);
  focus_.reset();
}

// Both ends are inclusive; going up, 5 to 3 tries 5, 4 and 3. When none accepts, the frame is left
// without a focus.
void UiFrame::FocusFirstAccepting(size_t from, size_t to, bool downwards) {
  if (downwards) {
    for (size_t i = from; i <= to && i < controls_.size(); ++i)
      if (FocusIndex(i)) return;
  } else {
    // Tests before decrementing, so index 0 is tried and the unsigned loop still ends.
    for (size_t i = from + 1; i-- > to;)
      if (FocusIndex(i)) return;
  }
  focus_.reset();
}

// The argument names the end that moves: First keeps lastVisible_ and extends upwards, Last keeps
// firstVisible_ and extends downwards. If the fixed control itself does not fit, the window is
// that control alone.
void UiFrame::FitWindow(WindowEnd end) {
  uint32_t rows = 0;
  auto takes = [&](size_t i) {
    // Hidden controls join the window without using rows.
    if (!Shown(i)) return true;
    const uint16_t height = std::max<uint16_t>(controls_[i]->Height(), 1);
    // Keeps one row of the frame free: with height 10 and controls of 3 rows, three fit at 9 rows
    // and a fourth is refused. Draw applies the same limit.
    if (rows + height >= layout_.height) return false;
    rows += height;
    return true;
  };
  if (end == WindowEnd::First) {
    size_t i = lastVisible_;
    firstVisible_ = lastVisible_;
    while (takes(i)) {
      firstVisible_ = i;
      if (i == 0) break;
      --i;
    }
  } else {
    lastVisible_ = firstVisible_;
    for (size_t i = firstVisible_; i < controls_.size() && takes(i); ++i) lastVisible_ = i;
  }
}

// Tries the controls inside the window first, then scrolls to the nearest shown one beyond it, and
// finally wraps to the other end of the list. kUnsupported means there is nothing shown to move
// to.
Result<void> UiFrame::FocusStep(bool up) {
  if (controls_.empty()) return Fail(status::kUnsupported);
  if (up) {
    // Without a focus this starts at the window's edge, so the loop finds nothing and the step
    // scrolls at once.
    size_t from = std::max(focus_.value_or(firstVisible_), firstVisible_);
    for (size_t i = from; i-- > firstVisible_;)
      if (FocusIndex(i)) return Ok();
    std::optional<size_t> above;
    for (size_t i = firstVisible_; i-- > 0;)
      if (Shown(i)) {
        above = i;
        break;
      }
    if (above) {
      firstVisible_ = *above;
      // The result is not needed: a shown control that refuses the focus still scrolls into view.
      FocusIndex(*above);
      FitWindow(WindowEnd::Last);
    } else {
      std::optional<size_t> last;
      for (size_t i = controls_.size(); i-- > 0;)
        if (Shown(i)) {
          last = i;
          break;
        }
      if (!last) {
        firstVisible_ = lastVisible_ = 0;
        return Fail(status::kUnsupported);
      }
      // Wrapping puts the last shown control at the bottom and looks for a focus upwards from it.
      lastVisible_ = *last;
      FitWindow(WindowEnd::First);
      FocusFirstAccepting(lastVisible_, firstVisible_, false);
    }
  } else {
    const size_t from = std::min(focus_.value_or(lastVisible_), lastVisible_);
    for (size_t i = from + 1; i <= lastVisible_ && i < controls_.size(); ++i)
      if (FocusIndex(i)) return Ok();
    std::optional<size_t> below;
    for (size_t i = lastVisible_ + 1; i < controls_.size(); ++i)
      if (Shown(i)) {
        below = i;
        break;
      }
    if (below) {
      lastVisible_ = *below;
      FocusIndex(*below);
      FitWindow(WindowEnd::First);
    } else {
      std::optional<size_t> first;
      for (size_t i = 0; i < controls_.size(); ++i)
        if (Shown(i)) {
          first = i;
          break;
        }
      if (!first) {
        firstVisible_ = lastVisible_ = 0;
        return Fail(status::kUnsupported);
      }
      // Index 0 works as well as *first, since hidden controls ahead of it take no rows.
      firstVisible_ = 0;
      FitWindow(WindowEnd::Last);
      FocusFirstAccepting(*first, lastVisible_, true);
    }
  }
  // Scrolling can push the old focus out of the window when the new control refused it.
  if (focus_ && (*focus_ < firstVisible_ || *focus_ > lastVisible_)) DropFocus();
  return Ok();
}

void UiFrame::PageUp() {
  if (firstVisible_ > 0) {
    // The control just above the window becomes its last one: a window of 8 to 15 is followed by
    // one ending at 7.
    lastVisible_ = firstVisible_ - 1;
    FitWindow(WindowEnd::First);
    // Few controls may be left at the top of the list, so the window is filled downwards again.
    if (firstVisible_ == 0) FitWindow(WindowEnd::Last);
  }
  // Runs even when the window was already at the top, which moves the focus to the first control
  // that accepts it.
  FocusFirstAccepting(firstVisible_, lastVisible_, true);
}

void UiFrame::PageDown() {
  if (lastVisible_ + 1 < controls_.size()) {
    firstVisible_ = lastVisible_ + 1;
    FitWindow(WindowEnd::Last);
    if (lastVisible_ + 1 >= controls_.size()) FitWindow(WindowEnd::First);
  }
  // The focus goes to the lowest control that accepts it, the reverse of PageUp.
  FocusFirstAccepting(lastVisible_, firstVisible_, false);
}

// ---- Drawing --------------------------------------------------------------------------------------

uint16_t UiFrame::SizeForFrame(UiControl& control) {
  if (layout_.type != FrameType::Main) return std::max<uint16_t>(control.Height(), 1);
  // The height is also set on the control, because FitWindow and DrawScrollBar read it back
  // through Height().
  const uint16_t height = control.GetControlHeight(&layout_).value_or(1);
  (void)control.SetDimensions(ControlWidth(), std::max<uint16_t>(height, 1));
  return std::max<uint16_t>(height, 1);
}

bool UiFrame::NeedsScrolling() {
  uint32_t total = layout_.top;
  // Measuring resizes the shown controls, so it has to come before the early return below.
  for (auto& control : controls_)
    if (ShownState(ControlGetConditionState(control->Record()))) total += SizeForFrame(*control);
  if (!scrollBarShown_) return true;
  // With top 3 and height 26, 25 rows compare 29 < 29 and fit, while 26 rows compare 29 < 30 and
  // need scrolling.
  return uint32_t(layout_.top) + layout_.height < total + 1;
}

Result<void> UiFrame::Draw() {
  if (!layout_.visible || controls_.empty()) return Fail(status::kUnsupported);
  bool pickFocus = !focus_;
  if (UiControl* focused = Focused()) {
    // An active control paints alone, which leaves the window and the other controls as they are.
    if (focused->Active()) return focused->Draw();
    // The focused control is asked again on each draw; if it now refuses, another one is looked
    // for below.
    if (ControlGetConditionState(focused->Record()) == ConditionState::Normal && !focused->SetFocus(true) &&
        layout_.type != FrameType::Help) {
      focus_.reset();
      pickFocus = true;
    }
  }
  if (hasBlankLine_ && layout_.height > 1)
    ScreenFillRect(layout_.left, layout_.top, layout_.width, layout_.height - 1u, layout_.Attribute());
  if (!NeedsScrolling()) firstVisible_ = 0;

  uint32_t row = layout_.top;
  for (size_t i = firstVisible_; i < controls_.size(); ++i) {
    UiControl& control = *controls_[i];
    // Kept because row moves past the control before its position is set.
    const uint32_t rowBefore = row;
    const ConditionState state = ControlGetConditionState(control.Record());
    if (ShownState(state)) {
      row += SizeForFrame(control);
      // Leaves lastVisible_ at the control before. A lone control is exempt, so a memo as tall as
      // its frame is still drawn.
      if (controls_.size() > 1 && uint32_t(layout_.top) + layout_.height < row + 1) break;
      lastVisible_ = i;
    } else {
      lastVisible_ = i;
    }
    if (state != ConditionState::Normal && focus_ == i) {
      (void)control.SetFocus(false);
      focus_.reset();
      pickFocus = true;
    }
    (void)control.SetPosition(control.Column(), uint16_t(rowBefore));
  }
  // Settled before the painting loop, so the controls are drawn with their final focus state.
  if (pickFocus && layout_.type != FrameType::Help) FocusFirstAccepting(firstVisible_, lastVisible_, true);
  for (size_t i = firstVisible_; i <= lastVisible_ && i < controls_.size(); ++i) (void)controls_[i]->Draw();
  if (layout_.type == FrameType::Main) DrawScrollBar();
  ScreenMarkDirty(layout_.top, uint32_t(layout_.top) + layout_.height);
  return Ok();
}

// Counts rows, not controls: with shown heights 1, 2, 1 and 3 and a window of index 1 to 2,
// rowsTotal is 7, rowsBefore 1 and rowsBeforeLast 3.
void UiFrame::DrawScrollBar() {
  ScrollWindow window{.top = layout_.top,
                      .height = layout_.height,
                      .count = controls_.size(),
                      .firstVisible = firstVisible_,
                      .lastVisible = lastVisible_};
  std::optional<size_t> lastShown;
  for (size_t i = 0; i < controls_.size(); ++i) {
    if (!Shown(i)) continue;
    const uint32_t height = std::max<uint16_t>(controls_[i]->Height(), 1);
    window.rowsTotal += height;
    if (i < firstVisible_) window.rowsBefore += height;
    if (i < lastVisible_) window.rowsBeforeLast += height;
    lastShown = i;
  }
  window.lastVisibleIsLastShown = lastShown && *lastShown == lastVisible_;
  const ScrollBar bar = ScrollBarLayout(window, scrollBarShown_);
  // Stored even when nothing is painted, since NeedsScrolling reads it in the next Draw.
  scrollBarShown_ = bar.shown;
  if (!bar.draw || !hasBlankLine_) return;
  // The column just right of the frame: left 1 and width 50 give 51.
  const uint32_t column = uint32_t(layout_.left) + layout_.width;
  for (uint32_t k = 0; k < bar.rows; ++k)
    ScreenWriteString(column, layout_.top + k, std::u16string_view(&bar.cells[k], 1), kScrollBarAttribute);
}

// ---- Input ----------------------------------------------------------------------------------------

Result<void> UiFrame::HandleAction(UiAction& action) {
  if (controls_.empty()) return Fail(status::kUnsupported);
  const ActionRecord& record = action.Record();
  if (record.IsTimer()) {
    bool consumed = false;
    Result<void> last = Fail(status::kUnsupported);
    // Does not stop at the first control that accepts, so a refresh countdown in a later one still
    // advances.
    for (auto& control : controls_) {
      last = control->HandleAction(action);
      consumed = consumed || bool(last);
    }
    return consumed ? Ok() : Result<void>(Fail(status::kUnsupported));
  }
  if (!record.IsKey()) return Fail(status::kUnsupported);
  // The focused control may use a key such as an arrow itself; the frame acts on it only after a
  // refusal.
  if (UiControl* focused = Focused())
    if (auto handled = focused->HandleAction(action); handled) return handled;

  EngineAction code = EngineAction(KeyActionOf(record.key));
  if ((code != EngineAction::None || KeyIsHotKey(record.key)) && action.Pending()) {
    if (const PageRecord* page = CurrentTextPageRecord(); page != nullptr && PageCheckInconsistent(*page)) {
      // The page check held the key back. Code None then reaches the default case, and the frame
      // reports the key as not handled.
      action.Clear();
      code = EngineAction::None;
    }
  }
  switch (code) {
    case EngineAction::Up: return FocusStep(true);
    case EngineAction::Down: return FocusStep(false);
    case EngineAction::PageUp: PageUp(); return Ok();
    case EngineAction::PageDown: PageDown(); return Ok();
    // A window already at the top skips the loop, so Home then leaves the focus where it is.
    case EngineAction::Home:
      // A control taller than the frame stops a page move; stop when the window stays.
      for (size_t before = firstVisible_ + 1; firstVisible_ > 0 && firstVisible_ != before;) {
        before = firstVisible_;
        PageUp();
      }
      return Ok();
    // Pages down until the last control is in the window, and likewise does nothing when it
    // already is.
    case EngineAction::End:
      for (size_t before = lastVisible_ + 1; lastVisible_ + 1 < controls_.size() && lastVisible_ != before;) {
        before = lastVisible_;
        PageDown();
      }
      return Ok();
    default: return Fail(status::kUnsupported);
  }
}

}  // namespace vorn::engine::ui
