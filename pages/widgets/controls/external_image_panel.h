// CExternalImagePanel: the framed panel in which the front end shows the pointer overlay's
// picture. Its content view covers exactly the overlay's rectangle; the orange frame around it,
// wider on top, lets the user drag the panel, and with it the overlay, about the screen. The
// pointer overlay glue makes the one panel; it is no node kind.
#pragma once

#include <cstdint>

#include "pages/widgets/control_base.h"
#include "platform/base/bytes.h"
#include "platform/uefi/protocols/pointer_overlay.h"

namespace vorn::pages {

class CExternalImagePanel final : public CControlBase {
 public:
  static constexpr uint32_t kFrameColour = 0xFFF08040;
  static constexpr uint32_t kContentColour = 0xFFEFEFEF;
  static constexpr int32_t kFrameWidth = 2;  // at the left, right and bottom
  static constexpr int32_t kInitialTopBand = 15;
  static constexpr uint32_t kTopBandShare = 5;  // the top band is a fifth of the overlay's height

  explicit CExternalImagePanel(toolkit::CView* parent);

  void OnPress(const toolkit::PointerEvent& event) override;
  void OnRelease(const toolkit::PointerEvent& event) override;
  void OnHover(const toolkit::PointerEvent& event) override;
  void OnLeave(const toolkit::PointerEvent& event) override;
  void OnXChanged() override;
  void OnYChanged() override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  toolkit::CView* GetContentView() override { return content_; }

  // The overlay the panel follows and tells of its place; null while there is none.
  void SetOverlay(efi::PointerOverlayProtocol* overlay) { overlay_ = overlay; }
  efi::PointerOverlayProtocol* Overlay() const { return overlay_; }
  // Places the panel over the overlay, then shows the overlay's current picture (fetch) or the
  // given pixels, a full-size picture the overlay drew through the front end's display.
  void Update(bool fetch, Bytes pixels = {});
  // Shows overlay pixels (32 bits each, the fourth byte unused) of the content view's size.
  void ShowPixels(Bytes pixels);
  // True from a press on the frame until the release: the panel is being moved.
  bool Pressed() const { return MoveEnabled(); }
  int32_t TopBand() const { return topBand_; }

 private:
  struct Rect {
    uint32_t x = 0, y = 0, width = 0, height = 0;
  };

  ~CExternalImagePanel() override = default;
  // The overlay's place and size; zeros without an overlay.
  Rect OverlayRect() const;
  void PlaceOver(const Rect& overlay);
  void ShowFetchedPicture(const Rect& overlay);
  void KeepOnScreen();

  toolkit::CView* content_;
  efi::PointerOverlayProtocol* overlay_ = nullptr;
  int32_t topBand_ = kInitialTopBand;
  bool overFrame_ = false;
};

}  // namespace vorn::pages
