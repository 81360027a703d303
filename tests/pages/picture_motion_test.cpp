// Pictures that move by themselves: the movable image item's change of picture and the animated
// picture's frames, on the virtual clock.
#include <gtest/gtest.h>

#include "pages/widgets/controls/animated_image.h"
#include "pages/widgets/controls/movable_image_item.h"
#include "resources/picture_ids.h"
#include "tests/pages/control_fixture.h"

namespace vorn::pages {
namespace {

class PictureMotionTest : public control_test::ControlTest {
 protected:
  // Moves the virtual clock on and lets the animation manager tick once.
  void Elapse(uint32_t ms) {
    machine.Advance(fw::Milliseconds(ms));
    toolkit::CAnimationManager::Instance().Tick();
  }
  void Composite() {
    toolkit::CWindowManager& manager = toolkit::CWindowManager::Instance();
    manager.Render();
    manager.CompositeAndFlush();
  }

  CMovableImageItem* Dial() {
    auto* item = Make<CMovableImageItem>(100, 100, 90, 80);
    item->ApplyAttributes(Attributes({{1, Attr::NormalPicture, pictures::kFanStopped}}));
    return item;
  }
};

TEST_F(PictureMotionTest, AMoveSlidesTheNewPictureInByItsWidthWhileTheOldOneFades) {
  CMovableImageItem* item = Dial();
  const toolkit::CPicture* before = item->CurrentView().Picture();
  item->SetImageId(pictures::kFanSpinFast);
  EXPECT_EQ(item->PreviousView().Picture(), before);  // what fades out is what was shown
  item->StartMoveAnimation();
  EXPECT_TRUE(item->Animating());
  Elapse(CMovableImageItem::kChangeMs / 2);
  EXPECT_EQ(item->CurrentView().X(), 90 / 2);
  EXPECT_EQ(item->PreviousView().Alpha(), 128);
  EXPECT_EQ(item->CurrentView().Alpha(), 255);
  Elapse(CMovableImageItem::kChangeMs);
  EXPECT_FALSE(item->Animating());
  EXPECT_EQ(item->CurrentView().X(), 0);
  EXPECT_EQ(item->PreviousView().Alpha(), 0);
  EXPECT_TRUE(item->CurrentView().StretchImage());
  EXPECT_FALSE(item->PreviousView().StretchImage());
}

TEST_F(PictureMotionTest, AGrowWidensTheNewPictureAndKeepsTheOldOneHidden) {
  CMovableImageItem* item = Dial();
  item->SetTransition(CMovableImageItem::Transition::Grow);
  item->SetImageId(pictures::kFanSpinFast);
  item->StartMoveAnimation();
  Elapse(100);
  EXPECT_EQ(item->CurrentView().Width(), 90 / 4);
  EXPECT_EQ(item->PreviousView().Alpha(), 0);
  Elapse(CMovableImageItem::kChangeMs);
  EXPECT_EQ(item->CurrentView().Width(), 90);
}

TEST_F(PictureMotionTest, AChangeStartedDuringAnotherFinishesThatOneFirst) {
  CMovableImageItem* item = Dial();
  item->SetImageId(pictures::kFanSpinFast);
  item->StartMoveAnimation();
  Elapse(100);
  ASSERT_NE(item->CurrentView().X(), 0);
  // The running change ends where it would have: the next one slides from there by the width.
  item->SetImageId(pictures::kFanSpinSlow);
  item->StartMoveAnimation();
  Elapse(0);
  EXPECT_EQ(item->CurrentView().X(), 90);
  EXPECT_EQ(item->PreviousView().Alpha(), 255);
}

TEST_F(PictureMotionTest, AClickReportsAnActivationUnlessTheItemIsDisabled) {
  CMovableImageItem* item = Dial();
  item->SetState(ItemState::Normal);
  item->OnClick({});
  EXPECT_EQ(Codes(), std::vector<uint32_t>{control_test::CodeOf(EventCode::Activate)});
  item->SetState(ItemState::Disabled);
  item->OnClick({});
  EXPECT_EQ(Codes().size(), 1u);
}

TEST_F(PictureMotionTest, AHoveredItemRestoresItsPictureOnlyWhenThePointerLeaves) {
  CMovableImageItem* item = Dial();
  item->OnHover({});
  item->CurrentView().SetImage(nullptr);
  item->ApplyStateColours();
  EXPECT_EQ(item->CurrentView().Picture(), nullptr);
  item->OnLeave({});
  EXPECT_NE(item->CurrentView().Picture(), nullptr);
  // A hidden item takes no hover, so it shows its picture again as soon as it is shown.
  item->SetState(ItemState::Hidden);
  item->OnHover({});
  item->CurrentView().SetImage(nullptr);
  item->SetState(ItemState::Normal);
  EXPECT_FALSE(item->Hovered());
  EXPECT_NE(item->CurrentView().Picture(), nullptr);
}

// ---- Animated picture ---------------------------------------------------------------------------

struct FrameCase {
  uint8_t speedMode;
  uint16_t firstShown;
  uint16_t lastShown;
  int32_t frames;
};

class AnimatedFramesTest : public PictureMotionTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(AnimatedFramesTest, TheFanFramesPlayDownwardsAndWrap) {
  const FrameCase& c = GetParam();
  auto* image = Make<CAnimatedImage>(10, 10, 48, 48);
  image->SetSpeedMode(c.speedMode);
  EXPECT_EQ(image->PeriodMs(), 33u);
  image->SetRunning(true);
  std::vector<uint16_t> shown{image->ShownPictureId()};
  for (int32_t i = 0; i < c.frames; ++i) {
    Elapse(image->PeriodMs());
    shown.push_back(image->ShownPictureId());
  }
  EXPECT_EQ(shown.front(), c.firstShown);
  EXPECT_EQ(shown[size_t(c.frames) - 1], c.lastShown);
  EXPECT_EQ(shown.back(), c.firstShown);  // wrapped
  EXPECT_EQ(image->TickCount(), uint64_t(c.frames));
}

INSTANTIATE_TEST_SUITE_P(SpeedModes, AnimatedFramesTest,
                         ::testing::Values(FrameCase{0, 1844, 1839, 6}, FrameCase{1, 1854, 1845, 10}));

TEST_F(PictureMotionTest, AFixedPictureWinsOverAStillOneAndTheTicksCountOnUnderBoth) {
  auto* image = Make<CAnimatedImage>(10, 10, 48, 48);
  image->stillPicture = pictures::kFanStopped;
  image->SetRunning(true);
  Elapse(image->PeriodMs());
  Elapse(image->PeriodMs());
  EXPECT_EQ(image->ShownPictureId(), pictures::kFanStopped);
  EXPECT_EQ(image->TickCount(), 2u);
  image->fixedPicture = pictures::kDashboardHistoryFill;
  EXPECT_EQ(image->ShownPictureId(), pictures::kDashboardHistoryFill);
  // The angle turns a fixed picture; stopping stands it upright and keeps the frame.
  EXPECT_EQ(image->Angle(), 2 * CAnimatedImage::kAngleStep);
  image->SetRunning(false);
  EXPECT_EQ(image->Angle(), 0);
  Elapse(image->PeriodMs());
  EXPECT_EQ(image->TickCount(), 0u);
}

TEST_F(PictureMotionTest, TheFrameCallbackHearsEveryTickAndCanChangeThePicture) {
  auto* image = Make<CAnimatedImage>(10, 10, 48, 48);
  static std::vector<uint64_t> heard;
  heard.clear();
  image->fixedPicture = 2385;
  image->frameCallback = [](CAnimatedImage& self, uint64_t tick) {
    heard.push_back(tick);
    self.fixedPicture = static_cast<uint16_t>(2385 + tick);
  };
  image->SetSpeedMode(5);
  image->SetRunning(true);
  for (int i = 0; i < 3; ++i) Elapse(62);
  EXPECT_EQ(heard, (std::vector<uint64_t>{1, 2, 3}));
  EXPECT_EQ(image->ShownPictureId(), 2388);
}

TEST_F(PictureMotionTest, SlowerSpeedModesKeepTheFrameCountTheLastFanModeChose) {
  auto* image = Make<CAnimatedImage>(10, 10, 48, 48);
  image->SetSpeedMode(1);
  for (uint8_t mode : {2, 3, 4, 5}) {
    image->SetSpeedMode(mode);
    EXPECT_EQ(image->ShownPictureId(), 1854) << int(mode);
  }
  EXPECT_EQ(image->PeriodMs(), 62u);
  image->SetSpeedMode(6);
  EXPECT_EQ(image->PeriodMs(), 62u);
  image->SetSpeedMode(4);
  EXPECT_EQ(image->PeriodMs(), 500u);
}

TEST_F(PictureMotionTest, AFrameSendsOnlyThePicturesRectangleToTheScreen) {
  auto* image = Make<CAnimatedImage>(300, 200, 48, 48);
  image->View()->SetBackgroundColor(0xFF141A22);
  Make<CAnimatedImage>(600, 200, 48, 48);  // a stopped one beside it stays as it is
  image->SetRunning(true);
  Composite();
  machine.Screen().ClearCounts();
  Elapse(image->PeriodMs());
  Composite();
  EXPECT_GT(machine.Screen().PixelsSent(), 0u);
  EXPECT_LE(machine.Screen().PixelsSent(), 48u * 48u);
  image->SetRunning(false);
  Composite();
  machine.Screen().ClearCounts();
  Elapse(image->PeriodMs());
  Composite();
  EXPECT_EQ(machine.Screen().PixelsSent(), 0u);
}

}  // namespace
}  // namespace vorn::pages
