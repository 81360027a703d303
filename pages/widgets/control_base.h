// CControlBase: the widget a page item's control is. It holds what the page walks talk to (the
// node's descriptor, value type and kind, text and value record, item state, the event sink and
// the node's attribute list with the look it describes), turns pointer, focus and key events into
// the widget messages containers handle, keeps the pointer's picture in step with the item under
// it, picks its box colours by state, focus and hover, and scrolls views into sight.
//
// Derived controls override what their kind needs and call the base first where they extend it.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "pages/format/value_formatter.h"
#include "pages/tree/attributes.h"
#include "pages/tree/page_event.h"
#include "pages/tree/page_item.h"
#include "pages/tree/value_record.h"
#include "pages/widgets/widget.h"
#include "pages/widgets/widget_messages.h"
#include "platform/uefi/protocols/key_code_input.h"
#include "toolkit/animation/animation.h"

namespace vorn::pages {

// Which of its five looks a control shows.
enum class Look : uint8_t { Normal, Focused, Disabled, Hover, HoverFocused };
inline constexpr size_t kLookCount = 5;

// A picture named by file GUID and 16-bit id (id 0: none).
struct PictureRef {
  efi::Guid file;
  uint16_t id = 0;
  bool IsSet() const { return id != 0; }
};
PictureRef GuiPicture(uint16_t id);  // a picture of the GUI picture file

// Focus moves the focus managers understand.
enum class FocusMove : uint32_t { Previous = 1, Next = 2, First = 3, Last = 4, LastEnabled = 5, FirstEnabled = 6 };

// How ScrollIntoView lines a target up with its viewport.
enum class ScrollAxis : uint32_t { Vertical = 0, Horizontal = 1 };
enum class ScrollAlign : uint32_t { Top = 1, Bottom = 2 };

class CControlBase : public CWidget {
 public:
  explicit CControlBase(toolkit::CView* parent);

  // ---- Toolkit events ---------------------------------------------------------------------------
  void OnHover(const toolkit::PointerEvent& event) override;
  void OnLeave(const toolkit::PointerEvent& event) override;
  bool OnKey(uint32_t action) override;
  void OnFocusGained() override;
  void OnFocusLost() override;
  // Passes BringFocusIntoView, FocusIn and FocusOut up; ignores the rest.
  void OnMessage(uint32_t code) override;
  virtual bool SyncSelected();

  // ---- What the page walks call -----------------------------------------------------------------
  virtual void Activate() {}
  // Applies the node's list (which stays the node's) in order; derived controls call the base
  // first, then take their own ids.
  virtual void ApplyAttributes(const AttributeList& list);
  virtual void SetDescriptor(ItemDescriptor* descriptor) { descriptor_ = descriptor; }
  ItemDescriptor* GetDescriptor() const { return descriptor_; }
  virtual void SetValueType(ValueType type) { valueType_ = type; }
  virtual void SetValueKind(ValueKind kind) { valueKind_ = kind; }
  virtual void SetEventCallback(PageEventSink sink) { sink_ = sink; }
  // The control owns the text or value from now on.
  virtual void SetText(NodeValue text) { text_ = std::move(text); }
  // Hidden hides the view; only Normal lets it take the focus.
  virtual void SetState(ItemState state);
  ItemState GetState() const { return state_; }
  virtual void SetValue(ValueRecord record) { value_ = std::move(record); }
  virtual void SetFocusable(bool on);
  // Registers the view with every focus manager, enabled while the state is Normal.
  virtual void UpdateFocusEntry();
  // The view that takes the controls of the node's children; null for leaf controls.
  virtual toolkit::CView* GetContentView() { return nullptr; }
  virtual void ApplyStateColours();

  // ---- Reporting --------------------------------------------------------------------------------
  // Sends the event to the sink when there is one and the control has a descriptor; activations
  // only while the view is focusable.
  void Report(const PageEvent& event);
  // The same without the focusable test: a key no child took, offered to the page callback.
  void ReportKey(const PageEvent& event);
  bool CanReport() const;

