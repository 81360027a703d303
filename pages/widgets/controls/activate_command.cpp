#include "pages/widgets/controls/activate_command.h"

#include "pages/widgets/control_base.h"
#include "toolkit/base/ref_ptr.h"

namespace vorn::pages {

CActivateCommand::CActivateCommand(CControlBase& owner, Handler handler) : owner_(&owner), handler_(handler) {}

toolkit::RefPtr<CActivateCommand> CActivateCommand::Create(CControlBase& owner, Handler handler) {
  return toolkit::RefPtr<CActivateCommand>::Adopt(new CActivateCommand(owner, handler));
}

void CActivateCommand::Release() {
  if (--refCount_ == 0) delete this;
}

void CActivateCommand::Run(uint32_t argument) {
  // The handler may drop the owner's last reference: keep it for the call.
  toolkit::RefPtr<CControlBase> owner(owner_.get());
  if (owner) handler_(*owner, argument);
}

}  // namespace vorn::pages
