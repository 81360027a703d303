// The parse manager: the setup data's pages against the live forms, and the tables going back.
#include "core/variables/setup_variable.h"
#include "platform/uefi/setup_variables.h"
#include "tests/forms/forms_fixture.h"

namespace vorn::engine::test {
namespace {

constexpr const efi::Guid& kBoardFormSet = efi::kBoardFormSetGuid;
constexpr const efi::Guid& kBoardSetupGuid = efi::kSetupVariableGuid;
constexpr efi::Guid kChangedFormSet = {0x1A2B3C4D, 0x0003, 0x4000, {0x80, 1, 2, 3, 4, 5, 6, 7}};
// What tests/forms/data/compiled.toml was compiled from.
constexpr uint32_t kCompiledSampleLength = 395;
constexpr uint64_t kCompiledModeOffset = 137;

// The board's menu form and its main tab, as the board publishes them.
IfrBuilder BoardForms() {
  IfrBuilder ifr;
  ifr.FormSet({.guid = kBoardFormSet, .title = 1, .help = 2}, [&] {
    ifr.ClassGuid(1);
    ifr.SubclassGuid(0);
    ifr.VarStoreEfi({.id = 1, .guid = kBoardSetupGuid, .name = "Setup", .size = 439, .attributes = 7});
    ifr.Form({.id = 10001, .title = 3}, [&] { ifr.Ref({.prompt = 4, .id = 0x1000}, 10004); });
    ifr.Form({.id = 10004, .title = 4}, [&] {
      ifr.Checkbox({.prompt = 5, .id = 0x1001, .varStore = 1, .offset = 10}, op::checkbox_flag::kDefault);
    });
  });
  return ifr;
}

std::optional<uint64_t> DynamicPageCountVariable(const testfw::Machine& machine) {
  auto value = const_cast<testfw::Machine&>(machine).Variables().Read(kDynamicPageCountName, kDynamicPageCountGuid);
  if (!value || value->size() != sizeof(uint64_t)) return std::nullopt;
  uint64_t count;
  std::memcpy(&count, value->data(), sizeof count);
  return count;
}

TEST(ParseManager, TheBoardsLiveFormsReplaceItsCompiledPagesAndReleaseRestoresThem) {
  FormsRig rig;
  rig.UseSetupData(ReadGenerated("setup/board.setup"));
  const uint32_t setupPages = Forms().PageCount();
  const uint32_t setupVariables = Forms().VariableCount();
  const efi::HiiHandle board = rig.Publish(ListGuid(1), BoardForms());
  ASSERT_TRUE(HiiParseAll().ok());

  // Form 10001 becomes page 1, its tab page 2; the compiled pages of the form set are gone.
  ASSERT_EQ(Forms().PageCount(), 3u);
  EXPECT_EQ(DescribePage(1), "form=10001 parent=0 title=3");
  EXPECT_EQ(DescribePage(2), "form=10004 parent=1 title=4");
  EXPECT_EQ(Forms().Page(1)->hiiHandle, board);
  EXPECT_EQ(Forms().FormSet(Forms().Page(1)->formSetIndex)->guid, kBoardFormSet);
  // The root page: the setup data's placeholder, then the board form set's entry.
  EXPECT_EQ(PageControls(0), (std::vector<std::string>{"None invalid", "None invalid", "Ref to=1"}));
  EXPECT_EQ(Forms().Control(0, 2)->hiiHandle, board);
  // The board's "Setup" store is the engine's variable 0.
  EXPECT_EQ(PageControls(2), std::vector<std::string>{"Checkbox q=1001 prompt=5 mfg=00 std=01"});
  EXPECT_EQ(Forms().Variable(Index(SetupVariable::Setup))->hiiHandle, board);
  EXPECT_EQ(Forms().VariableCount(), setupVariables + 1);  // the form set's own "Setup" record
  EXPECT_EQ(DynamicPageCount(), 1u);
  EXPECT_EQ(DynamicPageCountVariable(rig.machine), 1u);

  // Released, the engine walks the setup data's own tables again, and can parse once more.
  HiiParseRelease();
  EXPECT_EQ(Forms().Parsed(), nullptr);
  EXPECT_EQ(Forms().PageCount(), setupPages);
  EXPECT_EQ(Forms().Page(1), EngineSetupData().PageRecordGet(1).value());
  EXPECT_EQ(Forms().VariableCount(), setupVariables);
  ASSERT_TRUE(HiiParseAll().ok());
  EXPECT_EQ(Forms().PageCount(), 3u);
}

TEST(ParseManager, CompiledPagesOfUnchangedFormsAreKept) {
  FormsRig rig;
  rig.UseSetupData(ReadGenerated("tests/compiled.setup"));
  const Bytes8 sample = SampleFormSet().Package();
  ASSERT_EQ(sample.size(), kCompiledSampleLength) << "compiled.toml is out of date";
  ASSERT_EQ(sample[kCompiledModeOffset], uint8_t(op::Opcode::OneOf)) << "compiled.toml is out of date";
  const efi::HiiHandle tuning = rig.Publish(ListGuid(1), sample, SampleStrings());
  IfrBuilder changed;
  changed.FormSet({.guid = kChangedFormSet, .title = 9}, [&] {
    changed.ClassGuid(1);
    changed.Form({.id = 1, .title = 8}, [&] { changed.Text(7); });
  });
  const efi::HiiHandle live = rig.Publish(ListGuid(2), changed);
  ASSERT_TRUE(HiiParseAll().ok());

  // Page 1 is the compiled page, its control now reading the live ONE_OF; the changed form set's
  // compiled page made way for its live one.
  ASSERT_EQ(Forms().PageCount(), 3u);
  EXPECT_EQ(Forms().Page(1)->hiiHandle, tuning);
  EXPECT_EQ(PageControls(1), std::vector<std::string>{"OneOf q=100 var=55 prompt=6 help=7 mfg=01 std=00"});
  const ControlRecord& mode = *Forms().Control(1, 0);
  EXPECT_EQ(ControlOpcode(mode).Address(), FormSetEntries()[0]->package.get() + kCompiledModeOffset);
  EXPECT_EQ(IfrGetPromptToken(ControlOpcode(mode)), kMode);
  EXPECT_EQ(Forms().Variable(55)->hiiHandle, tuning);  // the compiled control's variable is bound
  EXPECT_EQ(Forms().Page(2)->hiiHandle, live);
  // A form set the setup data knows keeps its form's title and is no other driver's.
  EXPECT_EQ(DescribePage(2), "form=1 parent=0 title=8");
  EXPECT_EQ(PageControls(2), std::vector<std::string>{"Text prompt=7"});
  EXPECT_EQ(DynamicPageCount(), 2u);
}

}  // namespace
}  // namespace vorn::engine::test