  // ---- Keys and focus, for derived controls -------------------------------------------------------
  char16_t LastUnicodeChar() const;
  uint16_t LastScanCode() const;
  // The application's current key record; with pendingOnly, null when no key is being dispatched.
  const efi::KeyCodeRecord* CurrentKey(bool pendingOnly) const;
  // The entry every focus manager finds for the move (the last one's, null when none did).
  static toolkit::CView* BroadcastMoveFocus(FocusMove move);
  // The view some focus manager has focused (the last one's), null when none has.
  static toolkit::CView* BroadcastFocusedView();
  static void BroadcastReorderFocusables(std::span<toolkit::CView* const> views);
  static void BroadcastInsertFocusables(toolkit::CView* anchor, std::span<toolkit::CView* const> views);
  static void BroadcastRemoveFocusablesAfter(toolkit::CView* anchor, std::span<toolkit::CView* const> views);

  // ---- Looks ------------------------------------------------------------------------------------
  Look CurrentLook() const;
  bool Hovered() const { return hovered_; }
  bool Focused() const { return focused_; }
  bool Selected() const { return selected_; }
  bool Dimmed() const { return dimmed_; }
  void SetDimmed(bool on) { dimmed_ = on; }
  uint32_t TextColour(Look look) const { return textColours_[static_cast<size_t>(look)]; }
  uint32_t BackgroundColour(Look look) const { return backgroundColours_[static_cast<size_t>(look)]; }
  uint32_t OutlineColour(Look look) const { return outlineColours_[static_cast<size_t>(look)]; }
  uint32_t StateFillColour(Look look) const { return fillColours_[static_cast<size_t>(look)]; }
  uint32_t ExtraColour() const { return extraColour_; }
  // For controls that give other controls (their rows, their button) or themselves a look.
  void SetTextColour(Look look, uint32_t argb) { textColours_[static_cast<size_t>(look)] = argb; }
  void SetBackgroundColour(Look look, uint32_t argb) { backgroundColours_[static_cast<size_t>(look)] = argb; }
  void SetStateOutlineColour(Look look, uint32_t argb) { outlineColours_[static_cast<size_t>(look)] = argb; }
  void SetStateFillColour(Look look, uint32_t argb) { fillColours_[static_cast<size_t>(look)] = argb; }
  // Derived controls that keep disabled or hover pictures of their own say whether they have them.
  void SetHoverImagePresent(bool on) { hoverImagePresent_ = on; }
  void SetFocusedImagePresent(bool on) { focusedImagePresent_ = on; }
  // True when the look has a whole-file image or a picture.
  bool LookHasImage(Look look) const { return ImageFile(look).has_value() || Picture(look).IsSet(); }
  bool HasDisabledImage() const { return disabledImagePresent_; }
  void SetDisabledImagePresent(bool on) { disabledImagePresent_ = on; }
  // Pictures of the five looks and the five icons (normal, focused, hover, hover-focused, disabled).
  const PictureRef& Picture(Look look) const { return pictures_[static_cast<size_t>(look)]; }
  const PictureRef& Icon(size_t index) const { return icons_[index]; }
  const std::optional<efi::Guid>& ImageFile(Look look) const { return imageFiles_[static_cast<size_t>(look)]; }
  // A picture of a file (id 0: the whole file) for the look.
  void SetNormalImage(const PictureRef& picture);
  void SetHoverImage(const PictureRef& picture);
  void SetFocusedImage(const PictureRef& picture);
  bool HasFocusedImage() const { return focusedImagePresent_; }
  bool HasHoverImage() const { return hoverImagePresent_; }
  // Drops the label text, the whole-file images and the font.
  void FreeLookResources();
  std::u16string_view LabelText() const { return label_; }
  const std::optional<efi::Guid>& FontFile() const { return font_; }
  uint32_t FontSize() const { return fontSize_; }
  uint32_t LabelAlignment() const { return labelAlign_; }
  // Attributes 340-347.
  uint32_t Extra(size_t index) const { return extras_[index]; }
  uint32_t Extra(Attr id) const { return extras_[static_cast<uint32_t>(id) - static_cast<uint32_t>(Attr::Extra0)]; }

