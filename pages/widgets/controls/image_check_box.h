// CImageCheckBox: a two-state picture button. It shows one of four pictures by its on flag and
// its look, and reports activation (Enter or a click) as event 9. The page that owns it inverts
// the on flag in its event callback; the control shows the new state at once.
#pragma once

#include "pages/widgets/controls/activate_command.h"
#include "pages/widgets/controls/picture_box.h"

namespace vorn::pages {

class CImageCheckBox : public CPictureBox {
 public:
  explicit CImageCheckBox(toolkit::CView* parent);

  void OnClick(const toolkit::PointerEvent& event) override;
  void OnLeave(const toolkit::PointerEvent& event) override;
  bool OnKey(uint32_t action) override;
  void OnFocusGained() override;
  void OnFocusLost() override;
  void Activate() override;
  void ApplyStateColours() override;

  // Read and written by the owner.
  bool on = false;

 protected:
  ~CImageCheckBox() override = default;

 private:
  void ShowId(toolkit::CView& view, uint16_t id);

  toolkit::RefPtr<CActivateCommand> command_;
};

}  // namespace vorn::pages
