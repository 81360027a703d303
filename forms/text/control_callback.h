// What a text control hands its type callback when the user has chosen something: a page to go
// to, or a value (or password text) to store at a place in a setup variable. One record of each
// kind is shared by all controls; a control fills it in place just before the call.
#pragma once

#include <cstdint>

namespace vorn::engine::ui {

enum class CallbackKind : uint32_t {
  PageJump = 1,  // a submenu's target page
  Value = 2,     // a value for the variable cache
  MessageResult = 3,
  Password = 7,  // a password text to store
  PageTab = 8,   // a page tab's page
};

struct ControlCallbackData {
  CallbackKind kind;
  uint16_t pageIndex = 0;  // PageJump, PageTab
  uint32_t variableIndex = 0;
  uint32_t offset = 0;
  uint32_t byteCount = 0;
  const void* value = nullptr;  // Value: the bytes; Password: the UTF-16 text
};

// The shared records, one a kind.
ControlCallbackData& SharedCallbackData(CallbackKind kind);

}  // namespace vorn::engine::ui
