// What a text control hands its type callback when the user has chosen something: a page to go
// to (a submenu's target, a page tab's page), or a value or password text to store at a place in
// a setup variable (ControlValueData). One record of each kind is shared by all controls; a
// control fills it in place just before the call.
#pragma once

#include <cstdint>

#include "forms/text/ui_object.h"

namespace vorn::engine::ui {

struct PageJumpData {
  uint16_t pageIndex = 0;
};

enum class CallbackKind : uint8_t { PageJump, Value, Password, PageTab };

// The shared record of a kind: a PageJumpData for PageJump and PageTab, a ControlValueData for
// Value and Password.
void* SharedCallbackData(CallbackKind kind);

}  // namespace vorn::engine::ui
