// What the text browser takes from the front end above it: the hot keys (the front end's table of
// function keys and their handlers), which its application offers every key to and its frames
// test keys against. Until a front end sets them there are none.
#pragma once

#include <cstdint>
#include <span>

#include "platform/uefi/protocols/console.h"

namespace vorn::engine::ui {

struct BrowserHotKey {
  efi::InputKey key;
  uint32_t shiftState;
  void (*handler)();
};

struct TextBrowserLinks {
  std::span<const BrowserHotKey> hotKeys;
};
TextBrowserLinks& EngineTextBrowserLinks();

}  // namespace vorn::engine::ui
