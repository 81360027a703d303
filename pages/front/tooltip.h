// The tooltip: the window manager's one text tag, shown below the pointer for the button or the
// dragged point under it and hidden again when the pointer leaves. Every screen's tooltips go
// through here, so they are placed and kept on the screen alike.
#pragma once

#include <cstdint>
#include <string_view>

#include "pages/tree/page_event.h"
#include "platform/uefi/protocols/hii.h"

namespace vorn::pages {

// How far below the pointer the tag stands, and how much room it needs right of and below the
// pointer to count as fitting on the screen.
inline constexpr int32_t kTooltipBelowPointer = 32;
inline constexpr int32_t kTooltipReachX = 115;
inline constexpr int32_t kTooltipReachY = 57;
// Where a tag that does not fit moves to: this far left of the screen's right edge.
inline constexpr int32_t kTooltipRightEdgeInset = 125;

struct TooltipBox {
  int32_t width;
  int32_t height;
};
inline constexpr TooltipBox kButtonTooltip{115, 25};

// What a tooltip that would not fit does.
enum class TooltipEdge : uint8_t {
  MoveInside,     // moves left to the screen's right edge less the inset
  ShowOnlyInside  // is not shown (the tag keeps its last state)
};

// Shows `text` below the pointer in at least `box`; the tag grows to its text and is kept on the
// screen. False when it was not shown (no tag, or it did not fit and `edge` says so).
bool TooltipShow(std::u16string_view text, TooltipEdge edge, TooltipBox box = kButtonTooltip);
// Sends the tag behind every page, hidden.
void TooltipHide();
// A button's tooltip: the string `token` of the setup's own package while the pointer is over the
// button. True when the event was the pointer entering or leaving.
bool TooltipFollowPointer(const PageEvent& event, efi::StringId token, TooltipEdge edge);

}  // namespace vorn::pages
