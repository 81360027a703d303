#include "core/input/action_map.h"

#include "core/input/key_read.h"

namespace vorn::engine {
namespace {

namespace scan = efi::scan;

constexpr uint32_t kNoModifier = 0;
constexpr uint32_t kEitherShift =
    efi::shift_state::kValid | efi::shift_state::kRightShift | efi::shift_state::kLeftShift;

struct KeyRow {
  EngineAction action;
  char16_t character;
  uint16_t scanCode;
  uint32_t shiftState;
};

// Searched in this order; the first row whose character, scan code and shift state match wins.
constexpr KeyRow kKeyMap[] = {
    {EngineAction::Enter, u'\r', scan::kNull, kNoModifier},
    {EngineAction::Tab, u'\t', scan::kNull, kNoModifier},
    {EngineAction::ShiftTab, u'\t', scan::kNull, kEitherShift},
    {EngineAction::Backspace, u'\b', scan::kNull, kNoModifier},
    {EngineAction::Minus, u'-', scan::kNull, kNoModifier},
    {EngineAction::Space, u' ', scan::kNull, kNoModifier},
    {EngineAction::Plus, u'+', scan::kNull, kNoModifier},
    {EngineAction::Left, 0, scan::kLeft, kNoModifier},
    {EngineAction::Right, 0, scan::kRight, kNoModifier},
    {EngineAction::Up, 0, scan::kUp, kNoModifier},
    {EngineAction::Down, 0, scan::kDown, kNoModifier},
    {EngineAction::Escape, 0, scan::kEsc, kNoModifier},
    {EngineAction::PageUp, 0, scan::kPageUp, kNoModifier},
    {EngineAction::PageDown, 0, scan::kPageDown, kNoModifier},
    {EngineAction::LetterK, u'k', scan::kNull, kNoModifier},
    {EngineAction::LetterM, u'm', scan::kNull, kNoModifier},
    {EngineAction::Home, 0, scan::kHome, kNoModifier},
    {EngineAction::End, 0, scan::kEnd, kNoModifier},
};
static_assert(std::size(kKeyMap) == 18);

// The click kinds the pointer layer reports, and the actions they stand for.
struct ClickRow {
  uint32_t kind;
  EngineAction action;
};
constexpr ClickRow kClickMap[] = {
    {1, EngineAction::Escape}, {2, EngineAction::Click},        {4, EngineAction::Enter},
    {6, EngineAction::Drag},   {9, EngineAction::ClickOfKind9},
};

bool IsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

uint32_t KeyToAction(efi::KeyCodeRecord& key) {
  for (const KeyRow& row : kKeyMap)
    if (ShiftStateMatches(key.shiftState, row.shiftState) && key.key.unicodeChar == row.character &&
        key.key.scanCode == row.scanCode)
      return Code(row.action);
  if (IsLetter(key.key.unicodeChar)) return Code(EngineAction::Letter);
  if (IsDigit(key.key.unicodeChar)) return Code(EngineAction::Digit);
  return Code(EngineAction::None);
}

uint32_t ClickToAction(ClickRecord& click) {
  for (const ClickRow& row : kClickMap)
    if (click.kind == row.kind) return Code(row.action);
  return Code(EngineAction::None);
}

}  // namespace vorn::engine
