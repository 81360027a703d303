#include "core/input/action_map.h"

#include <gtest/gtest.h>

namespace vorn::engine {
namespace {

constexpr uint32_t kValid = efi::shift_state::kValid;
constexpr uint32_t kLeftShift = kValid | efi::shift_state::kLeftShift;
constexpr uint32_t kRightShift = kValid | efi::shift_state::kRightShift;
constexpr uint32_t kLeftControl = kValid | efi::shift_state::kLeftControl;

TEST(KeyToAction, MapsKeysByCharacterScanCodeAndShiftState) {
  struct Case {
    uint16_t scanCode;
    char16_t character;
    uint32_t shiftState;
    EngineAction action;
  };
  const Case cases[] = {
      {0, u'\t', 0, EngineAction::Tab},
      {0, u'\t', kLeftShift, EngineAction::ShiftTab},
      {0, u'\t', kRightShift, EngineAction::ShiftTab},
      {0, u'\r', kValid, EngineAction::Enter},  // the valid bit alone is no modifier
      {efi::scan::kEsc, 0, 0, EngineAction::Escape},
      {efi::scan::kPageDown, 0, 0, EngineAction::PageDown},
      {efi::scan::kEnd, 0, 0, EngineAction::End},
      {0, u'k', 0, EngineAction::LetterK},
      {0, u'K', 0, EngineAction::Letter},
      {0, u'k', kLeftControl, EngineAction::Letter},
      {0, u'7', 0, EngineAction::Digit},
      {0, u' ', 0, EngineAction::Space},
      {0, u'+', 0, EngineAction::Plus},
      {efi::scan::kF2, 0, 0, EngineAction::None},
      {efi::scan::kUp, 0, kLeftControl, EngineAction::None},
  };
  for (const Case& c : cases) {
    efi::KeyCodeRecord key{};
    key.key = {c.scanCode, c.character};
    key.shiftState = c.shiftState;
    EXPECT_EQ(KeyToAction(key), Code(c.action)) << "scan " << c.scanCode << " char " << uint32_t(c.character);
  }
}

TEST(ClickToAction, MapsTheFiveClickKinds) {
  const std::pair<uint32_t, EngineAction> cases[] = {
      {1, EngineAction::Escape}, {2, EngineAction::Click},        {3, EngineAction::None}, {4, EngineAction::Enter},
      {6, EngineAction::Drag},   {9, EngineAction::ClickOfKind9}, {0, EngineAction::None},
  };
  for (const auto& [kind, action] : cases) {
    ClickRecord click{.row = 3, .column = 4, .kind = kind};
    EXPECT_EQ(ClickToAction(click), Code(action)) << "kind " << kind;
  }
}

}  // namespace
}  // namespace vorn::engine
