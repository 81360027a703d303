#include "pages/hotkeys/hot_keys.h"

#include "core/input/key_read.h"
#include "platform/uefi/protocols/console.h"

namespace vorn::pages {
namespace {

namespace scan = efi::scan;
using L = FrontEndLinks;

constexpr HotKey kHotKeys[] = {
    {scan::kF3, 0, 0, &L::pinnedHotKey, false},
    {scan::kF7, 0, 0, &L::jxModeToggleKey, false},
    {scan::kF8, 0, 0, &L::bootMenuKey, false},
    {scan::kF12, 0, 0, &L::screenCaptureKey, false},
    {scan::kF6, 0, 0, &L::fanPageHotKey, false},
    {scan::kF10, 0, 0, &L::hotKeySave, false},
    {scan::kF2, 0, 0, &L::hotKeyLoadPrevious, true},
    {scan::kF5, 0, 0, &L::hotKeyLoadDefaults, true},
    {scan::kF1, 0, 0, &L::hotKeyHelp, true},
    {scan::kEsc, 0, 0, &L::hotKeyEscape, false},
    {scan::kF11, 0, 0, nullptr, false},  // taken, so that no control gives it a meaning
};

bool Matches(const HotKey& row, const efi::KeyCodeRecord& key) {
  return key.key.scanCode == row.scanCode && key.key.unicodeChar == row.character &&
         engine::ShiftStateMatches(key.shiftState, row.shiftState);
}

}  // namespace

std::span<const HotKey> GuiHotKeyTable() { return kHotKeys; }

bool GuiHotKeyDispatch(const efi::KeyCodeRecord& key) {
  for (const HotKey& row : kHotKeys) {
    if (!Matches(row, key) || row.handler == nullptr) continue;
    if (void (*handler)() = FrontLinks().*row.handler) handler();
  }
  return false;
}

}  // namespace vorn::pages
