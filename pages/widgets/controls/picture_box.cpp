/*
 * Shows a box's pictures on two stacked views: the normal and disabled looks go to image_, the
 * hover look to hover_ above it. ApplyAttributes records which looks have a picture;
 * ApplyStateColours combines that with the state and the pointer to choose what to show. The
 * pointer and state handlers call the base class first, so that the choice is made from the
 * updated state.
 */
#include "pages/widgets/controls/picture_box.h"

#include "pages/widgets/controls/control_looks.h"

namespace vorn::pages {
namespace {

constexpr uint32_t kHoverBackground = 0xFFFFFFFF;

}  // namespace

CPictureBox::CPictureBox(toolkit::CView* parent)
    : CControlBase(parent), image_(new toolkit::CView(ContentView())), hover_(new toolkit::CView(ContentView())) {}

bool CPictureBox::LookHasPicture(const CControlBase& control, Look look) {
  return control.ImageFile(look).has_value() || control.Picture(look).IsSet();
}

// A view draws its picture only while it is told to show one.
bool CPictureBox::ShowLook(toolkit::CView& view, Look look) {
  // A whole-file picture wins over one given by file and id. With neither, the view is left alone
  // and keeps what it last showed.
  if (ImageFile(look) || Picture(look).IsSet()) view.SetStretchImage(true);
  if (const auto& file = ImageFile(look)) {
    view.SetImageById(*file, toolkit::CView::kWholeFileId);
    return true;
  }
  if (Picture(look).IsSet()) {
    view.SetImageById(Picture(look).file, Picture(look).id);
    return true;
  }
  return false;
}

void CPictureBox::ApplyAttributes(const AttributeList& list) {
  CControlBase::ApplyAttributes(list);
  SetDisabledImagePresent(LookHasPicture(*this, Look::Disabled));
  const bool hoverPictures = LookHasPicture(*this, Look::Hover);
  SetHoverImagePresent(hoverPictures);
  // The hover view lies on top, so without a picture of its own it is made transparent to leave
  // image_ visible.
  if (!hoverPictures) hover_->SetAlpha(0);
  if (BackgroundColour(Look::Normal) != 0) image_->SetBackgroundColor(BackgroundColour(Look::Normal));
}

void CPictureBox::ApplyStateColours() {
  // Disabled is tested before hover, so a disabled box does not take the hover look; without a
  // disabled picture it keeps the one it has.
  if (GetState() == ItemState::Disabled) {
    if (HasDisabledImage()) ShowLook(*image_, Look::Disabled);
    return;
  }
  if (Hovered()) {
    if (!HasHoverImage()) {
      if (hover_->BackgroundColor() != kHoverBackground) hover_->SetBackgroundColor(kHoverBackground);
      return;
    }
    ShowLook(*hover_, Look::Hover);
    return;
  }
  ShowLook(*image_, Look::Normal);
}

void CPictureBox::OnHover(const toolkit::PointerEvent& event) {
  if (IgnoresPointer(*this) || Hovered()) return;
  CControlBase::OnHover(event);
  ApplyStateColours();
}

void CPictureBox::OnLeave(const toolkit::PointerEvent& event) {
  if (IgnoresPointer(*this)) return;
  CControlBase::OnLeave(event);
  ApplyStateColours();
}

void CPictureBox::SetState(ItemState state) {
  CControlBase::SetState(state);
  if (state == ItemState::Hidden) {
    View()->SetVisible(false);
  } else {
    ApplyStateColours();
  }
}

void CPictureBox::OnWidthChanged() {
  // The inset comes off both sides: a width of 200 with an inset of 5 leaves 190 for both
  // pictures.
  ContentView()->SetWidth(View()->Width() - 2 * InsetX());
  hover_->SetWidth(ContentView()->Width());
  image_->SetWidth(ContentView()->Width());
}

void CPictureBox::OnHeightChanged() {
  ContentView()->SetHeight(View()->Height() - 2 * InsetY());
  hover_->SetHeight(ContentView()->Height());
  image_->SetHeight(ContentView()->Height());
}

}  // namespace vorn::pages
