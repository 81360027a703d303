// Deferred updates: objects that asked for an update while events were handled are updated once,
// at the end of the main-loop pass, however many times they asked. A node is also a view listener:
// added to a view with a mask, it asks for its update whenever the view reports a change in it.
#pragma once

#include <cstdint>

#include "toolkit/base/singleton.h"
#include "toolkit/view/view_layout.h"

namespace vorn::toolkit {

class CDeferredUpdateNode : public CViewListener {
 public:
  // Starts with one reference, its creator's, on the list.
  CDeferredUpdateNode();
  CDeferredUpdateNode(const CDeferredUpdateNode&) = delete;
  CDeferredUpdateNode& operator=(const CDeferredUpdateNode&) = delete;

  void AddRef() override { ++refCount_; }
  // Destroys the node when the last reference goes.
  void Release() override;
  // The view reported a change the node listens for.
  void Changed() override { RequestUpdate(); }
  void RequestUpdate();
  bool UpdatePending() const { return updatePending_; }
  int32_t RefCount() const { return refCount_; }

  // Run by the flush; the base does nothing.
  virtual void Update() {}

 protected:
  // Leaves the list.
  virtual ~CDeferredUpdateNode();

 private:
  friend class CDeferredUpdateList;

  bool updatePending_ = false;
  bool linked_ = false;
  CDeferredUpdateNode* prev_ = nullptr;
  CDeferredUpdateNode* next_ = nullptr;
  int32_t refCount_ = 1;
};

class CDeferredUpdateList final : public Singleton<CDeferredUpdateList> {
 public:
  // Updates every node that asked, once; requests made meanwhile cause another round.
  void Flush();
  bool Pending() const { return pending_; }

 private:
  friend class Singleton<CDeferredUpdateList>;
  friend class CDeferredUpdateNode;
  CDeferredUpdateList() = default;
  // Nodes outliving the list are only unlinked.
  ~CDeferredUpdateList();

  void PushFront(CDeferredUpdateNode& node);
  void Unlink(CDeferredUpdateNode& node);

  bool pending_ = false;
  CDeferredUpdateNode* head_ = nullptr;
};

}  // namespace vorn::toolkit
