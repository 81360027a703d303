// CListRowControl: a list row standing on its own in a page (not inside a list box). It is as
// wide as its parent, reports its activation (Enter or a click) as event 9, and leaves Tab to the
// container around it.
#pragma once

#include "pages/widgets/controls/list_item_control.h"

namespace vorn::pages {

class CListRowControl : public CListItemControl {
 public:
  explicit CListRowControl(toolkit::CView* parent);

  bool OnKey(uint32_t action) override;
  void OnFocusGained() override;

 protected:
  ~CListRowControl() override = default;
};

}  // namespace vorn::pages
