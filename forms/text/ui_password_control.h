// A PASSWORD question on a text page: its prompt, and on Enter a dialog that asks for the current
// password when one is set, then for the new one twice, and hands the new text to the callback.
#pragma once

#include <string_view>

#include "forms/text/ui_prompt_control.h"

namespace vorn::engine::ui {

class UiPasswordControl : public UiPromptControl {
 public:
  Result<void> Draw() override;
  // Enter, or a click on the control, runs the dialog.
  Result<void> HandleAction(UiAction& action) override;
  Result<uint16_t> GetControlHeight(const FrameLayout* frame) override;

  // Whether `text` is the password the question stores (compared as it is stored).
  bool CheckOld(std::u16string_view text) const;
  // The whole dialog; EFI_ABORTED when it ended without a change.
  Result<void> Edit();

 private:
  uint16_t MaxLength() const;
  bool UpperCased() const;
  Result<EditOutcome> Ask(efi::StringId prompt, WipedText& text);
  Result<void> Store(const WipedText& text);
};

}  // namespace vorn::engine::ui
