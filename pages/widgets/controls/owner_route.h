// Where a control that is part of another control (the one-of's popup list and button) reports:
// to its owner rather than to the page. The owner is remembered weakly.
#pragma once

#include "pages/tree/page_event.h"
#include "toolkit/base/ref_ptr.h"
#include "toolkit/base/weak_ptr.h"

namespace vorn::pages {

class CControlBase;

struct OwnerRoute {
  using Handler = void (*)(CControlBase& owner, const PageEvent& event);

  toolkit::WeakPtr<CControlBase> owner;
  Handler handler = nullptr;

  bool IsSet() const { return handler != nullptr; }
  // True when an owner took the event.
  template <class Control = CControlBase>
  bool Send(const PageEvent& event) const {
    toolkit::RefPtr<Control> alive(owner.get());  // the owner may drop its last reference
    if (!alive || handler == nullptr) return false;
    handler(*alive, event);
    return true;
  }
};

}  // namespace vorn::pages
