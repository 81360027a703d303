/*
 * Links every node into one list for its lifetime and runs the requested updates from Flush. A
 * request marks both the node and the list; the list's mark lets Flush skip the walk when nobody
 * asked. The list holds no references between flushes.
 */
#include "toolkit/animation/deferred_update.h"

#include "toolkit/base/ref_ptr.h"

namespace vorn::toolkit {

CDeferredUpdateNode::CDeferredUpdateNode() { CDeferredUpdateList::Instance().PushFront(*this); }

CDeferredUpdateNode::~CDeferredUpdateNode() {
  if (linked_ && CDeferredUpdateList::Exists()) CDeferredUpdateList::Instance().Unlink(*this);
}

void CDeferredUpdateNode::Release() {
  if (--refCount_ == 0) delete this;
}

void CDeferredUpdateNode::RequestUpdate() {
  updatePending_ = true;
  if (CDeferredUpdateList::Exists()) CDeferredUpdateList::Instance().pending_ = true;
}

CDeferredUpdateList::~CDeferredUpdateList() {
  for (CDeferredUpdateNode* node = head_; node != nullptr;) {
    CDeferredUpdateNode* next = node->next_;
    // The node's destructor tests this mark and then leaves the dead list alone.
    node->linked_ = false;
    node->prev_ = node->next_ = nullptr;
    node = next;
  }
}

void CDeferredUpdateList::PushFront(CDeferredUpdateNode& node) {
  node.next_ = head_;
  node.prev_ = nullptr;
  if (head_ != nullptr) head_->prev_ = &node;
  head_ = &node;
  node.linked_ = true;
}

void CDeferredUpdateList::Unlink(CDeferredUpdateNode& node) {
  if (node.prev_ != nullptr) node.prev_->next_ = node.next_;
  if (node.next_ != nullptr) node.next_->prev_ = node.prev_;
  if (head_ == &node) head_ = node.next_;
  node.prev_ = node.next_ = nullptr;
  node.linked_ = false;
}

// The node being updated and the one after it are held: an update may release either.
void CDeferredUpdateList::Flush() {
  while (pending_) {
    pending_ = false;
    RefPtr<CDeferredUpdateNode> node = head_;
    while (node) {
      RefPtr<CDeferredUpdateNode> next = node->next_;
      if (node->updatePending_) {
        // Cleared before the call, so a request made inside Update survives for the next round. An
        // Update that asks again every time would keep Flush from returning.
        node->updatePending_ = false;
        node->Update();
      }
      node = std::move(next);
    }
  }
}

}  // namespace vorn::toolkit
