/*
 * Builds a square content view with itself as controller, gives it to the parent or releases it
 * when there is none, then sets its stretched picture.
 */
#include "toolkit/widgets/image_view.h"

#include "platform/uefi/protocols/picture_provider.h"

namespace vorn::toolkit {

CImageView::CImageView(CView* parent) {
  CView* view = new CView(parent);
  view->SetHasContent(true);
  view->SetController(this);
  if (parent != nullptr) {
    parent->NotifyChildAdded(view);
  } else {
    view->Release();
  }
  view->SetWidth(kSize);
  view->SetHeight(kSize);
  view->SetImageById(efi::kGuiPictureFileGuid, kCursorPicture);
  view->SetStretchImage(true);
}

}  // namespace vorn::toolkit
