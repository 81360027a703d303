// Picture boxes and image check boxes: which view shows a picture in which look.
#include "pages/widgets/controls/picture_box.h"

#include <gtest/gtest.h>

#include "pages/widgets/controls/image_check_box.h"
#include "tests/pages/control_fixture.h"

namespace vorn::pages {
namespace {

constexpr uint16_t kPanelPicture = 273;

class PictureBoxTest : public control_test::ControlTest {};

TEST_F(PictureBoxTest, ABoxWithoutPicturesShowsOnlyItsBackgroundAndIgnoresHoverPictures) {
  auto* box = Make<CPictureBox>(10, 10, 50, 50);
  box->ApplyAttributes(Attributes({{1, Attr::BackgroundColour, 0xFF102030}}));
  box->SetState(ItemState::Normal);
  EXPECT_EQ(box->ImageView().BackgroundColor(), 0xFF102030u);
  EXPECT_EQ(box->ImageView().Image(), nullptr);
  EXPECT_EQ(box->HoverView().Alpha(), 0);  // nothing to show while hovered
  box->OnHover({});
  EXPECT_EQ(box->HoverView().Image(), nullptr);
}

TEST_F(PictureBoxTest, ANormalPictureShowsAndADisabledBoxKeepsIt) {
  auto* box = Make<CPictureBox>(10, 10, 50, 50);
  box->ApplyAttributes(Attributes({{1, Attr::NormalPicture, kPanelPicture}}));
  box->SetState(ItemState::Normal);
  const toolkit::CPicture* shown = box->ImageView().Picture();
  EXPECT_NE(shown, nullptr);
  EXPECT_TRUE(box->ImageView().StretchImage()) << "a picture that is set is drawn";
  box->SetState(ItemState::Disabled);
  EXPECT_EQ(box->ImageView().Picture(), shown);
  box->SetState(ItemState::Hidden);
  EXPECT_FALSE(box->View()->Visible());
}

TEST_F(PictureBoxTest, AnImageCheckBoxLaysTheFocusMarkOverItsOnPicture) {
  auto* box = Make<CImageCheckBox>(10, 10, 40, 40);
  box->ApplyAttributes(Attributes({{1, Attr::NormalPicture, 275},
                                   {1, Attr::FocusedPicture, 276},
                                   {1, Attr::HoverPicture, 273},
                                   {1, Attr::FourthPicture, 274}}));
  box->on = true;
  Focus(*box);
  EXPECT_NE(box->ImageView().Picture(), nullptr);
  EXPECT_NE(box->HoverView().Picture(), nullptr);  // the mark over "on"
  box->on = false;
  box->ApplyStateColours();
  EXPECT_EQ(box->HoverView().Picture(), nullptr);
}

}  // namespace
}  // namespace vorn::pages
