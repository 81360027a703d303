// The pointer overlay glue against a stand-in overlay: nothing without one; with one, the panel
// that shows its picture, its block transfers into the panel, and the pointer it may read.
#include "features/board/pointer_overlay.h"

#include <gtest/gtest.h>

#include "pages/front/gui_pointer.h"
#include "platform/uefi/protocols/pointer_overlay.h"
#include "tests/pages/control_fixture.h"
#include "toolkit/view/default_view_controller.h"

namespace vorn::features {
namespace {

// An overlay that answers for its rectangle and picture and writes down what it was told.
struct StandInOverlay {
  efi::PointerOverlayProtocol protocol{};
  uint32_t x = 300, y = 200, width = 40, height = 20;
  int draws = 0, hides = 0, starts = 0;
  uint32_t mode = 0xFF;
  efi::PointerDeviceProtocol* pointer = nullptr;
  efi::GraphicsOutputProtocol* display = nullptr;

  static StandInOverlay& Of(efi::PointerOverlayProtocol* self) { return *reinterpret_cast<StandInOverlay*>(self); }
  StandInOverlay() {
    protocol.Start = Start;
    protocol.Draw = Draw;
    protocol.Hide = Hide;
    protocol.SetMode = SetMode;
    protocol.GetSize = GetSize;
    protocol.GetPosition = GetPosition;
    protocol.SetPosition = SetPosition;
    protocol.SetPointer = SetPointer;
    protocol.Release = Hide;
    protocol.SetDisplay = SetDisplay;
    protocol.GetPicture = GetPicture;
  }
  static efi::Status EFIAPI Start(efi::PointerOverlayProtocol* self) {
    return ++Of(self).starts, efi::status::kSuccess;
  }
  static efi::Status EFIAPI Draw(efi::PointerOverlayProtocol* self) { return ++Of(self).draws, efi::status::kSuccess; }
  static efi::Status EFIAPI Hide(efi::PointerOverlayProtocol* self) { return ++Of(self).hides, efi::status::kSuccess; }
  static efi::Status EFIAPI SetMode(efi::PointerOverlayProtocol* self, uint32_t mode) {
    Of(self).mode = mode;
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI GetSize(efi::PointerOverlayProtocol* self, uint32_t* w, uint32_t* h) {
    *w = Of(self).width;
    *h = Of(self).height;
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI GetPosition(efi::PointerOverlayProtocol* self, uint32_t, uint32_t* py, uint32_t* px) {
    *py = Of(self).y;
    *px = Of(self).x;
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI SetPosition(efi::PointerOverlayProtocol* self, uint32_t, uint32_t py, uint32_t px) {
    Of(self).y = py;
    Of(self).x = px;
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI SetPointer(efi::PointerOverlayProtocol* self, efi::PointerDeviceProtocol* pointer) {
    Of(self).pointer = pointer;
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI SetDisplay(efi::PointerOverlayProtocol* self, efi::GraphicsOutputProtocol* display,
                                       efi::Boolean) {
    Of(self).display = display;
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI GetPicture(efi::PointerOverlayProtocol* self, uint32_t** pixels) {
    for (uint32_t i = 0; i < Of(self).width * Of(self).height; ++i) (*pixels)[i] = 0x00336699;
    return efi::status::kSuccess;
  }
};
static_assert(offsetof(StandInOverlay, protocol) == 0);

// The board's pointer, at a set place.
struct StandInPointer {
  static inline uint32_t x = 0, y = 0, button = efi::pointer_button::kNone;
  static efi::Status EFIAPI Position(efi::PointerDeviceProtocol*, uint32_t* px, uint32_t* py, uint32_t* pz) {
    *px = x, *py = y, *pz = 0;
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI Buttons(efi::PointerDeviceProtocol*, uint32_t* code) {
    *code = button;
    return efi::status::kSuccess;
  }
};

class PointerOverlayTest : public pages::control_test::ControlTest {
 protected:
  PointerOverlayTest() {
    toolkit::CDefaultViewController::Instance().SetRootView(root.get());
    device.GetPosition = StandInPointer::Position;
    device.GetButtonState = StandInPointer::Buttons;
    pages::GuiPointerSet(&device);
  }
  ~PointerOverlayTest() override {
    PointerOverlayRelease();
    pages::GuiPointerSet(nullptr);
  }
  void Attach() {
    efi::Handle handle = nullptr;
    ASSERT_EQ(machine.Install(&handle, efi::kPointerOverlayProtocolGuid, &overlay.protocol), efi::status::kSuccess);
    ASSERT_EQ(PointerOverlayAttach(), efi::status::kSuccess);
  }
  efi::Status Blt(std::vector<uint32_t>& pixels, efi::BltOperation operation, uint32_t x, uint32_t y, uint32_t w,
                  uint32_t h) {
    auto* buffer = reinterpret_cast<efi::BltPixel*>(pixels.data());
    return overlay.display->Blt(overlay.display, buffer, operation, x, y, x, y, w, h, 0);
  }
  uint32_t PanelPixel(int32_t x, int32_t y) {
    const gfx::Bitmap* picture = PointerOverlayPanel()->GetContentView()->Image();
    return picture == nullptr ? 0 : picture->At(x, y) & 0xFFFFFF;
  }

  StandInOverlay overlay;
  efi::PointerDeviceProtocol device{};
};

TEST_F(PointerOverlayTest, WithoutAnOverlayEverythingActsAsIfThereWereNone) {
  EXPECT_TRUE(efi::IsError(PointerOverlayAttach()));
  EXPECT_TRUE(efi::IsError(PointerSyncCursorView()));
  EXPECT_FALSE(PointerHitTest(10, 10));
  EXPECT_TRUE(efi::IsError(PointerSetMode(pages::TextEntryKind::Text)));
  PointerRestoreMode();
  EXPECT_EQ(PointerOverlayPanel(), nullptr);
}

TEST_F(PointerOverlayTest, AnInactiveOverlayIsDrawnIntoAPanelOverItsRectangle) {
  Attach();
  EXPECT_EQ(overlay.starts, 1);
  ASSERT_NE(overlay.display, nullptr);
  EXPECT_EQ(PointerSyncCursorView(), efi::status::kSuccess);
  EXPECT_EQ(overlay.draws, 1);
  const toolkit::CView& content = *PointerOverlayPanel()->GetContentView();
  EXPECT_EQ(content.AbsoluteX(), 300);
  EXPECT_EQ(content.AbsoluteY(), 200);
  EXPECT_EQ(PanelPixel(5, 5), 0x336699u);
  EXPECT_EQ(PointerOverlayPanel()->GetContentView()->Image()->At(5, 5) >> 24, 0xFFu);  // opaque
  // Active, it is hidden at the next page.
  overlay.protocol.active = 1;
  PointerSyncCursorView();
  EXPECT_EQ(overlay.hides, 1);
}

TEST_F(PointerOverlayTest, ThePointerBelongsToTheOverlayOnlyStrictlyInsideIt) {
  Attach();
  EXPECT_FALSE(PointerHitTest(310, 210)) << "an inactive overlay takes nothing";
  overlay.protocol.active = 1;
  EXPECT_TRUE(PointerHitTest(310, 210));
  EXPECT_NE(overlay.pointer, nullptr);
  EXPECT_FALSE(PointerHitTest(300, 210)) << "the border is outside";
  EXPECT_EQ(overlay.pointer, nullptr);
  // The overlay's own pointer answers with the real one inside, with nothing outside.
  PointerHitTest(310, 210);
  efi::PointerDeviceProtocol& pointer = *overlay.pointer;
  StandInPointer::x = 320, StandInPointer::y = 205, StandInPointer::button = efi::pointer_button::kLeft;
  uint32_t x = 0, y = 0, z = 0, button = 0;
  EXPECT_EQ(pointer.GetPosition(&pointer, &x, &y, &z), efi::status::kSuccess);
  EXPECT_EQ(x, 320u);
  EXPECT_EQ(pointer.GetButtonState(&pointer, &button), efi::status::kSuccess);
  EXPECT_EQ(button, efi::pointer_button::kLeft);
  StandInPointer::x = 340;  // the right edge
  EXPECT_EQ(pointer.GetPosition(&pointer, &x, &y, &z), efi::status::kNotReady);
  EXPECT_EQ(x, 0u);
  EXPECT_EQ(pointer.GetButtonState(&pointer, &button), efi::status::kNotReady);
  EXPECT_EQ(button, efi::pointer_button::kNone);
}

TEST_F(PointerOverlayTest, ABlockTransferReplacesOnlyItsRectangleAndIsClippedToTheOverlay) {
  Attach();
  PointerSyncCursorView();
  std::vector<uint32_t> whole(40 * 20, 0x00112233);
  EXPECT_EQ(Blt(whole, efi::BltOperation::BufferToVideo, 300, 200, 40, 20), efi::status::kSuccess);
  EXPECT_EQ(PanelPixel(39, 19), 0x112233u);
  std::vector<uint32_t> part(4 * 2, 0x00ABCDEF);
  Blt(part, efi::BltOperation::BufferToVideo, 310, 205, 4, 2);
  EXPECT_EQ(PanelPixel(10, 5), 0xABCDEFu);
  EXPECT_EQ(PanelPixel(14, 5), 0x112233u);
  EXPECT_EQ(PanelPixel(9, 5), 0x112233u);
  // Reaching past the right and bottom edges and starting above and left of the overlay.
  std::vector<uint32_t> wide(30 * 30, 0x00FF0000);
  EXPECT_EQ(Blt(wide, efi::BltOperation::BufferToVideo, 290, 190, 30, 30), efi::status::kSuccess);
  EXPECT_EQ(PanelPixel(0, 0), 0xFF0000u);
  EXPECT_EQ(PanelPixel(19, 19), 0xFF0000u);
  EXPECT_EQ(PanelPixel(20, 5), 0x112233u);
  std::vector<uint32_t> edge(30 * 30, 0x0000FF00);
  Blt(edge, efi::BltOperation::BufferToVideo, 330, 215, 30, 30);
  EXPECT_EQ(PanelPixel(39, 19), 0x00FF00u);
  // Reading back takes the panel's picture.
  std::vector<uint32_t> back(4 * 2, 0);
  EXPECT_EQ(Blt(back, efi::BltOperation::VideoToBltBuffer, 318, 205, 4, 2), efi::status::kSuccess);
  EXPECT_EQ(back[0] & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(back[3] & 0xFFFFFF, 0x112233u);
}

TEST_F(PointerOverlayTest, TextEntrySwitchesTheOverlaysModeAndBack) {
  Attach();
  EXPECT_EQ(PointerSetMode(pages::TextEntryKind::Decimal), efi::status::kSuccess);
  EXPECT_EQ(overlay.mode, efi::overlay_mode::kDecimal);
  EXPECT_EQ(overlay.draws, 1);  // an inactive overlay is drawn for the entry
  PointerRestoreMode();
  EXPECT_EQ(overlay.mode, efi::overlay_mode::kOff);
  EXPECT_EQ(overlay.hides, 1);
  PointerSetMode(pages::TextEntryKind::Hexadecimal);
  EXPECT_EQ(overlay.mode, efi::overlay_mode::kText);
}

// The overlay follows the pages: it is found when a dialog gives the screen back (no edit box
// needed), drawn while inactive, and hidden when a dialog shows while it is active.
TEST_F(PointerOverlayTest, LeavingADialogFindsTheOverlayAndDialogsHideItWhileActive) {
  efi::Handle handle = nullptr;
  ASSERT_EQ(machine.Install(&handle, efi::kPointerOverlayProtocolGuid, &overlay.protocol), efi::status::kSuccess);
  pages::PageItem dialog;
  pages::PageItem page;
  PointerOverlayAddDialogTree(&dialog);
  PointerOverlayPageShown(page, nullptr);
  EXPECT_EQ(overlay.starts, 0) << "no dialog was left";
  PointerOverlayPageShown(dialog, &page);
  EXPECT_EQ(overlay.starts, 0);
  PointerOverlayPageShown(page, &dialog);
  EXPECT_EQ(overlay.starts, 1);
  EXPECT_EQ(overlay.draws, 1);
  ASSERT_NE(PointerOverlayPanel(), nullptr);
  EXPECT_TRUE(PointerOverlayPanel()->View()->Visible());
  overlay.protocol.active = 1;
  PointerOverlayPageShown(dialog, &page);
  EXPECT_EQ(overlay.hides, 1);
  EXPECT_EQ(overlay.starts, 1) << "found once";
}

}  // namespace
}  // namespace vorn::features
