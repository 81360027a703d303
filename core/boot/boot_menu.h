// The boot-now list that boot menus show, the boot of the entry chosen in one (with the other
// entries as fall-backs), and the engine's own text-mode boot menu ("BBS MENU").
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"

namespace vorn::engine {

// One entry of the list: its name (none for a hidden option) and its boot-now number.
struct BootNowListEntry {
  std::optional<std::u16string> name;
  uint32_t number = 0;
};

struct BootNowList {
  std::vector<BootNowListEntry> entries;
  uint16_t count = 0;  // as "BootNowCount" said when the list was made
};
BootNowList& EngineBootNowList();

// Prepares the list before the graphical boot menu: setup is entered, "BootNowCount" written, the
// working cache rebuilt (its failure is returned and the list left as it was), the text screen
// set to 100 x 31, and the list made from the entries' names. Names and boots count entries in
// the same order, so that the entry chosen is the one that boots.
Result<void> BootNowListPrepare();

// HOOK_BOOT_MENU_SELECTION: boots the selected entry, then every other enabled entry in turn;
// nothing when the menu asked for setup.
void BootNowBootSelected();

// The text-mode boot menu; leaves its choice in the boot menu selection.
void BootMenuText();

// Names longer than 28 characters become their first 25 and "...". The list holds its own
// copies, so the options' descriptions stay whole.
void BootNowNamesShorten();

// Copies at most destination.size() characters and zero-fills the rest of the destination.
void WideCopyBounded(std::span<char16_t> destination, std::u16string_view source);

}  // namespace vorn::engine
