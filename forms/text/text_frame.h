// One rectangular area of a text page: a vertical list of control objects with a focus, a scroll
// window and, in the main area, a scroll bar right of it. The control type table decides which
// class each control record of a page becomes and what the new control reports its results to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "forms/text/control_callback.h"
#include "forms/text/ui_action.h"
#include "forms/text/ui_object.h"

namespace vorn::engine::ui {

// One row of the control type table.
struct ControlTypeRow {
  EngineControlType type;
  Result<UiPtr<UiControl>> (*create)();
  UiCallback callback;  // null: the control reports to no one
  std::optional<CallbackKind> data;
};
std::span<const ControlTypeRow> ControlTypeTable();

class UiFrame : public UiObject {
 public:
  // The page owns the frame; its index is set before Initialize.
  void SetPageIndex(uint32_t pageIndex) { pageIndex_ = pageIndex; }
  uint32_t PageIndex() const { return pageIndex_; }
  Result<void> Initialize(const FrameLayout& layout);
  // Fills the frame for its type from the page record.
  Result<void> Populate(const PageRecord& page);

  // Makes one control for the record through the type table; EFI_UNSUPPORTED for a type without
  // a row.
  Result<void> AddControl(const ControlRecord& record);
  // Takes a control made elsewhere (the frames' text memos).
  void AdoptControl(UiPtr<UiControl> control);

  Result<void> Draw() override;
  Result<void> HandleAction(UiAction& action) override;

  // Focuses control n; false when it refuses or does not exist.
  bool FocusIndex(size_t n);
  Result<void> FocusStep(bool up);
  void PageUp();
  void PageDown();
  // The first control that takes the focus, from the top; the window starts at it.
  bool FocusFirst();

  const FrameLayout& Layout() const { return layout_; }
  size_t Count() const { return controls_.size(); }
  UiControl* ControlAt(size_t index) const { return index < controls_.size() ? controls_[index].get() : nullptr; }
  std::optional<size_t> Focus() const { return focus_; }
  UiControl* Focused() const { return focus_ ? ControlAt(*focus_) : nullptr; }
  size_t FirstVisible() const { return firstVisible_; }
  size_t LastVisible() const { return lastVisible_; }
  bool ScrollBarShown() const { return scrollBarShown_; }

 private:
  enum class WindowEnd { First, Last };

  bool Shown(size_t index) const;
  uint16_t ControlWidth() const;
  uint16_t SizeForFrame(UiControl& control);
  bool NeedsScrolling();
  void FitWindow(WindowEnd end);
  void DropFocus();
  void FocusFirstAccepting(size_t from, size_t to, bool downwards);
  void RecomputeLastVisibleAfterAdd();
  void DrawScrollBar();
  Result<void> PopulateMain(const PageRecord& page);
  Result<void> PopulateRootLines();
  Result<void> PopulateMemo(FrameType type);
  Result<void> PopulateTabBar(const PageRecord& page);

  FrameLayout layout_{};
  uint32_t pageIndex_ = 0;
  std::vector<UiPtr<UiControl>> controls_;
  std::optional<size_t> focus_;
  bool hasBlankLine_ = false;
  bool scrollBarShown_ = false;
  size_t firstVisible_ = 0;
  size_t lastVisible_ = 0;
};

// Whether a key is one of the graphical front end's hot keys.
bool KeyIsHotKey(const efi::KeyCodeRecord& key);

}  // namespace vorn::engine::ui
