// Helpers the controls share: which look a control's state, hover and focus ask for, the
// screen's vertical scale applied to a design size, and the checks every control makes before it
// reacts to the pointer.
#pragma once

#include <cstdint>

#include "pages/tree/attributes.h"
#include "pages/widgets/control_base.h"

namespace vorn::pages {

// Disabled (or dimmed) first, then hover-focused, hover, focused, normal.
inline Look ChooseLook(ItemState state, bool hovered, bool focused, bool dimmed = false) {
  if (state == ItemState::Disabled || dimmed) return Look::Disabled;
  if (hovered) return focused ? Look::HoverFocused : Look::Hover;
  return focused ? Look::Focused : Look::Normal;
}

// Controls ignore the pointer while they are disabled or hidden.
inline bool IgnoresPointer(const CControlBase& control) { return control.GetState() != ItemState::Normal; }

// Design pixels on the vertical axis, truncated (text sizes, insets).
inline int32_t ScaledY(float design) { return static_cast<int32_t>(design * CurrentDesignScale().y); }
inline int32_t ScaledX(float design) { return static_cast<int32_t>(design * CurrentDesignScale().x); }

}  // namespace vorn::pages
