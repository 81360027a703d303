// The text browser's own hot keys and hot-click areas: each watches the actions offered to it and
// calls its callback for the one key (with its shift state) or the one area it stands for.
#pragma once

#include <cstdint>

#include "forms/text/ui_action.h"
#include "forms/text/ui_object.h"
#include "platform/uefi/protocols/console.h"

namespace vorn::engine::ui {

struct HotKeySpec {
  efi::InputKey key{};
  uint32_t shiftState = 0;
  UiCallback callback = nullptr;  // for the creator's SetCallback
  uint32_t tag = 0;
};

class UiHotKey : public UiObject {
 public:
  Result<void> Initialize(const HotKeySpec& spec);
  // A key action with the same scan code and character, and a matching shift state, is
  // consumed: the callback runs and the action is cleared.
  Result<void> HandleAction(UiAction& action) override;
  uint32_t Tag() const { return tag_; }

 private:
  efi::InputKey key_{};
  uint32_t shiftState_ = 0;
  uint32_t tag_ = 0;
};

// Inclusive bounds in text cells.
struct HotClickSpec {
  uint32_t left = 0;
  uint32_t top = 0;
  uint32_t right = 0;
  uint32_t bottom = 0;
  UiCallback callback = nullptr;
  uint32_t tag = 0;
};

class UiHotClick : public UiObject {
 public:
  Result<void> Initialize(const HotClickSpec& spec);
  // A click inside the area, while the text browser shows a page that is not modal, is consumed.
  Result<void> HandleAction(UiAction& action) override;
  uint32_t Tag() const { return tag_; }

 private:
  HotClickSpec area_;
  uint32_t tag_ = 0;
};

// Whether the engine page holds a MODAL_TAG; false when the page table has no such page.
bool PageIsModal(uint32_t pageIndex);

}  // namespace vorn::engine::ui
