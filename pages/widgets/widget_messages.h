// The messages controls send up the view tree (CView::SendMessage delivers one to the controller
// of the nearest ancestor that has one) and that containers handle in OnMessage.
#pragma once

#include <cstdint>

namespace vorn::pages {

enum class WidgetMessage : uint32_t {
  Relayout = 3,
  NavigateLeft = 0x9006,
  NavigateRight = 0x9007,
  NavigateUp = 0x9008,
  NavigateDown = 0x9009,
  BringFocusIntoView = 0x900C,
  NavigateTab = 0x900D,
  CollapseAll = 0x900E,
  ExpandAll = 0x900F,
  PageUp = 0x9010,
  PageDown = 0x9011,
  Home = 0x9012,
  End = 0x9013,
  FocusIn = 0x10001,
  FocusOut = 0x10002,
  PointerIn = 0x10003,
  PointerOut = 0x10004,
  RedrawRequest = 0x10009,
};

constexpr uint32_t Code(WidgetMessage message) { return static_cast<uint32_t>(message); }

}  // namespace vorn::pages
