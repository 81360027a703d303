// The pointer overlay glue: when another driver provides a pointer overlay (a component that draws
// its own picture over the screen and takes the pointer inside its rectangle, an on-screen
// keyboard for one), the front end hands it a display of its own, whose block transfers land in a
// framed picture panel in the view tree, and a pointer of its own, which answers only while the
// pointer is over the overlay. Without an overlay every operation here does nothing.
#pragma once

#include <cstdint>

#include "pages/tree/page_item.h"
#include "pages/widgets/controls/control_services.h"
#include "pages/widgets/controls/external_image_panel.h"
#include "platform/uefi/base.h"

namespace vorn::features {

// Locates the overlay (once) and makes the panel; the locate error without an overlay,
// EFI_NOT_FOUND when the panel cannot be made (the overlay is then given up).
efi::Status PointerOverlayAttach();
// After a page was shown: an inactive overlay is drawn and its panel raised, an active one hidden.
efi::Status PointerSyncCursorView();
// Asks the overlay to draw and shows the panel with its picture.
void PointerPanelRefresh();
// True when the pointer lies strictly inside the active overlay (and the panel is not being
// dragged): the overlay then reads the pointer, and the front end ignores it.
bool PointerHitTest(uint32_t x, uint32_t y);
// Around text entry: the overlay's keyboard for the kind of text, and back.
efi::Status PointerSetMode(pages::TextEntryKind kind);
void PointerRestoreMode();
// The panel is being pressed (dragged).
bool PointerOverlayPanelPressed();
// Step of page showing: the overlay follows the dialogs (which keep it in dialog mode) and the
// pages around them.
void PointerOverlayPageShown(pages::PageItem& root, pages::PageItem* previous);
// A tree that keeps the overlay in dialog mode while it is shown, besides the confirm box, the
// password dialog and the popup list (the front page registers itself).
void PointerOverlayAddDialogTree(const pages::PageItem* root);
// An active overlay is hidden (setup left for the front page).
void PointerOverlayHide();
// At the end of the front end: the overlay is hidden, released and given up, the panel dropped.
void PointerOverlayRelease();

// The overlay's view of the front end, as it calls them; public for the tests.
efi::Status EFIAPI OverlayBlt(efi::GraphicsOutputProtocol* self, efi::BltPixel* buffer, efi::BltOperation operation,
                              uintptr_t sourceX, uintptr_t sourceY, uintptr_t destinationX, uintptr_t destinationY,
                              uintptr_t width, uintptr_t height, uintptr_t delta);
efi::Status EFIAPI OverlayPointerPosition(efi::PointerDeviceProtocol* self, uint32_t* x, uint32_t* y, uint32_t* z);
efi::Status EFIAPI OverlayPointerButtons(efi::PointerDeviceProtocol* self, uint32_t* buttonCode);
pages::CExternalImagePanel* PointerOverlayPanel();

}  // namespace vorn::features
