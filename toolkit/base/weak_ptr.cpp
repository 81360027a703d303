#include "toolkit/base/weak_ptr.h"

#include <new>

namespace vorn::toolkit {

void WeakTarget::ForgetWeakReferences() {
  if (anchor_ == nullptr) return;
  anchor_->target = nullptr;
  Drop(std::exchange(anchor_, nullptr));
}

WeakTarget::Anchor* WeakTarget::AnchorForWeak() {
  if (anchor_ == nullptr) {
    // A nothrow_t of its own: the firmware runtime has no std::nothrow object.
    anchor_ = new (std::nothrow_t{}) Anchor{this, 1};
    if (anchor_ == nullptr) return nullptr;
  }
  ++anchor_->holders;
  return anchor_;
}

void WeakTarget::Drop(Anchor* anchor) {
  if (anchor != nullptr && --anchor->holders == 0) delete anchor;
}

}  // namespace vorn::toolkit
