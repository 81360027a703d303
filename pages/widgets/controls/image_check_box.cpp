#include "pages/widgets/controls/image_check_box.h"

#include "core/input/action_map.h"
#include "pages/widgets/controls/control_looks.h"

namespace vorn::pages {
namespace {

void ReportActivation(CControlBase& box, uint32_t) { box.Report(PageEvent::Of(EventCode::Activate)); }

}  // namespace

CImageCheckBox::CImageCheckBox(toolkit::CView* parent) : CPictureBox(parent) {
  command_ = CActivateCommand::Create(*this, ReportActivation);
}

void CImageCheckBox::Activate() {
  toolkit::RefPtr<CImageCheckBox> self(this);
  toolkit::RefPtr<CActivateCommand> command = command_;
  // The callback runs first, so that an on flag it inverted shows at once.
  if (command) command->Run(0);
  if (View() != nullptr) ApplyStateColours();
}

void CImageCheckBox::OnClick(const toolkit::PointerEvent&) {
  if (IgnoresPointer(*this)) return;
  Activate();
}

// Leaving is handled as by a text control: the state decides, then the look follows.
void CImageCheckBox::OnLeave(const toolkit::PointerEvent& event) {
  if (IgnoresPointer(*this)) return;
  CControlBase::OnLeave(event);  // NOLINT(bugprone-parent-virtual-call): not the picture box's way
  ApplyStateColours();
}

bool CImageCheckBox::OnKey(uint32_t action) {
  if (action == Code(engine::EngineAction::Enter)) {
    Activate();
    return true;
  }
  return CControlBase::OnKey(action);
}

void CImageCheckBox::OnFocusGained() {
  CControlBase::OnFocusGained();
  ApplyStateColours();
}

void CImageCheckBox::OnFocusLost() {
  CControlBase::OnFocusLost();
  ApplyStateColours();
}

void CImageCheckBox::ShowId(toolkit::CView& view, uint16_t id) {
  view.SetStretchImage(true);
  view.SetImageById(Picture(Look::Normal).file, id);
}

// 372 off, 375 on, 373 the highlighted off picture (also the focus mark over "on"), 376 hovered on.
void CImageCheckBox::ApplyStateColours() {
  const uint16_t off = Picture(Look::Normal).id;
  const uint16_t highlighted = Picture(Look::Focused).id;
  const uint16_t onPicture = Picture(Look::Hover).id;
  const uint16_t hoveredOn = Picture(Look::HoverFocused).id;
  toolkit::CView& image = ImageView();
  toolkit::CView& mark = HoverView();
  const auto hideMark = [&] { mark.SetImage(nullptr); };
  // A disabled or dimmed box shows its plain picture whatever the pointer and focus do.
  const bool live = GetState() != ItemState::Disabled && !Dimmed();
  if (live && Hovered()) {
    if (!HasHoverImage()) return;
    ShowId(image, on ? hoveredOn : highlighted);
    hideMark();
  } else if (live && Focused()) {
    if (on) {
      ShowId(image, onPicture);
      mark.SetAlpha(toolkit::CView::kOpaqueAlpha);
      ShowId(mark, highlighted);
    } else {
      ShowId(image, highlighted);
      hideMark();
    }
  } else {
    ShowId(image, on ? onPicture : off);
    hideMark();
  }
}

}  // namespace vorn::pages
