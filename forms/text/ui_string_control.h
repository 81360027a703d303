// A STRING question on a text page: its prompt and stored value, an edit popup on Enter whose text
// is checked against the question's length range, and a periodic re-read from storage.
#pragma once

#include "forms/text/ui_prompt_control.h"

namespace vorn::engine::ui {

class UiStringControl : public UiPromptControl {
 public:
  Result<void> Initialize(const ControlRecord& record) override;
  Result<void> Draw() override;
  Result<void> HandleAction(UiAction& action) override;
  Result<uint16_t> GetControlHeight(const FrameLayout* frame) override;

  uint16_t MaxLength() const { return maxLength_; }
  // The stored value as the cache holds it.
  std::u16string StoredValue() const;

 private:
  Result<void> RefreshTick();
  Result<void> Edit();

  uint8_t valueColumn_ = 0;
  uint16_t maxLength_ = 0;
  uint8_t refreshCountdown_ = 0;
};

}  // namespace vorn::engine::ui
