// The rows of the board's exit and tools tabs through the special-action road the page event
// callback takes: each keyed row asks its own question (or starts the flash utility), and a row
// that is not special is left to the engine.
#include "pages/events/special_action.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "board/forms/board_forms.h"
#include "forms/records/form_tables.h"
#include "forms/values/question_values.h"
#include "tests/features/advanced_fixture.h"

namespace vorn::features::test {
namespace {

// Static, because the functions in the front-end links are plain ones with no object to write to;
// the test and each Note share this one slot.
struct Called {
  static inline std::string last;
};

// Each name makes a separate parameterless function, so it fits a link as it stands. The names
// have to be arrays with static storage: a string literal cannot be a template argument.
template <const char* kName>
void Note() {
  Called::last = kName;
}

constexpr char kSaveAndExit[] = "save and exit", kExitWithoutSaving[] = "exit without saving",
               kSaveValues[] = "save values", kLoadPrevious[] = "load previous", kSaveUser[] = "save user defaults",
               kRestoreUser[] = "restore user defaults", kFlash[] = "flash utility";

class SpecialActionTest : public AdvancedTest {
 protected:
  // Runs after the base fixture is built and before the test body, so no link named here still
  // leads to a real box or the flash utility when a row is activated.
  SpecialActionTest() {
    pages::FrontEndLinks& links = pages::FrontLinks();
    links.confirmSaveAndExit = Note<kSaveAndExit>;
    links.confirmExitWithoutSaving = Note<kExitWithoutSaving>;
    links.confirmSaveValues = Note<kSaveValues>;
    links.confirmLoadPrevious = Note<kLoadPrevious>;
    links.confirmSaveUserDefaults = Note<kSaveUser>;
    links.confirmRestoreUserDefaults = Note<kRestoreUser>;
    links.jxFlashRun = Note<kFlash>;
  }
  // The board's keyed rows by their action key.
  static std::map<uint16_t, engine::ControlRecord*> KeyedRows() {
    // Should two rows share a key, emplace keeps the first one in page order.
    std::map<uint16_t, engine::ControlRecord*> rows;
    const engine::FormsView& forms = engine::Forms();
    for (uint32_t p = 0; p < forms.PageCount(); ++p) {
      for (uint32_t i = 0; i < forms.ControlCount(p); ++i) {
        engine::ControlRecord* control = forms.Control(p, i);
        const engine::SpecialControlRecord* record = nullptr;
        if (control == nullptr) continue;
        const uint16_t key = engine::ControlGetSpecialKind(*control, &record);
        // Other special kinds have a key and record too, so the record's kind is checked as well.
        if (key != engine::kNotSpecial && record != nullptr && record->kind == engine::SpecialKind::KeyedAction)
          rows.emplace(key, control);
      }
    }
    return rows;
  }
};

TEST_F(SpecialActionTest, EachKeyedRowOfTheExitAndToolsTabsAsksItsOwnQuestion) {
  Open();
  namespace a = board::setup_action;
  const std::map<uint16_t, std::string> expected = {
      {a::kSaveAndExit, kSaveAndExit},   {a::kDiscardAndExit, kExitWithoutSaving},
      {a::kSaveChanges, kSaveValues},    {a::kDiscardChanges, kLoadPrevious},
      {a::kSaveUserDefaults, kSaveUser}, {a::kRestoreUserDefaults, kRestoreUser},
      {a::kFirmwareUpdate, kFlash},
  };
  const auto rows = KeyedRows();
  for (const auto& [key, name] : expected) {
    const auto row = rows.find(key);
    // Must stop the test here: the row is dereferenced below.
    ASSERT_NE(row, rows.end()) << name;
    pages::ItemDescriptor descriptor;
    descriptor.itemClass = pages::ItemClass::EngineControl;
    descriptor.control = row->second;
    // Cleared for each row, or a row that calls nothing could pass on the name its predecessor
    // left.
    Called::last.clear();
    EXPECT_TRUE(pages::GuiSpecialAction(*row->second, descriptor)) << name << ": taken over";
    EXPECT_EQ(Called::last, name);
  }

  // An ordinary question is the engine's.
  engine::ControlRecord* ordinary = nullptr;
  const engine::FormsView& forms = engine::Forms();
  // Both loop conditions test the pointer, so the first plain OneOf question ends the whole
  // search, not just its page.
  for (uint32_t p = 0; p < forms.PageCount() && ordinary == nullptr; ++p)
    for (uint32_t i = 0; i < forms.ControlCount(p) && ordinary == nullptr; ++i)
      if (engine::ControlRecord* c = forms.Control(p, i); c != nullptr &&
                                                          c->Type() == engine::EngineControlType::OneOf &&
                                                          engine::ControlGetSpecialKind(*c) == engine::kNotSpecial)
        ordinary = c;
  ASSERT_NE(ordinary, nullptr);
  pages::ItemDescriptor descriptor;
  descriptor.itemClass = pages::ItemClass::EngineControl;
  descriptor.control = ordinary;
  Called::last.clear();
  // Two things are checked: the row is declined, and no linked function ran before it was
  // declined.
  EXPECT_FALSE(pages::GuiSpecialAction(*ordinary, descriptor));
  EXPECT_TRUE(Called::last.empty());
}

}  // namespace
}  // namespace vorn::features::test
