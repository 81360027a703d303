// The events controls report about their node, and the handlers page builders put into a
// template element's payload. Every control reports to one sink, the page event callback, which
// decides by the descriptor what the event means.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

#include "platform/uefi/base.h"

namespace vorn::pages {

struct ItemDescriptor;

enum class EventCode : uint32_t {
  Left = 1,  // a left or right key that no container used
  Right = 2,
  RowFocus = 3,    // a row gained (no detail) or lost (detail 3) the focus; also an unused up key
  Activate = 9,    // Enter, a click, a value chosen or typed
  Backspace = 12,  // in a password field
  Cancel = 13,     // Escape, or a release outside a popup list
  Tick = 23,       // a page container's timer, or a date/time editor's edit state (detail 3001/3002)
  ButtonFocusIn = 26,
  ButtonFocusOut = 27,
  PointerEnter = 28,
  PointerLeave = 29,
  ContainerFocus = 30,  // the focus moved inside an Advanced-mode page container
  EditStarted = 31,
  TextClick = 32,
};

// Details an event may carry.
inline constexpr uint32_t kRowFocusOut = 3;
inline constexpr uint32_t kEditBegins = 3001;
inline constexpr uint32_t kEditEnds = 3002;

// A committed value: a number (or option index), a text, or a date and time.
using EventValue = std::variant<std::monostate, uint64_t, std::u16string_view, efi::Time>;

struct PageEvent {
  // An EventCode, or the key type of a key that no control used.
  uint32_t code = 0;
  // The small number some events carry (see above), when they carry one.
  std::optional<uint32_t> detail;
  // The character of a password key or backspace. The sink may replace it; 0 or 0x2000 drops it.
  mutable char16_t character = 0;
  // Event 30: the focused control's descriptor.
  ItemDescriptor* focused = nullptr;
  EventValue value;
  // Event 9 of a reorder container: the children's tags in their new order.
  std::span<const uint16_t> order;
  // A key no container used: the callback sets it when it handled the key.
  bool* handled = nullptr;

  bool Is(EventCode c) const { return code == static_cast<uint32_t>(c); }
  static PageEvent Of(EventCode c) { return PageEvent{.code = static_cast<uint32_t>(c)}; }
};

// Where controls report: the page event callback. Null descriptor: the control has none.
using PageEventSink = void (*)(ItemDescriptor* descriptor, const PageEvent& event);

// A handler a page builder puts into an element's payload.
using ElementHandler = void (*)(ItemDescriptor& descriptor, const PageEvent& event);

}  // namespace vorn::pages
