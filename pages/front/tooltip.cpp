#include "pages/front/tooltip.h"

#include <algorithm>

#include "core/hii/hii_protocols.h"
#include "core/hii/hii_strings.h"
#include "toolkit/app/application.h"
#include "toolkit/compositor/window_manager.h"
#include "toolkit/widgets/text_tag.h"

namespace vorn::pages {
namespace {

toolkit::CTextTag* Tag(toolkit::CView& view) {
  toolkit::CViewController* controller = view.Controller();
  if (controller == nullptr || !controller->IsKindOf(&toolkit::CTextTag::kIdentity)) return nullptr;
  return static_cast<toolkit::CTextTag*>(controller);
}

struct Pointer {
  int32_t x = 0, y = 0;
};

Pointer PointerPosition(const toolkit::CWindowManager& windows) {
  if (toolkit::CApplication::Exists())
    return {toolkit::CApplication::Instance().PointerX(), toolkit::CApplication::Instance().PointerY()};
  const toolkit::CView* cursor = windows.Cursor();
  return cursor != nullptr ? Pointer{cursor->X(), cursor->Y()} : Pointer{};
}

}  // namespace

bool TooltipShow(std::u16string_view text, TooltipEdge edge, TooltipBox box) {
  if (!toolkit::CWindowManager::Exists()) return false;
  toolkit::CWindowManager& windows = toolkit::CWindowManager::Instance();
  toolkit::RefPtr<toolkit::CView> tip = windows.Tooltip();
  const toolkit::CView* screen = windows.Root();
  if (!tip || screen == nullptr) return false;
  toolkit::CTextTag* tag = Tag(*tip);
  if (tag == nullptr) return false;

  const int32_t width = screen->Width(), height = screen->Height();
  Pointer at = PointerPosition(windows);
  const bool fits = at.x + kTooltipReachX < width && at.y + kTooltipReachY < height;
  if (!fits) {
    if (edge == TooltipEdge::ShowOnlyInside) return false;
    at.x = width - kTooltipRightEdgeInset;
  }
  tip->SetX(at.x);
  tip->SetY(at.y + kTooltipBelowPointer);
  tip->SetWidth(box.width);
  tip->SetHeight(box.height);
  tag->SetText(text);
  // A text wider than the room left still shows whole.
  tip->SetX(std::max(0, std::min(tip->X(), width - tip->Width())));
  tip->SetY(std::max(0, std::min(tip->Y(), height - tip->Height())));
  tip->SetVisible(true);
  tip->BringToFront();
  tip->InvalidateBounds();
  return true;
}

void TooltipHide() {
  if (!toolkit::CWindowManager::Exists()) return;
  if (toolkit::RefPtr<toolkit::CView> tip = toolkit::CWindowManager::Instance().Tooltip()) {
    // Invalidated where it stood before it goes: the page behind it is drawn again there.
    tip->InvalidateBounds();
    tip->SetVisible(false);
    tip->SendToBack();
  }
}

bool TooltipFollowPointer(const PageEvent& event, efi::StringId token, TooltipEdge edge) {
  if (event.Is(EventCode::PointerEnter)) {
    TooltipShow(engine::HiiStringGet(engine::EnginePackage(), token).value_or(std::u16string()), edge);
    return true;
  }
  if (event.Is(EventCode::PointerLeave)) {
    TooltipHide();
    return true;
  }
  return false;
}

}  // namespace vorn::pages
