/*
 * Lends the front end's screen and pointer to an external overlay driver and follows its
 * visibility. Attaching locates the driver, hands it the display and pointer records kept in the
 * shared state, starts it, and then creates the panel that shows its picture. Block transfers from
 * the driver come back through OverlayBlt, which composes them into the panel, while its pointer
 * reads are filtered by the overlay's rectangle. Page changes and text entry draw and raise the
 * panel, or hide the overlay and send the panel back. Release must give up the driver before the
 * shared state is reset.
 */
#include "features/board/pointer_overlay.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "features/dialogs/confirm_box.h"
#include "features/dialogs/password_dialog.h"
#include "features/dialogs/popup_list.h"
#include "pages/front/gui_pointer.h"
#include "pages/front/gui_state.h"
#include "pages/tree/page_walks.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/graphics_output.h"
#include "platform/uefi/protocols/pointer_overlay.h"
#include "toolkit/view/default_view_controller.h"

namespace vorn::features {
namespace {

constexpr uint32_t kPlaceReserved = 0;
constexpr size_t kBytesPerPixel = 4;
constexpr size_t kMaxDialogTrees = 4;

struct OverlayRect {
  int64_t x = 0, y = 0, width = 0, height = 0;
  // The edges do not count: with x = 10 and width = 5, the columns 11 to 14 are inside while 10
  // and 15 are not. An empty rectangle contains no point.
  bool StrictlyInside(int64_t px, int64_t py) const { return x < px && px < x + width && y < py && py < y + height; }
};

// What the glue owns for the front end's run.
struct OverlayState {
  efi::PointerOverlayProtocol* overlay = nullptr;
  // The overlay is given the addresses of these two records, so they must stay in place and filled
  // in for as long as it may call them.
  efi::GraphicsOutputProtocol display{};
  efi::PointerDeviceProtocol pointer{};
  efi::PointerDeviceProtocol* device = nullptr;  // the real pointer device
  // The panel's view keeps the panel alive. The weak pointer reads as null once the panel is gone,
  // and the next attach then makes a new one.
  toolkit::WeakPtr<pages::CExternalImagePanel> panel;
  bool panelShown = false;  // OverlayPanelShown: a page change made the panel the overlay's display
  bool editMode = false;    // OverlayEditMode: PointerSetMode raised the panel
  bool dialogMode = false;  // a dialog tree is shown
  // A null entry is a free slot.
  std::array<const pages::PageItem*, kMaxDialogTrees> extraDialogTrees{};
};

OverlayState& State() {
  static OverlayState state;
  return state;
}

// Reads the rectangle afresh on each call, so a moved or resized overlay is followed. The statuses
// are ignored: outputs start at zero, and a call that writes nothing leaves an empty rectangle.
OverlayRect RectOf(efi::PointerOverlayProtocol& overlay) {
  uint32_t x = 0, y = 0, width = 0, height = 0;
  // This protocol takes the y output before the x output; swapping them would mirror the hit tests
  // and the drawing offsets.
  overlay.GetPosition(&overlay, kPlaceReserved, &y, &x);
  overlay.GetSize(&overlay, &width, &height);
  return {x, y, width, height};
}

bool Active(const efi::PointerOverlayProtocol& overlay) { return overlay.active != 0; }

// The real display's block transfers are not the overlay's: its QueryMode and SetMode go to the
// real protocol, its Blt into the panel.
efi::Status EFIAPI DisplayQueryMode(efi::GraphicsOutputProtocol*, uint32_t mode, uintptr_t* size,
                                    efi::GraphicsOutputModeInformation** info) {
  // The incoming protocol pointer is the overlay's private display record, so the real protocol is
  // located and passed as its own first argument.
  auto gop = fw::LocateProtocol<efi::GraphicsOutputProtocol>(efi::kGraphicsOutputProtocolGuid);
  if (!gop) return gop.status();
  return (*gop)->QueryMode(*gop, mode, size, info);
}
efi::Status EFIAPI DisplaySetMode(efi::GraphicsOutputProtocol*, uint32_t mode) {
  auto gop = fw::LocateProtocol<efi::GraphicsOutputProtocol>(efi::kGraphicsOutputProtocolGuid);
  if (!gop) return gop.status();
  return (*gop)->SetMode(*gop, mode);
}

void BuildInterfaces(OverlayState& state) {
  state.display = efi::GraphicsOutputProtocol{
      .QueryMode = DisplayQueryMode, .SetMode = DisplaySetMode, .Blt = OverlayBlt, .mode = nullptr};
  if (auto gop = fw::LocateProtocol<efi::GraphicsOutputProtocol>(efi::kGraphicsOutputProtocolGuid)) {
    // The mode pointer is shared with the real display, so the overlay sees the real resolution;
    // it stays null when there is no graphics output.
    state.display.mode = (*gop)->mode;
  }
  state.device = pages::GuiPointerDevice();
  // Copying the whole device first keeps its other members; the two functions set below then
  // replace the real ones. Without a device, just those two are filled in.
  if (state.device != nullptr) state.pointer = *state.device;
  state.pointer.GetPosition = OverlayPointerPosition;
  state.pointer.GetButtonState = OverlayPointerButtons;
}

void GiveUp(OverlayState& state) {
  // The pointer is cleared before the driver is called, so a block transfer made while it shuts
  // down finds no overlay and is turned away. It also makes a second call harmless.
  efi::PointerOverlayProtocol* overlay = std::exchange(state.overlay, nullptr);
  if (overlay == nullptr) return;
  overlay->Hide(overlay);
  overlay->Release(overlay);
  overlay->SetDisplay(overlay, nullptr, false);
}

void RaisePanel(bool front) {
  pages::CExternalImagePanel* panel = State().panel.get();
  if (panel == nullptr) return;
  if (front) {
    panel->View()->BringToFront();
  } else {
    panel->View()->SendToBack();
  }
}

bool IsDialogTree(const pages::PageItem* root) {
  // Null must be refused before the search, because the free slots hold null and would match it.
  if (root == nullptr) return false;
  if (root == ConfirmBoxTree() || root == PasswordDialogTree() || root == PopupListTree()) return true;
  const auto& extra = State().extraDialogTrees;
  return std::find(extra.begin(), extra.end(), root) != extra.end();
}

}  // namespace

pages::CExternalImagePanel* PointerOverlayPanel() { return State().panel.get(); }

// The driver and the panel are set up in separate steps, each skipped when already done, so a
// later call can replace a lost panel without starting the driver again.
efi::Status PointerOverlayAttach() {
  OverlayState& state = State();
  if (state.overlay == nullptr) {
    auto located = fw::LocateProtocol<efi::PointerOverlayProtocol>(efi::kPointerOverlayProtocolGuid);
    if (!located) return located.status();
    state.overlay = *located;
    // The records must be filled in before their addresses are handed over, and both are handed
    // over before Start, since the driver may use them from then on.
    BuildInterfaces(state);
    state.overlay->SetPointer(state.overlay, &state.pointer);
    state.overlay->SetDisplay(state.overlay, &state.display, true);
    state.overlay->Start(state.overlay);
  }
  if (state.panel.get() == nullptr) {
    toolkit::CDefaultViewController& root = toolkit::CDefaultViewController::Instance();
    if (toolkit::CView* parent = root.RootView()) {
      auto* panel = new pages::CExternalImagePanel(parent);
      panel->Release();  // its view keeps it
      panel->SetOverlay(state.overlay);
      state.panel = panel;
      // The pointer's picture stays above the panel.
      if (toolkit::CViewController* cursor = root.CursorController(); cursor != nullptr && cursor->View() != nullptr) {
        cursor->View()->BringToFront();
      }
    }
  }
  // Without a root view there is no panel, and a panel without a content view cannot take a
  // picture. The overlay is then given up, so the next attach locates and starts it again.
  if (state.panel.get() != nullptr && state.panel.get()->GetContentView() != nullptr) return efi::status::kSuccess;
  GiveUp(state);
  return efi::status::kNotFound;
}

void PointerPanelRefresh() {
  OverlayState& state = State();
  pages::CExternalImagePanel* panel = state.panel.get();
  if (state.overlay == nullptr || panel == nullptr) return;
  state.overlay->Draw(state.overlay);
  panel->View()->SetVisible(true);
  panel->Update(true);
}

// Works as a toggle on the overlay's own active flag, not on panelShown, which merely records the
// outcome for PointerSetMode. Calling it twice can therefore undo the first call.
efi::Status PointerSyncCursorView() {
  if (const efi::Status status = PointerOverlayAttach(); efi::IsError(status)) return status;
  OverlayState& state = State();
  if (state.overlay == nullptr) return efi::status::kNotFound;
  if (!Active(*state.overlay)) {
    PointerPanelRefresh();
    RaisePanel(true);
    state.panelShown = true;
  } else {
    state.overlay->Hide(state.overlay);
    RaisePanel(false);
    state.panelShown = false;
  }
  return efi::status::kSuccess;
}

bool PointerHitTest(uint32_t x, uint32_t y) {
  OverlayState& state = State();
  efi::PointerOverlayProtocol* overlay = state.overlay;
  if (overlay == nullptr || !Active(*overlay)) return false;
  const pages::CExternalImagePanel* panel = state.panel.get();
  const bool inside = RectOf(*overlay).StrictlyInside(x, y) && (panel == nullptr || !panel->Pressed());
  // The test also switches the overlay's input: outside its rectangle, or during a drag of the
  // panel, it is given no pointer at all. It therefore has to be repeated as the pointer moves.
  overlay->SetPointer(overlay, inside ? &state.pointer : nullptr);
  return inside;
}

efi::Status PointerSetMode(pages::TextEntryKind kind) {
  if (const efi::Status status = PointerOverlayAttach(); efi::IsError(status)) return status;
  OverlayState& state = State();
  if (state.overlay == nullptr) return efi::status::kNotFound;
  switch (kind) {
    case pages::TextEntryKind::Decimal: state.overlay->SetMode(state.overlay, efi::overlay_mode::kDecimal); break;
    case pages::TextEntryKind::Hexadecimal:
    case pages::TextEntryKind::Text: state.overlay->SetMode(state.overlay, efi::overlay_mode::kText); break;
    // No text entry kind leaves the overlay's present mode alone, yet the panel is still raised
    // below.
    case pages::TextEntryKind::None: break;
  }
  // A panel already shown by a page change belongs to that page. With editMode false,
  // PointerRestoreMode leaves it standing after the entry ends; a panel raised for the entry alone
  // is marked so that it is hidden again.
  if (state.panelShown) {
    RaisePanel(true);
    state.editMode = false;
  } else {
    // An overlay that is already active is not drawn again, but it still counts as raised for
    // editing.
    if (!Active(*state.overlay)) {
      PointerPanelRefresh();
      RaisePanel(true);
    }
    state.editMode = true;
  }
  return efi::status::kSuccess;
}

void PointerRestoreMode() {
  OverlayState& state = State();
  if (state.editMode && state.overlay != nullptr) {
    state.overlay->Hide(state.overlay);
    RaisePanel(false);
  }
  state.editMode = false;
  // The mode is switched off even when the panel stays, since the page may have shown it before
  // the entry began.
  if (state.overlay != nullptr) state.overlay->SetMode(state.overlay, efi::overlay_mode::kOff);
}

bool PointerOverlayPanelPressed() {
  const pages::CExternalImagePanel* panel = State().panel.get();
  return panel != nullptr && panel->Pressed();
}

void PointerOverlayAddDialogTree(const pages::PageItem* root) {
  auto& extra = State().extraDialogTrees;
  // Adding a tree twice takes one slot. Once all four slots are taken, a further tree is not
  // recorded.
  if (std::find(extra.begin(), extra.end(), root) != extra.end()) return;
  if (auto free = std::find(extra.begin(), extra.end(), nullptr); free != extra.end()) *free = root;
}

// Leaving a dialog is a first need too: the overlay is located then, when it is not known yet.
void PointerOverlayPageShown(pages::PageItem& root, pages::PageItem* /*previous*/) {
  OverlayState& state = State();
  const bool dialog = IsDialogTree(&root);
  // This has to be worked out before dialogMode is overwritten below, as it needs the state of the
  // page before.
  const bool leavingDialog = state.dialogMode && !dialog;
  const bool active = state.overlay != nullptr && Active(*state.overlay);
  state.dialogMode = dialog;
  // The toggle gives both directions. Opening a dialog over an active overlay hides it; going back
  // to a page finds it inactive and draws it again. Opening a dialog while the overlay is inactive
  // changes nothing. The status is dropped because a page is shown with or without an overlay.
  if (leavingDialog || (dialog && active)) (void)PointerSyncCursorView();
}

void PointerOverlayHide() {
  OverlayState& state = State();
  if (state.overlay != nullptr && Active(*state.overlay)) state.overlay->Hide(state.overlay);
}

void PointerOverlayRelease() {
  OverlayState& state = State();
  // This comes first because the display handed to the driver lives in the state that is reset at
  // the end; the reset would clear its functions while the driver still held it.
  GiveUp(state);
  if (pages::CExternalImagePanel* panel = state.panel.get()) {
    if (toolkit::CView* parent = panel->View()->Parent()) parent->RemoveChild(panel->View());
  }
  state = OverlayState{};
}

// ---- The overlay's display ----------------------------------------------------------------------

namespace {

// A rectangle of the overlay's picture, clipped to it; the offsets say how far the clip moved
// its start.
struct Span {
  int64_t x = 0, y = 0, width = 0, height = 0;
  int64_t skipX = 0, skipY = 0;
  bool Empty() const { return width <= 0 || height <= 0; }
};

// Cuts a rectangle to the area from 0 to the limits. With x = -3, width = 10 and a limit of 8, it
// gives skipX = 3, x = 0 and width = 7. A rectangle starting at 9 gets width -1, which Empty()
// reports, so callers must test that before using the span.
Span Clip(int64_t x, int64_t y, int64_t width, int64_t height, int64_t limitWidth, int64_t limitHeight) {
  Span span{.x = x, .y = y, .width = width, .height = height};
  if (span.x < 0) {
    span.skipX = -span.x;
    span.width += span.x;
    span.x = 0;
  }
  if (span.y < 0) {
    span.skipY = -span.y;
    span.height += span.y;
    span.y = 0;
  }
  span.width = std::min(span.width, limitWidth - span.x);
  span.height = std::min(span.height, limitHeight - span.y);
  return span;
}

// The panel's current picture, when it has the overlay's size.
const gfx::Bitmap* PanelPicture(const toolkit::CView& content, const OverlayRect& rect) {
  const gfx::Bitmap* bitmap = content.Image();
  // A picture left from another overlay size is refused, because its rows would not match the
  // rectangle that the callers use to index it.
  if (bitmap == nullptr || bitmap->width() != rect.width || bitmap->height() != rect.height) return nullptr;
  return bitmap;
}

// A picture started afresh: the main page's first picture box is refreshed under it.
void RefreshMainBackdrop() {
  pages::PageItem* main = pages::Gui().mainPage;
  if (main == nullptr) return;
  pages::PageItem* box = pages::PageItemFind(
      *main, [](const pages::PageItem& node) { return node.nodeKind == pages::NodeKind::PictureBox; });
  if (box == nullptr) return;
  box->RaiseUpdate(pages::PendingUpdate::State);
  // The update is applied at once rather than left pending, so the backdrop is current before the
  // new picture is shown.
  pages::PageItemApplyUpdates(*main);
}

efi::Status DrawIntoPanel(pages::CExternalImagePanel& panel, toolkit::CView& content, const OverlayRect& rect,
                          const uint32_t* buffer, int64_t x, int64_t y, int64_t width, int64_t height) {
  const size_t pixels = size_t(rect.width) * size_t(rect.height);
  if (pixels == 0) return efi::status::kSuccess;
  // A block of the overlay's full size replaces the picture directly, without a canvas; its
  // position is not looked at.
  if (width == rect.width && height == rect.height) {
    panel.ShowPixels(Bytes(reinterpret_cast<const uint8_t*>(buffer), pixels * kBytesPerPixel));
    return efi::status::kSuccess;
  }
  auto canvas = fw::PoolNew<uint32_t>(pixels * kBytesPerPixel, true);
  if (!canvas) return efi::status::kOutOfResources;
  uint32_t* out = canvas->get();
  // A partial block must not lose the rest of the picture, so the current one is copied first and
  // the block laid over it. It is copied by rows through Row(), which makes no assumption about
  // how the bitmap spaces them.
  if (const gfx::Bitmap* current = PanelPicture(content, rect)) {
    for (int64_t row = 0; row < rect.height; ++row) {
      memcpy(out + row * rect.width, current->Row(int32_t(row)), size_t(rect.width) * kBytesPerPixel);
    }
  } else {
    RefreshMainBackdrop();
  }
  // Screen coordinates become picture coordinates here. With the overlay at x = 100, a block at x
  // = 90 of width 30 starts at -10: ten source columns are skipped and 20 are drawn from column 0.
  const Span span = Clip(x - rect.x, y - rect.y, width, height, rect.width, rect.height);
  for (int64_t row = 0; !span.Empty() && row < span.height; ++row) {
    // The source advances by the full block width, not the clipped one; otherwise rows cut at a
    // side would slant.
    const uint32_t* from = buffer + (row + span.skipY) * width + span.skipX;
    memcpy(out + (span.y + row) * rect.width + span.x, from, size_t(span.width) * kBytesPerPixel);
  }
  panel.ShowPixels(Bytes(reinterpret_cast<const uint8_t*>(out), pixels * kBytesPerPixel));
  return efi::status::kSuccess;
}

// The reverse of DrawIntoPanel, with the same clipping. Buffer pixels outside the overlay keep
// their contents, and so does the whole buffer when there is no picture of the right size.
void ReadFromPanel(const toolkit::CView& content, const OverlayRect& rect, uint32_t* buffer, int64_t x, int64_t y,
                   int64_t width, int64_t height) {
  const gfx::Bitmap* current = PanelPicture(content, rect);
  if (current == nullptr) return;
  const Span span = Clip(x - rect.x, y - rect.y, width, height, rect.width, rect.height);
  for (int64_t row = 0; !span.Empty() && row < span.height; ++row) {
    uint32_t* to = buffer + (row + span.skipY) * width + span.skipX;
    memcpy(to, current->Row(int32_t(span.y + row)) + span.x, size_t(span.width) * kBytesPerPixel);
  }
}

}  // namespace

// Rows are width x 4 bytes, whatever the delta says; rectangles are clipped to the overlay's.
efi::Status EFIAPI OverlayBlt(efi::GraphicsOutputProtocol*, efi::BltPixel* buffer, efi::BltOperation operation,
                              uintptr_t sourceX, uintptr_t sourceY, uintptr_t destinationX, uintptr_t destinationY,
                              uintptr_t width, uintptr_t height, uintptr_t /*delta*/) {
  OverlayState& state = State();
  pages::CExternalImagePanel* panel = state.panel.get();
  toolkit::CView* content = panel != nullptr ? panel->GetContentView() : nullptr;
  if (content == nullptr || state.overlay == nullptr) return efi::status::kNotFound;
  const OverlayRect rect = RectOf(*state.overlay);
  // Nothing larger than a screen is believed, so no product below overflows.
  constexpr int64_t kLargest = 1 << 16;
  if (width > uintptr_t(kLargest) || height > uintptr_t(kLargest) || rect.width > kLargest || rect.height > kLargest) {
    return efi::status::kInvalidParameter;
  }
  auto* pixels = reinterpret_cast<uint32_t*>(buffer);
  switch (operation) {
    case efi::BltOperation::BufferToVideo:
      // A transfer without a buffer is taken as a request to hide the picture, not as an error;
      // the next one with pixels makes it visible again.
      if (buffer == nullptr) {
        content->SetVisible(false);
        return efi::status::kSuccess;
      }
      if (!content->Visible()) content->SetVisible(true);
      return DrawIntoPanel(*panel, *content, rect, pixels, int64_t(destinationX), int64_t(destinationY), int64_t(width),
                           int64_t(height));
    case efi::BltOperation::VideoToBltBuffer:
      if (buffer != nullptr) {
        ReadFromPanel(*content, rect, pixels, int64_t(sourceX), int64_t(sourceY), int64_t(width), int64_t(height));
      }
      return efi::status::kSuccess;
    // The remaining operations are accepted without effect, so a driver that uses them does not
    // see a failure.
    default: return efi::status::kSuccess;
  }
}

// ---- The overlay's pointer ----------------------------------------------------------------------

namespace {

// The real pointer, when it lies strictly inside the active overlay and the panel is not being
// dragged.
efi::Status InsideOverlay(uint32_t& x, uint32_t& y, uint32_t& z) {
  OverlayState& state = State();
  if (state.overlay == nullptr) return efi::status::kSuccess;
  if (!Active(*state.overlay)) return efi::status::kUnsupported;
  x = y = z = 0;
  if (state.device == nullptr) return efi::status::kNotReady;
  uint32_t px = 0, py = 0, pz = 0;
  state.device->GetPosition(state.device, &px, &py, &pz);
  const bool inside = RectOf(*state.overlay).StrictlyInside(px, py) && !PointerOverlayPanelPressed();
  if (!inside) return efi::status::kNotReady;
  x = px, y = py, z = pz;
  return efi::status::kSuccess;
}

}  // namespace

efi::Status EFIAPI OverlayPointerPosition(efi::PointerDeviceProtocol*, uint32_t* x, uint32_t* y, uint32_t* z) {
  uint32_t px = 0, py = 0, pz = 0;
  const efi::Status status = InsideOverlay(px, py, pz);
  // These two cases leave the caller's values untouched, whereas a pointer outside an active
  // overlay is reported as 0, 0, 0 with kNotReady.
  if (State().overlay == nullptr || status == efi::status::kUnsupported) return status;
  if (x != nullptr) *x = px;
  if (y != nullptr) *y = py;
  if (z != nullptr) *z = pz;
  return status;
}

efi::Status EFIAPI OverlayPointerButtons(efi::PointerDeviceProtocol*, uint32_t* buttonCode) {
  uint32_t px = 0, py = 0, pz = 0;
  const efi::Status status = InsideOverlay(px, py, pz);
  if (State().overlay == nullptr || status == efi::status::kUnsupported) return status;
  if (status != efi::status::kSuccess) {
    // A button held outside the overlay or while dragging the panel is reported as none, so the
    // overlay does not take it for a press of its own.
    if (buttonCode != nullptr) *buttonCode = efi::pointer_button::kNone;
    return status;
  }
  OverlayState& state = State();
  // The device cannot be null here: with an overlay present, InsideOverlay returns success only
  // after it has checked the device.
  return state.device->GetButtonState(state.device, buttonCode);
}

}  // namespace vorn::features
