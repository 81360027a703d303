// Setup on a machine that was never set up: the board lays out "Setup" from its forms' standard
// defaults, so every question shows its default, loading the defaults changes nothing, and a save
// without an edit leaves "Setup" as it was. A "Setup" the user saved is never laid out again.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "board/board_settings.h"
#include "core/save/load_defaults.h"
#include "core/variables/setup_variable.h"
#include "forms/records/form_tables.h"
#include "forms/records/ifr_accessors.h"
#include "pages/hotkeys/save_settings.h"
#include "tests/features/advanced_fixture.h"

namespace vorn::features::test {
namespace {

using engine::ControlRecord;
using engine::rig::Bytes8;
constexpr uint32_t kSetup = engine::Index(engine::SetupVariable::Setup);
constexpr uint64_t kDramVoltageDefault = 1200;  // millivolts, as the tuning form gives it

class FreshMachineTest : public AdvancedTest {
 protected:
  FreshMachineTest() : AdvancedTest(Seeds::Board) {}

  Bytes8 StoredSetup() {
    return machine().Variables().Read(board::kSetupVariableName, board::kSetupVariableGuid).value_or(Bytes8{});
  }

  // The board's questions that live in "Setup" and carry a standard default.
  std::vector<const ControlRecord*> SetupQuestions() {
    std::vector<const ControlRecord*> out;
    const engine::FormsView& forms = engine::Forms();
    for (uint32_t p = 0; p < forms.PageCount(); ++p) {
      if (forms.Page(p) == nullptr || forms.Page(p)->hiiHandle != boardForms) continue;
      for (uint32_t c = 0; c < forms.ControlCount(p); ++c) {
        const ControlRecord* control = forms.Control(p, c);
        if (control->variableIndex == kSetup &&
            !engine::ControlDefault(*control, engine::DefaultKind::Standard).empty())
          out.push_back(control);
      }
    }
    return out;
  }

  // The value the row of the question at `offset` last read on the form's page.
  pages::NodeValue ShownValue(uint16_t formId, uint16_t offset) {
    pages::NodeValue shown;
    pages::PageItem* list = AdvFindPageListByFormId(formId);
    if (list == nullptr) return shown;
    pages::PageItemWalk(*list, [&](pages::PageItem& node) {
      const ControlRecord* control = node.descriptor ? node.descriptor->EngineControl() : nullptr;
      if (node.descriptor && node.descriptor->subKind == pages::SubKind::Value && control != nullptr &&
          control->variableIndex == kSetup && engine::IfrGetVarOffset(*control) == offset)
        shown = node.descriptor->text;
    });
    return shown;
  }
};

TEST_F(FreshMachineTest, SetupHoldsTheFormsDefaultsAndTheTuningTabShowsThem) {
  const Bytes8 setup = StoredSetup();
  ASSERT_EQ(setup.size(), board::kSetupVariableSize);
  const std::vector<const ControlRecord*> questions = SetupQuestions();
  ASSERT_GE(questions.size(), 20u) << "the tuning, advanced, monitor, boot and main questions";
  for (const ControlRecord* control : questions) {
    const uint16_t at = engine::IfrGetVarOffset(*control);
    SCOPED_TRACE(at);
    const Bytes standard = engine::ControlDefault(*control, engine::DefaultKind::Standard);
    ASSERT_LE(at + standard.size(), setup.size());
    EXPECT_EQ(Bytes8(setup.begin() + at, setup.begin() + at + standard.size()),
              Bytes8(standard.begin(), standard.end()));
  }
  EXPECT_NE(setup[board::kCsmPolicyChoiceByte], 0) << "the board's own byte stays";

  Open(board::form::kTuning);
  RunPasses();
  const pages::NodeValue dram = ShownValue(board::form::kTuning, board::setup_offset::kDramVoltage);
  ASSERT_TRUE(std::holds_alternative<uint64_t>(dram));
  EXPECT_EQ(std::get<uint64_t>(dram), kDramVoltageDefault);
}

TEST_F(FreshMachineTest, LoadingTheDefaultsAndSavingChangesNothing) {
  const std::vector<testfw::VariableStore::Variable> before = machine().Variables().All();
  ASSERT_TRUE(engine::LoadDefaultValues(engine::EngineVariables().standard));
  EXPECT_EQ(pages::SaveBootOptions(), pages::SaveOutcome::Saved);
  for (const auto& variable : before) {
    EXPECT_EQ(machine().Variables().Read(variable.name, variable.vendor), variable.data)
        << std::string(variable.name.begin(), variable.name.end());
  }
}

TEST(FreshMachineSeeds, ASavedSetupIsKept) {
  testfw::Machine machine;
  const Bytes8 saved(board::kSetupVariableSize, 0x5A);
  machine.Variables().Seed(board::kSetupVariableName, board::kSetupVariableGuid, engine::rig::kNvBsRt, saved);
  ASSERT_TRUE(board::SeedVariables().ok());
  EXPECT_EQ(machine.Variables().Read(board::kSetupVariableName, board::kSetupVariableGuid), saved);
}

}  // namespace
}  // namespace vorn::features::test
