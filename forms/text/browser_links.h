// What the text browser takes from the front end above it: the hot keys (the front end's table of
// function keys and their handlers), which its application offers every key to and its frames
// test keys against, and the front end's keyed actions (save, exit, load defaults ...), which
// special controls run by their action id. Until a front end sets them there are none.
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
  // Runs the first of the front end's keyed actions with that id; nothing when none has it.
  void (*keyedAction)(uint8_t id) = nullptr;
};
TextBrowserLinks& EngineTextBrowserLinks();

}  // namespace vorn::engine::ui
