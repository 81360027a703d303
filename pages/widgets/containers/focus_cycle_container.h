// CFocusCycleContainer (node kind 2010): a page container whose children form one ring. Every
// arrow key and tab move the focus to the previous or next focusable child, wrapping around; the
// dialogs use it as their root.
#pragma once

#include "pages/widgets/containers/page_container.h"

namespace vorn::pages {

class CFocusCycleContainer final : public CPageContainer {
 public:
  explicit CFocusCycleContainer(toolkit::CView* parent) : CPageContainer(parent) {}
  void OnMessage(uint32_t code) override;

 private:
  ~CFocusCycleContainer() override = default;
};

}  // namespace vorn::pages
