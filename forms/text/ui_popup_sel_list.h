// A popup list: either the options of a question, or a menu of items with hot keys, separators
// and disabled entries. Enter hands the callback the address of the selected index, Escape a null
// argument; a long list scrolls with a bar at its right edge.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/screen/screen_buffer.h"
#include "forms/text/ui_popup.h"
#include "platform/uefi/protocols/key_code_input.h"
#include "platform/uefi/protocols/post_records.h"

namespace vorn::engine::ui {

// A menu as SetItems takes it: the items the user sees come first, the hidden ones (reachable
// only through their hot keys) last.
struct MenuList {
  efi::StringId titleToken = 0;
  std::span<const efi::PostMenuItem> items;
  efi::StringId helpToken = 0;
  ControlRecord description{};  // the HII handle of the item strings
  uint16_t hiddenCount = 0;
};

class UiPopupSelList : public UiPopup {
 public:
  ~UiPopupSelList() override;

  // Question mode: the options of the record's question.
  Result<void> Initialize(const ControlRecord& record) override;
  // Menu mode.
  Result<void> SetItems(const MenuList& menu);
  Result<void> Draw() override;
  Result<void> HandleAction(UiAction& action) override;
  Result<void> SetFocus(bool focused) override;

  bool MenuMode() const { return HelpArea(); }
  uint16_t Count() const { return count_; }
  uint16_t HiddenCount() const { return hidden_; }
  uint16_t Selected() const { return selected_; }
  void Select(uint16_t index) { selected_ = index; }
  uint16_t FirstVisible() const { return firstVisible_; }
  uint16_t LastVisible() const { return lastVisible_; }
  bool ScrollBarShown() const { return scrollBar_; }
  std::span<efi::PostMenuItem> Items() { return items_; }
  // The string token of an entry: its item's text in menu mode, the option's in question mode.
  efi::StringId TokenAt(uint16_t index) const;
  efi::HiiHandle StringsHandle() const { return stringsHandle_; }
  // A menu's owner marks it done from its callbacks.
  bool Done() const { return done_; }
  void SetDone(bool done) { done_ = done; }
  // Forgets the items (before SetItems is called again with a rebuilt menu).
  void ClearItems();
  // The screen as it was before the popup, for a redraw on a clean background.
  const SavedScreen* SavedBackground() const { return savedScreen_.get(); }

 private:
  void FinishLayout();
  bool Skipped(uint16_t index) const;
  bool Selectable(uint16_t index) const;
  void MoveUp();
  void MoveDown();
  void StepUp();
  void StepDown();
  void KeepSelectionVisible();
  void DrawScrollBar();
  void DrawItem(uint16_t index, uint32_t row, uint32_t textColumns);
  bool MatchHotKey(const efi::KeyCodeRecord& key);
  uint16_t Shown() const { return uint16_t(count_ - hidden_); }

  SavedScreenPtr savedScreen_;
  efi::HiiHandle stringsHandle_ = nullptr;
  uint16_t selected_ = 0;
  uint16_t firstVisible_ = 0;
  uint16_t lastVisible_ = 0;
  std::vector<efi::StringId> tokens_;
  std::vector<efi::PostMenuItem> items_;
  bool scrollBar_ = false;
  uint16_t count_ = 0;
  uint16_t hidden_ = 0;
  bool done_ = false;
};

}  // namespace vorn::engine::ui
