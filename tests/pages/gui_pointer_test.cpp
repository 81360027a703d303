// The front end's pointer source over the pointer overlay: there the pointer is reported with no
// button, and what it held is forgotten, so that a button still down once the overlay is gone is
// a press of its own.
#include "pages/front/gui_pointer.h"

#include <gtest/gtest.h>

namespace vorn::pages {
namespace {

// A device whose position and button the test sets.
struct ScriptedPointer {
  static inline uint32_t x = 0;
  static inline uint32_t y = 0;
  static inline uint32_t button = efi::pointer_button::kNone;

  static efi::Status EFIAPI Position(efi::PointerDeviceProtocol*, uint32_t* outX, uint32_t* outY, uint32_t* z) {
    *outX = x;
    *outY = y;
    *z = 0;
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI Buttons(efi::PointerDeviceProtocol*, uint32_t* code) {
    *code = button;
    return efi::status::kSuccess;
  }

  ScriptedPointer() {
    protocol.GetPosition = Position;
    protocol.GetButtonState = Buttons;
  }
  efi::PointerDeviceProtocol protocol{};
};

// An overlay over the screen's left 100 pixels, while it is shown.
bool overlayShown = false;
bool OverOverlay(uint32_t x, uint32_t /*y*/) { return overlayShown && x < 100; }

class GuiPointerTest : public ::testing::Test {
 protected:
  GuiPointerTest() { GuiPointerSetHitTest(OverOverlay); }
  ~GuiPointerTest() override {
    GuiPointerSetHitTest(nullptr);
    overlayShown = false;
  }

  efi::Status Read() { return source.Read(state); }

  ScriptedPointer device;
  GuiPointerSource source{&device.protocol};
  toolkit::PointerState state;
};

TEST_F(GuiPointerTest, OverTheOverlayNothingIsHeldAndTheHeldButtonIsForgotten) {
  overlayShown = true;
  ScriptedPointer::x = 50;
  ScriptedPointer::y = 60;
  ScriptedPointer::button = efi::pointer_button::kLeft;
  ASSERT_EQ(Read(), efi::status::kSuccess);
  EXPECT_EQ(state.x, 50);
  EXPECT_EQ(state.y, 60);
  EXPECT_FALSE(state.left) << "a press over the overlay reaches nothing under it";
  EXPECT_EQ(Read(), efi::status::kSuccess) << "over the overlay every read reports";

  // The overlay goes while the pointer stays put with the button down: that is a press now.
  overlayShown = false;
  ASSERT_EQ(Read(), efi::status::kSuccess);
  EXPECT_TRUE(state.left);
  EXPECT_EQ(Read(), efi::status::kNotReady) << "nothing changed since";

  ScriptedPointer::button = efi::pointer_button::kNone;
  ASSERT_EQ(Read(), efi::status::kSuccess);
  EXPECT_FALSE(state.left);
  ScriptedPointer::x = 150;
  ASSERT_EQ(Read(), efi::status::kSuccess);
  EXPECT_EQ(state.x, 150);
}

}  // namespace
}  // namespace vorn::pages
