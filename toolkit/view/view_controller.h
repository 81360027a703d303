// A view controller gives a view its behaviour: it paints the view's surface and takes the view's
// pointer, key, focus, geometry and timer events. The base class holds the defaults: pointer
// events travel on to the parent view, keys are not consumed, everything else does nothing.
// Controls, labels, tags and pictures are controllers derived from it.
//
// Ownership: a controller starts with two references, its creator's and the one its view will
// hold. The creator attaches it (CView::SetController) and releases its own; the view's teardown
// (SetView(null)) then destroys it.
#pragma once

#include <cstdint>

#include "toolkit/base/weak_ptr.h"
#include "toolkit/view/view.h"

namespace vorn::toolkit {

class COffscreenSurface;

// The identity of a controller class, recognised by address: containers test other controllers
// with IsKindOf.
struct ClassIdentity {
  const char16_t* name;
};

class CViewController : public WeakTarget {
 public:
  static constexpr int32_t kInitialReferences = 2;

  CViewController() = default;
  CViewController(const CViewController&) = delete;
  CViewController& operator=(const CViewController&) = delete;

  void AddRef() { ++refCount_; }
  // Destroys the controller when the last reference goes.
  void Release();
  int32_t RefCount() const { return refCount_; }

  virtual CView* View() const { return view_; }
  // With null on a controller that has a view: gives up the view's reference. Otherwise stores the
  // view without taking a reference.
  virtual void SetView(CView* view);
  virtual void Paint(COffscreenSurface& surface);
  virtual void OnPointerMove(const PointerEvent& event);
  virtual void OnPress(const PointerEvent& event);
  virtual void OnRelease(const PointerEvent& event);
  virtual void OnReleaseOutside(const PointerEvent& event);
  virtual void OnClick(const PointerEvent& event);
  virtual void OnMiddleButton(const PointerEvent& event);
  virtual void OnDrag(const PointerEvent& event);
  virtual void OnHover(const PointerEvent& event);
  virtual void OnLeave(const PointerEvent& event);
  // True when the key was consumed.
  virtual bool OnKey(uint32_t action);
  virtual void OnFocusGained();
  virtual void OnFocusLost();
  virtual void OnXChanged();
  virtual void OnYChanged();
  virtual void OnWidthChanged();
  virtual void OnHeightChanged();
  virtual void OnTimer(uint32_t timerId);
  virtual uint64_t QueryA();
  virtual void NotifyA();
  virtual uint64_t QueryB();
  virtual void NotifyB();
  virtual void OnBroadcast(uint32_t value);
  virtual void OnHighlightChanged();
  // A message a descendant sent up the tree (CView::SendMessage).
  virtual void OnMessage(uint32_t code);
  virtual bool IsKindOf(const ClassIdentity* identity) const;
  virtual void SetClassIdentity(const ClassIdentity* identity) { identity_ = identity; }
  virtual const ClassIdentity* GetClassIdentity() const { return identity_; }

 protected:
  virtual ~CViewController();
  // Forgets the view without giving back its reference: for a controller that detaches itself.
  void ForgetView();

 private:
  const ClassIdentity* identity_ = nullptr;
  CView* view_ = nullptr;
  int32_t refCount_ = kInitialReferences;
};

}  // namespace vorn::toolkit
