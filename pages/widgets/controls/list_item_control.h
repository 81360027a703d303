// CListItemControl: a text control used as one row of a list. Pressing the row, or Enter through
// its list, runs the row's activate command with the row's argument (its index in a list box).
#pragma once

#include <cstdint>

#include "pages/widgets/controls/activate_command.h"
#include "pages/widgets/controls/text_control.h"

namespace vorn::pages {

class CListItemControl : public CTextControl {
 public:
  CListItemControl(toolkit::CView* parent, int32_t width);

  void OnClick(const toolkit::PointerEvent& event) override;
  void OnFocusGained() override;
  void Activate() override;
  void ApplyAttributes(const AttributeList& list) override;
  toolkit::CView* GetContentView() override { return nullptr; }
  // The row keeps a reference of its own.
  void SetActivateCommand(toolkit::RefPtr<CActivateCommand> command, uint32_t argument);
  uint32_t RowArgument() const { return argument_; }

 protected:
  ~CListItemControl() override = default;

 private:
  toolkit::RefPtr<CActivateCommand> command_;
  uint32_t argument_ = 0;
};

}  // namespace vorn::pages
