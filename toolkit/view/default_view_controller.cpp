#include "toolkit/view/default_view_controller.h"

namespace vorn::toolkit {
namespace {

CDefaultViewController* instance = nullptr;

}  // namespace

CDefaultViewController& CDefaultViewController::Instance() {
  if (instance == nullptr) {
    instance = new CDefaultViewController();
    instance->Release();  // the reference left is the one its view will hold
  }
  return *instance;
}

void CDefaultViewController::Reset() {
  if (instance == nullptr) return;
  if (RefPtr<CView> view{instance->View()}) {
    // The view gives back its reference, which destroys the controller and with it the tree.
    view->SetController(nullptr);
  } else {
    instance->Release();
  }
}

CDefaultViewController::~CDefaultViewController() {
  if (instance == this) instance = nullptr;
  if (RefPtr<CView> view{View()}) {
    ForgetView();
    view->SetController(nullptr);
  }
  root_.reset();
}

}  // namespace vorn::toolkit
