// The board's special list questions as rows: the language list is one row whatever legacy groups
// there are, with the languages as its choices, and the other drivers' form sets each get a row
// titled by their form set that opens their entry page; a list shown again gets its rows back in
// step with its entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "board/forms/board_forms.h"
#include "board/forms/board_forms_install.h"
#include "board/forms/board_strings.h"
#include "core/boot/boot_device.h"
#include "core/boot/option_lists.h"
#include "core/hii/hii_strings.h"
#include "core/hii/language_list.h"
#include "core/variables/var_cache.h"
#include "forms/expr/ifr_code.h"
#include "forms/expr/question_storage.h"
#include "forms/records/form_tables.h"
#include "forms/records/ifr_accessors.h"
#include "forms/values/question_values.h"
#include "pages/bridge/engine_rows.h"
#include "pages/bridge/special_rows.h"
#include "tests/core/engine_rig.h"
#include "tests/forms/forms_fixture.h"

namespace vorn::pages {
namespace {

using namespace engine;

// The page of the board's form set holding the question with that prompt, and the question.
std::pair<uint32_t, ControlRecord*> ControlWithPrompt(efi::HiiHandle board, efi::StringId prompt) {
  for (uint32_t p = 0; p < Forms().PageCount(); ++p) {
    const PageRecord* page = Forms().Page(p);
    if (page == nullptr || page->hiiHandle != board) continue;
    for (uint32_t c = 0; c < Forms().ControlCount(p); ++c)
      if (ControlRecord* control = Forms().Control(p, c); control->promptToken == prompt && control->questionId != 0)
        return {p, control};
  }
  return {0, nullptr};
}

std::vector<const PageItem*> RowsOf(const PageItem& list, efi::QuestionId question) {
  std::vector<const PageItem*> rows;
  for (const auto& row : list.children)
    if (row->descriptor != nullptr && row->descriptor->control != nullptr &&
        row->descriptor->control->questionId == question)
      rows.push_back(row.get());
  return rows;
}

TEST(SpecialRows, LanguagesAreOneRowAndOtherDriversFormSetsOneRowEach) {
  rig::EngineRig engine;
  // The board seeds its own count stores at power-on.
  engine.machine.Variables().Seed(u"LanguageRows", board::special_store::kLanguageRows.guid,
                                  efi::variable_attribute::kBootServiceAccess, {1, 0});
  engine.machine.Variables().Seed(u"PlatformLangCodes", efi::kGlobalVariableGuid,
                                  efi::variable_attribute::kBootServiceAccess, rig::Text("en-US;fr-FR"));
  engine.machine.Variables().Seed(u"PlatformLang", efi::kGlobalVariableGuid, rig::kNvBsRt, rig::Text("fr-FR"));
  const efi::HiiHandle board = board::BoardFormsInstall().value();
  const efi::HiiHandle foreign = engine.machine.Hii()
                                     .Add(test::FormsRig::PackageList(
                                         test::kTuningFormSet, test::SampleFormSet().Package(), test::SampleStrings()))
                                     .value();
  ASSERT_TRUE(HiiParseAll().ok());
  ASSERT_TRUE(VarCacheLoad().ok());
  LanguageListBuild();  // as POST does

  {
    const auto [page, language] = ControlWithPrompt(board, board::text::kLanguage);
    ASSERT_NE(language, nullptr);
    auto list = EnginePageListBuild(page);
    ASSERT_TRUE(list.ok());
    const auto rows = RowsOf(**list, language->questionId);
    ASSERT_EQ(rows.size(), 1u) << "the language codes are one row";
    const ControlRecord& copy = *rows[0]->descriptor->control;
    EXPECT_NE(&copy, language) << "the row stands on a copy of the template";
    EXPECT_EQ(ControlGetSpecialKind(copy), 0) << "the copy's condition names its entry";
    ItemDescriptor descriptor;
    descriptor.itemClass = ItemClass::EngineControl;
    descriptor.control = const_cast<ControlRecord*>(&copy);
    OptionListBuild(descriptor);
    ASSERT_NE(descriptor.options, nullptr);
    EXPECT_GE(descriptor.options->entries.size(), 2u) << "the board's languages, with no legacy group at all";
    for (size_t i = 0; i < descriptor.options->entries.size(); ++i) {
      EXPECT_EQ(HiiStringGet(descriptor.options->handle, descriptor.options->entries[i].token),
                EngineLanguageList()[i].name)
          << "the row reads its choices' names from its own package";
    }
    // The row edits the platform language: it shows the language in use, as its position.
    const auto shown = ControlValueRead(copy);
    ASSERT_TRUE(shown.ok());
    EXPECT_EQ(shown->value.Bits(), 1u) << "French, the second language";
  }
  {
    const auto [page, formSets] = ControlWithPrompt(board, board::text::kDeviceConfiguration);
    ASSERT_NE(formSets, nullptr);
    auto list = EnginePageListBuild(page);
    ASSERT_TRUE(list.ok());
    const auto rows = RowsOf(**list, formSets->questionId);
    ASSERT_EQ(rows.size(), 1u) << "one other driver's form set";
    const ControlRecord& copy = *rows[0]->descriptor->control;
    const PageRecord* target = Forms().Page(copy.refPageIndex);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->hiiHandle, foreign) << "the row opens the other driver's entry page";
    EXPECT_EQ(HiiStringGet(copy.hiiHandle, copy.promptToken), HiiStringGet(foreign, target->titleToken));
    EXPECT_EQ(IfrGetPromptToken(ControlOpcode(copy)), copy.promptToken) << "the row reads its prompt from the opcode";

    // Shown again, an unchanged list is left alone; one that lacks an entry (built when the list
    // was shorter) gets its row back in its place, and its controls are to be made again.
    PageItem& rowList = **list;
    const size_t rowCount = rowList.children.size();
    EXPECT_FALSE(PageItemSyncControls(rowList, page));
    const auto at = std::find_if(rowList.children.begin(), rowList.children.end(),
                                 [&](const PageItemPtr& row) { return row.get() == rows[0]; }) -
                    rowList.children.begin();
    rowList.children.erase(rowList.children.begin() + at);
    // A row the sync does not make again keeps its look, amended or not.
    PageItem& kept = *rowList.children[at == 0 ? 1 : 0];
    AttributeRecordAppend(kept.attributes, Attr::FontSize, std::array<uint8_t, 4>{10, 0, 0, 0});
    const size_t keptRecords = kept.attributes.size();
    EXPECT_TRUE(PageItemSyncControls(rowList, page));
    ASSERT_EQ(rowList.children.size(), rowCount);
    EXPECT_EQ(kept.attributes.size(), keptRecords) << "the rows the sync kept are not given the table again";
    EXPECT_EQ(rowList.children[size_t(at)]->descriptor->control->questionId, formSets->questionId);
    EXPECT_EQ(rowList.pendingUpdate, PendingUpdate::Rebuild);
    EXPECT_EQ(target->parentIndex, page) << "the list's page is their parent, so Escape goes back to it";
  }
  SpecialRowCopiesRelease();
  IfrCodeCopiesRelease();  // the engine frees its opcode copies at its teardown
  HiiParseRelease();
  BootStateRelease();
  std::vector<LanguageRecord>().swap(EngineLanguageList());
}

}  // namespace
}  // namespace vorn::pages