  // ---- Values -----------------------------------------------------------------------------------
  ValueType GetValueType() const { return valueType_; }
  ValueKind GetValueKind() const { return valueKind_; }
  const NodeValue& Text() const { return text_; }
  const ValueRecord& Value() const { return value_; }
  const CValueFormatter& Formatter() const { return formatter_; }

  // ---- Scrolling --------------------------------------------------------------------------------
  // Moves `moved` over 100 ms so that `target` ends `margin` pixels inside the viewport's edge.
  void ScrollIntoView(toolkit::CView* moved, toolkit::CView* target, toolkit::CView* viewport, int32_t margin,
                      ScrollAxis axis, ScrollAlign align);
  // The same, vertically and at once.
  static void ScrollIntoViewNow(toolkit::CView* moved, toolkit::CView* target, toolkit::CView* viewport, int32_t margin,
                                ScrollAlign align);

 protected:
  ~CControlBase() override;
  // For controls whose own focus or hover handling sends no message up (list rows).
  void MarkFocused(bool on) { focused_ = on; }
  void MarkHovered(bool on) { hovered_ = on; }

 protected:
  // Sends the message from the control's view to the nearest controller above it.
  void SendUp(WidgetMessage message);

 private:
  struct ScrollListener final : toolkit::AnimationListener {
    CControlBase* owner = nullptr;
    void OnUpdate(toolkit::CAnimation& animation) override;
  };

  // True when the look now has an image or a picture.
  bool SetLookImage(Look look, const PictureRef& picture);
  void ApplyBaseAttribute(const AttributeRecord& record);
  void ApplyMargin(const AttributeRecord& record);
  void ApplyPictureAttribute(const AttributeRecord& record);
  void ShowPicture(const PictureRef& picture);
  void ShowImageFile(const efi::Guid& file);
  // The pointer's picture while it is over a control that reports activations.
  void ShowPointerPicture(uint16_t id);
  void ScrollStep(double progress);

  ItemState state_ = ItemState::Normal;
  bool hovered_ = false;
  bool focused_ = false;
  bool selected_ = false;
  bool dimmed_ = false;
  bool focusedImagePresent_ = false;
  bool hoverImagePresent_ = false;
  bool disabledImagePresent_ = false;
  ItemDescriptor* descriptor_ = nullptr;
  ValueType valueType_ = ValueType::None;
  ValueKind valueKind_ = ValueKind::None;
  PageEventSink sink_ = nullptr;
  NodeValue text_;
  ValueRecord value_;
  std::array<uint32_t, kLookCount> textColours_{0xFF404040, 0, 0, 0, 0};
  std::array<uint32_t, kLookCount> backgroundColours_{};
  std::array<uint32_t, kLookCount> outlineColours_{0xFFFFFFFF, 0xFF1CECFE, 0, 0xFF1CECFE, 0};
  std::array<uint32_t, kLookCount> fillColours_{0x33FFFFFF, 0x33FFFFFF, 0x0CFFFFFF, 0x33FFFFFF, 0};
  uint32_t extraColour_ = 0;
  std::array<std::optional<efi::Guid>, kLookCount> imageFiles_{};
  std::array<PictureRef, kLookCount> pictures_{};
  std::array<PictureRef, kLookCount> icons_{};
  std::u16string label_;
  uint32_t fontSize_ = 0;
  std::optional<efi::Guid> font_;
  uint32_t labelAlign_ = 0;
  CValueFormatter formatter_;
  std::array<uint32_t, 8> extras_{0xFFFFFFFF, 0, 0, 0, 0, 0, 0, 0};
  toolkit::CAnimation scroll_;
  ScrollListener scrollListener_;
  struct Scroll {
    toolkit::WeakPtr<toolkit::CView> view;
    int32_t startX = 0, startY = 0, endX = 0, endY = 0;
  } scrolling_;
};

}  // namespace vorn::pages
