// CVornSetupPageContainer (node kind 2011): the page container that frames an Advanced-mode setup
// page. Left and right go to the tab bar among its children, and every focus change inside it is
// reported to its page callback with the descriptor of the control that has the focus.
#pragma once

#include "pages/widgets/class_identities.h"
#include "pages/widgets/containers/page_container.h"

namespace vorn::pages {

class CVornSetupPageContainer final : public CPageContainer {
 public:
  explicit CVornSetupPageContainer(toolkit::CView* parent);
  bool OnKey(uint32_t /*action*/) override { return false; }
  void OnMessage(uint32_t code) override;

 private:
  ~CVornSetupPageContainer() override = default;
  void ReportFocusedControl();
};

}  // namespace vorn::pages
