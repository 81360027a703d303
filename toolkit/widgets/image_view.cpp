#include "toolkit/widgets/image_view.h"

#include "platform/uefi/protocols/picture_provider.h"

namespace vorn::toolkit {

CImageView::CImageView(CView* parent) {
  CView* view = new CView(parent);
  view->SetHasContent(true);
  view->SetController(this);
  // Without a parent the view's own reference stays with the creator (see the header).
  if (parent != nullptr) parent->NotifyChildAdded(view);
  view->SetWidth(kSize);
  view->SetHeight(kSize);
  view->SetImageById(efi::kGuiPictureFileGuid, kCursorPicture);
  view->SetStretchImage(true);
}

}  // namespace vorn::toolkit
