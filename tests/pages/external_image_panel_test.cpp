// The overlay picture panel: it frames the overlay's rectangle, shows its picture, and hands the
// overlay its new place when the user drops the panel.
#include "pages/widgets/controls/external_image_panel.h"

#include <gtest/gtest.h>

#include "platform/services/firmware.h"
#include "tests/firmware/pool_allocator.h"
#include "tests/pages/control_fixture.h"

namespace vorn::pages {
namespace {

// An overlay that only answers for its rectangle and picture.
struct FakeOverlay {
  efi::PointerOverlayProtocol protocol{};
  uint32_t x = 0, y = 0, width = 0, height = 0;
  uint32_t colour = 0xFF336699;
  bool ownBuffer = false;  // hands back a buffer of its own in place of the panel's
  int placed = 0;

  // The protocol's functions receive only the protocol pointer, so the cast recovers the whole
  // fake from it. This works because protocol is the first member, which the assertion after the
  // struct enforces; a member placed before it would shift every field read here.
  static FakeOverlay& Of(efi::PointerOverlayProtocol* self) { return *reinterpret_cast<FakeOverlay*>(self); }
  FakeOverlay() {
    protocol.GetSize = GetSize;
    protocol.GetPosition = GetPosition;
    protocol.SetPosition = SetPosition;
    protocol.GetPicture = GetPicture;
  }
  static efi::Status EFIAPI GetSize(efi::PointerOverlayProtocol* self, uint32_t* w, uint32_t* h) {
    *w = Of(self).width;
    *h = Of(self).height;
    return efi::status::kSuccess;
  }
  // The vertical coordinate comes before the horizontal one, here and in SetPosition. Both are
  // uint32_t, so swapping them would still compile and silently transpose the position.
  static efi::Status EFIAPI GetPosition(efi::PointerOverlayProtocol* self, uint32_t, uint32_t* py, uint32_t* px) {
    *py = Of(self).y;
    *px = Of(self).x;
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI SetPosition(efi::PointerOverlayProtocol* self, uint32_t, uint32_t py, uint32_t px) {
    Of(self).y = py;
    Of(self).x = px;
    ++Of(self).placed;
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI GetPicture(efi::PointerOverlayProtocol* self, uint32_t** pixels) {
    const FakeOverlay& overlay = Of(self);
    // Widening before the multiplication keeps the count true for huge sizes: 0xFFFFFFFF by
    // 0xFFFFFFFF would wrap to 1 in 32 bits.
    const size_t count = size_t(overlay.width) * overlay.height;
    // The caller's pointer is replaced by a pool block that the fake never frees, so the caller
    // has to release it. Otherwise the loop fills the buffer passed in, which must hold width
    // times height pixels.
    if (overlay.ownBuffer) *pixels = static_cast<uint32_t*>(fw::PoolAllocate(count * sizeof(uint32_t)).value());
    for (size_t i = 0; i < count; ++i) (*pixels)[i] = overlay.colour;
    return efi::status::kSuccess;
  }
};
static_assert(offsetof(FakeOverlay, protocol) == 0);

class ExternalImagePanelTest : public control_test::ControlTest {
 protected:
  // The 10 by 10 size is only a start; tests set the overlay's rectangle first and let Update fit
  // the panel to it.
  CExternalImagePanel* Panel() {
    auto* panel = Make<CExternalImagePanel>(0, 0, 10, 10);
    panel->SetOverlay(&overlay.protocol);
    return panel;
  }
  // Moving the frame directly between press and release stands in for the drag. The hit must be
  // the frame itself, since a press on the content does not take hold.
  void Drop(CExternalImagePanel& panel, int32_t x, int32_t y) {
    toolkit::CView* frame = panel.View();
    panel.OnHover(toolkit::PointerEvent{.hit = frame});
    panel.OnPress(toolkit::PointerEvent{.hit = frame});
    EXPECT_TRUE(panel.Pressed());
    frame->SetX(x);
    frame->SetY(y);
    panel.OnRelease(toolkit::PointerEvent{.hit = frame});
    EXPECT_FALSE(panel.Pressed());
  }

  FakeOverlay overlay;
};

TEST_F(ExternalImagePanelTest, TheContentCoversTheOverlayExactlyAndShowsItsPicture) {
  overlay.x = 200, overlay.y = 300, overlay.width = 120, overlay.height = 100;
  CExternalImagePanel* panel = Panel();
  panel->Update(true);
  EXPECT_EQ(panel->TopBand(), 20);
  const toolkit::CView& content = *panel->GetContentView();
  EXPECT_EQ(content.AbsoluteX(), 200);
  EXPECT_EQ(content.AbsoluteY(), 300);
  EXPECT_EQ(content.Width(), 120);
  EXPECT_EQ(content.Height(), 100);
  // The frame adds 2 pixels left, right and below, and the 20-pixel band above: 2 + 120 + 2 = 124
  // and 20 + 100 + 2 = 122.
  EXPECT_EQ(panel->View()->Width(), 124);
  EXPECT_EQ(panel->View()->Height(), 122);
  ASSERT_NE(content.Image(), nullptr);
  EXPECT_EQ(content.Image()->width(), 120);
  // An overlay that reports no height keeps the band it had.
  overlay.height = 0;
  panel->Update(true);
  EXPECT_EQ(panel->TopBand(), 20);
}

TEST_F(ExternalImagePanelTest, APictureInABufferOfTheOverlaysOwnIsShownAndNoBufferIsKept) {
  overlay.width = 40, overlay.height = 30, overlay.colour = 0x00C08020;
  CExternalImagePanel* panel = Panel();
  for (const bool own : {false, true}) {
    overlay.ownBuffer = own;
    panel->Update(true);
    // Counted after a first update, so blocks the panel keeps for its picture are already included
    // and a second update must leave the number unchanged.
    const size_t live = machine.Pool().LiveBlocks();
    panel->Update(true);
    EXPECT_EQ(machine.Pool().LiveBlocks(), live) << "the overlay's own buffer: " << own;
    const gfx::Bitmap* picture = panel->GetContentView()->Image();
    ASSERT_NE(picture, nullptr);
    // Row 29, column 39 is the last pixel of the 40 by 30 picture, so a short copy would show. The
    // overlay's top byte is 0x00 and the panel's is 0xFF: the picture is made opaque.
    EXPECT_EQ(picture->Row(29)[39], 0xFFC08020) << own;
  }
}

TEST_F(ExternalImagePanelTest, AnOverlayLargerThanTheScreenIsNotBelieved) {
  overlay.width = 0xFFFFFFFF, overlay.height = 0xFFFFFFFF;
  CExternalImagePanel* panel = Panel();
  panel->Update(true);  // no allocation of the claimed size, no overrun
  EXPECT_EQ(panel->GetContentView()->Width(), 0);
}

TEST_F(ExternalImagePanelTest, ADroppedPanelStaysOnTheScreenAndTellsTheOverlayWhereItIs) {
  overlay.x = 200, overlay.y = 300, overlay.width = 120, overlay.height = 100;
  CExternalImagePanel* panel = Panel();
  panel->Update(true);
  Drop(*panel, kWidth - 50, -30);  // sticks out on the right and above
  EXPECT_EQ(panel->View()->X(), kWidth - 124);
  EXPECT_EQ(panel->View()->Y(), 0);
  // The count also covers the earlier Update, so only the drop may set the position, and only
  // once.
  EXPECT_EQ(overlay.placed, 1);
  // The overlay is told where the content lies, not the frame: 2 pixels in from the frame's left
  // edge and 20 below its top.
  EXPECT_EQ(overlay.x, uint32_t(kWidth - 124 + 2));
  EXPECT_EQ(overlay.y, 20u);
}

TEST_F(ExternalImagePanelTest, APressOnTheContentDoesNotMoveThePanel) {
  overlay.width = 120, overlay.height = 100;
  CExternalImagePanel* panel = Panel();
  panel->Update(true);
  toolkit::CView* content = panel->GetContentView();
  panel->OnHover(toolkit::PointerEvent{.hit = content});
  panel->OnPress(toolkit::PointerEvent{.hit = content});
  // Same sequence as in Drop, where the panel does become pressed; only the view that was hit
  // differs.
  EXPECT_FALSE(panel->Pressed());
  panel->OnRelease(toolkit::PointerEvent{.hit = content});
}

}  // namespace
}  // namespace vorn::pages
