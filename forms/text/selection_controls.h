// The text browser's choice questions: ONE_OF and CHECKBOX show the chosen option in brackets and
// step through the options with '+' and '-' (boot, driver and legacy priorities move the entry
// instead); ORDERED_LIST shows every option, one a row, in the stored order.
#pragma once

#include <cstdint>
#include <vector>

#include "forms/records/ifr_accessors.h"
#include "forms/text/text_control_common.h"
#include "forms/text/ui_popup_sel_list.h"

namespace vorn::engine::ui {

class UiOneOfControl : public UiControl {
 public:
  struct Option {
    efi::StringId token;
    uint64_t value;
  };

  Result<void> Initialize(const ControlRecord& record) override;
  Result<void> Draw() override;
  Result<void> HandleAction(UiAction& action) override;
  Result<void> SetFocus(bool focused) override;
  Result<uint16_t> GetControlHeight(const FrameLayout* frame) override;

  const std::vector<Option>& Options() const { return options_; }
  UiPopupSelList* Popup() const { return popup_.get(); }
  uint16_t Selected() const { return selected_; }

 protected:
  Result<void> ReadOptions();
  // The option the stored value names; a value no option has becomes the default's option, else
  // the smallest, and is written back.
  void SelectCurrent();
  // Reports the selected value; false when the control is gone afterwards (a driver rebuilt the
  // page).
  bool SendValue();
  Result<void> OneOfKey(UiAction& action);
  // '+' and '-' of a boot, driver or legacy priority: the neighbour's entry takes this place.
  void OrderMove(bool up);
  std::u16string OptionText(size_t index) const;
  uint8_t LabelAttribute() const;
  uint8_t ValueAttribute() const;

  // The popup list the user picks from; open while the control is active.
  Result<void> PopupOpen();
  void PopupClose();
  static void PopupDone(void* context, UiObject& sender, void* choice);

  std::vector<Option> options_;
  efi::HiiHandle stringsHandle_ = nullptr;
  UiPtr<UiPopupSelList> popup_;
  bool popupDone_ = false;
  bool popupChose_ = false;
  uint16_t selected_ = 0;
  uint8_t valueColumn_ = 0;
  RefreshCountdown refresh_;

 private:
  uint8_t labelFocused_ = 0;
  uint8_t labelNormal_ = 0;
  uint8_t selectedForeground_ = 0;
  uint8_t selectedBackground_ = 0;
  uint8_t valueForeground_ = 0;
  bool greyed_ = false;
  uint64_t sentValue_ = 0;
};

class UiOrderedListControl final : public UiOneOfControl {
 public:
  Result<void> Draw() override;
  Result<void> HandleAction(UiAction& action) override;
  Result<uint16_t> GetControlHeight(const FrameLayout* frame) override;

  // Orders the options as the variable stores them; options it does not name keep their place
  // after the stored ones.
  void ReadOrder();
  // Swaps the selected option with its neighbour; EFI_NOT_FOUND at the end of the list.
  Result<void> Move(bool up);
  // Writes the whole list: MaxContainers elements of the options' size.
  void SendOrder();

 private:
  // The popup lists the options in their current order, so that a move shows at once.
  Result<void> OrderPopupShow();
  std::vector<uint8_t> sent_;
  std::vector<efi::PostMenuItem> items_;
};

}  // namespace vorn::engine::ui
