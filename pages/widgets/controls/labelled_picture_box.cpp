/*
 * Lays a white text label over a picture box's image. Attributes give the label its font,
 * background and place, but the place is put to use when a string arrives through SetText. A state
 * change shows or hides the label along with the box.
 */
#include "pages/widgets/controls/labelled_picture_box.h"

#include "pages/widgets/controls/control_looks.h"

namespace vorn::pages {
namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr float kDefaultTitleSize = 9;
constexpr int32_t kTitleWidth = 50;
// The picture's right edge holds a few pixels of frame that centring leaves out.
constexpr int32_t kFrameSlack = 3;

}  // namespace

CLabelledPictureBox::CLabelledPictureBox(toolkit::CView* parent)
    : CPictureBox(parent), title_(new toolkit::CLabel(&ImageView())) {
  title_->Release();
  title_->View()->SetForegroundColor(kWhite);
}

void CLabelledPictureBox::ApplyAttributes(const AttributeList& list) {
  // The base takes the list first, since the colour and font getters read below report what it has
  // stored.
  CPictureBox::ApplyAttributes(list);
  for (const AttributeRecord& record : list) {
    if (record.id == kTitleX) titleX_ = record.I32();
    if (record.id == kTitleY) titleY_ = record.I32();
  }
  toolkit::CView& title = *title_->View();
  if (const uint32_t background = BackgroundColour(Look::Normal); background != 0) title.SetBackgroundColor(background);
  title_->fontSize = FontSize() != 0 ? static_cast<int32_t>(FontSize()) : ScaledY(kDefaultTitleSize);
  title_->fontKey = FontFile() ? &*FontFile() : nullptr;
  title_->multiLine = true;
  title.SetAutoSize(true);
  title.SetWidth(kTitleWidth);
  title.SetForegroundColor(kWhite);
}

void CLabelledPictureBox::SetText(NodeValue value) {
  const auto* text = std::get_if<std::u16string>(&value);
  // The pointer looks into value, so the text is read before the move below; afterwards the
  // pointer is tested but not followed.
  if (text != nullptr) title_->SetText(*text);  // the label keeps a copy
  CPictureBox::SetText(std::move(value));
  if (text != nullptr) PlaceTitle();
}

void CLabelledPictureBox::PlaceTitle() {
  toolkit::CView& title = *title_->View();
  const toolkit::CView& content = *ContentView();
  // Centring needs both coordinates at -1. With content 103 wide and a title 50 wide, x is (103 -
  // 3) / 2 - 25 = 25.
  if (titleX_ == kCentred && titleY_ == kCentred) {
    title.SetX((content.Width() - kFrameSlack) / 2 - title.Width() / 2);
    title.SetY(content.Height() / 2 - title.Height() / 2);
  } else {
    title.SetX(titleX_);
    title.SetY(titleY_);
  }
}

void CLabelledPictureBox::SetState(ItemState state) {
  CPictureBox::SetState(state);
  title_->View()->SetVisible(state != ItemState::Hidden);
}

}  // namespace vorn::pages
