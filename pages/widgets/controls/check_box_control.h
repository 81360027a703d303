// CCheckBoxControl: the value cell of a check-box question and the two-state switches of the
// board screens. It draws as a switch: a picture chosen by the value and the control's look, with
// two short texts over its halves ("On"/"Off" or "PWM"/"DC"). Activating it asks for the opposite
// value (event 9); the value itself comes back through SetText when the page refreshes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "pages/widgets/control_base.h"
#include "pages/widgets/controls/activate_command.h"
#include "toolkit/widgets/label.h"

namespace vorn::pages {

inline constexpr Attr kSwitchTextMode{398};
inline constexpr Attr kSwitchImagePathFirst{501};  // 501-510: whole-file pictures
inline constexpr Attr kSwitchImagePathLast{510};
inline constexpr Attr kSwitchPictureFileFirst{539};  // 539-548: picture files
inline constexpr Attr kSwitchPictureFileLast{548};
inline constexpr Attr kSwitchPictureIdFirst{549};  // 549-558: picture ids
inline constexpr Attr kSwitchPictureIdLast{558};

enum class SwitchTexts : uint32_t { None = 0, OnOff = 1, PwmDc = 2 };

class CCheckBoxControl : public CControlBase {
 public:
  // Where each look's "on" and "off" pictures are kept.
  enum class Slot : uint8_t {
    NormalOn,
    NormalOff,
    DisabledOn,
    DisabledOff,
    HoverOn,
    HoverOff,
    FocusedOn,
    FocusedOff,
    HoverFocusedOn,
    HoverFocusedOff,
  };
  static constexpr size_t kSlots = 10;
  struct ImageSlot {
    std::optional<efi::Guid> path;  // a whole-file picture
    PictureRef picture;
    bool IsSet() const { return path.has_value() || picture.IsSet(); }
  };

  explicit CCheckBoxControl(toolkit::CView* parent);

  void OnClick(const toolkit::PointerEvent& event) override;
  void OnHover(const toolkit::PointerEvent& event) override;
  void OnLeave(const toolkit::PointerEvent& event) override;
  bool OnKey(uint32_t action) override;
  void OnFocusGained() override;
  void OnFocusLost() override;
  void OnXChanged() override;
  void OnYChanged() override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void Activate() override;
  void ApplyAttributes(const AttributeList& list) override;
  void SetText(NodeValue value) override;
  void SetState(ItemState state) override;
  toolkit::CView* GetContentView() override { return switch_; }
  void ApplyStateColours() override;

  bool IsOn() const { return on_; }
  const ImageSlot& SlotOf(Slot slot) const { return slots_[static_cast<size_t>(slot)]; }
  toolkit::CLabel& LeftLabel() const { return *left_; }
  toolkit::CLabel& RightLabel() const { return *right_; }
  toolkit::CView& SwitchView() const { return *switch_; }
  // Run by the activate command.
  void ReportWanted(uint32_t wanted);

 protected:
  ~CCheckBoxControl() override = default;

 private:
  bool HasTexts() const { return mode_ != SwitchTexts::None; }
  void MakeTexts(bool upperCase);
  void LayOutLabels();
  void UpdatePresence();
  // Shows the pair's picture for the current value; false when the pair has none.
  bool ShowPair(Slot on, Slot off);
  bool ShowSlot(Slot which);
  // Switches the switch view's picture on and shows the file's picture (id 0: the whole file).
  void ShowOnSwitch(const efi::Guid& file, uint16_t id);
  bool ShowNormal();
  void SetLabelColour(uint32_t argb);

  SwitchTexts mode_ = SwitchTexts::OnOff;
  toolkit::CView* switch_;
  toolkit::CLabel* left_;  // their views, in the switch view, keep them
  toolkit::CLabel* right_;
  bool textsMade_ = false;
  std::array<ImageSlot, kSlots> slots_{};
  bool on_ = false;
  toolkit::RefPtr<CActivateCommand> command_;
};

}  // namespace vorn::pages
