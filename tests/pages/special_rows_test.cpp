// The board's special list questions as rows: the boot priorities one row a shown option, each
// editing its own slot of the order; the language list is one row whatever legacy groups there
// are, with the languages as its choices, and the other drivers' form sets each get a row titled
// by their form set that opens their entry page; a list shown again gets its rows back in step
// with its entries.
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
#include "pages/events/page_event_callback.h"
#include "pages/tree/node_data.h"
#include "platform/base/format.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/driver_health.h"
#include "platform/uefi/protocols/misc.h"
#include "tests/core/boot_scene.h"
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

// The list template with that prompt, and its page.
std::pair<uint32_t, ControlRecord*> ListWithPrompt(efi::HiiHandle board, efi::StringId prompt) {
  for (uint32_t p = 0; p < Forms().PageCount(); ++p) {
    const PageRecord* page = Forms().Page(p);
    if (page == nullptr || page->hiiHandle != board) continue;
    for (uint32_t c = 0; c < Forms().ControlCount(p); ++c)
      if (ControlRecord* control = Forms().Control(p, c);
          control->promptToken == prompt && ControlGetSpecialKind(*control) == board::kListTemplate)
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

// What a one-of row shows: the text of its current option.
std::u16string ShownOption(PageItem& value) {
  const auto index = NodeReadText(value);
  if (!std::holds_alternative<uint64_t>(index) || value.descriptor->options == nullptr) return {};
  const auto& entries = value.descriptor->options->entries;
  const uint64_t at = std::get<uint64_t>(index);
  if (at >= entries.size()) return {};
  return HiiStringGet(value.descriptor->options->handle, entries[at].token).value_or(u"");
}

std::u16string PromptOf(const PageItem& row) {
  const ControlRecord& shown = *row.descriptor->control;
  return HiiStringGet(shown.hiiHandle, shown.promptToken).value_or(u"");
}

std::vector<uint16_t> CachedBootOrder() {
  auto value = VarCacheCopyOut(Index(SetupVariable::BootOrder));
  if (!value) return {};
  std::vector<uint16_t> order(value->Size() / 2);
  std::memcpy(order.data(), value->Data(), order.size() * 2);
  return order;
}

TEST(SpecialRows, EachBootPriorityRowShowsAndEditsItsOwnSlot) {
  testing::BootScene scene;
  // Six options on six disks; the second is hidden and has no row, the sixth the user disabled:
  // its priority row says so, and it has no boot-override row.
  for (uint16_t n = 1; n <= 6; ++n) {
    const uint32_t attributes = n == 2 ? testing::kActive | testing::kHidden : n == 6 ? 0 : testing::kActive;
    scene.SeedBoot(n, attributes, WideFormat(u"Disk %d", n), testfw::Path({testfw::PciNode(uint8_t(n), 0)}));
  }
  scene.SeedOrder(u"BootOrder", {5, 4, 3, 2, 1, 6});
  scene.machine.Variables().Seed(u"PlatformLang", efi::kGlobalVariableGuid, rig::kNvBsRt, rig::Text("en-US"));
  const efi::HiiHandle board = board::BoardFormsInstall().value();
  ASSERT_TRUE(HiiParseAll().ok());
  ASSERT_TRUE(BootOptionsLoad());
  ASSERT_TRUE(VarCacheLoad().ok());
  LanguageListBuild();
  const auto before = CachedBootOrder();
  ASSERT_GE(before.size(), 4u);
  ASSERT_EQ(std::vector<uint16_t>(before.begin(), before.begin() + 4), (std::vector<uint16_t>{5, 4, 3, 1}));

  const auto [page, priorities] = ControlWithPrompt(board, board::text::kBootOptionNumber);
  ASSERT_NE(priorities, nullptr);
  auto list = EnginePageListBuild(page);
  ASSERT_TRUE(list.ok());
  const auto rows = RowsOf(**list, priorities->questionId);
  ASSERT_EQ(rows.size(), 5u) << "the hidden option has no row";
  const std::u16string names[] = {u"Disk 5", u"Disk 4", u"Disk 3", u"Disk 1", u"Disabled"};
  for (size_t k = 0; k < rows.size(); ++k) {
    EXPECT_EQ(PromptOf(*rows[k]), WideFormat(u"Boot Option #%d", int(k + 1))) << "numbered without a gap";
    EXPECT_EQ(IfrGetVarOffset(*rows[k]->descriptor->control), 2 * k) << "row " << k + 1 << " edits its own slot";
    EXPECT_EQ(ShownOption(*rows[k]->children[1]), names[k]) << "row " << k + 1 << " shows its own option";
  }

  // The boot-override links, in the table's order: neither the hidden option nor the disabled one.
  const auto [overridePage, overrides] = ListWithPrompt(board, board::text::kBootOverride);
  ASSERT_NE(overrides, nullptr);
  ASSERT_EQ(overridePage, page);
  const auto links = RowsOf(**list, overrides->questionId);
  ASSERT_EQ(links.size(), 4u);
  const std::u16string linked[] = {u"Disk 1", u"Disk 3", u"Disk 4", u"Disk 5"};
  for (size_t k = 0; k < links.size(); ++k) EXPECT_EQ(PromptOf(*links[k]).substr(0, 6), linked[k]);

  // Row #3 takes the option of row #4, as the user picks it from the row's list: the two trade
  // places and the first two priorities stay.
  PageItem& third = *rows[2]->children[1];
  const auto& choices = third.descriptor->options->entries;
  const auto disk1 = std::find_if(choices.begin(), choices.end(), [&](const OptionEntry& e) {
    return HiiStringGet(third.descriptor->options->handle, e.token) == u"Disk 1";
  });
  ASSERT_NE(disk1, choices.end());
  PageEvent commit = PageEvent::Of(EventCode::Activate);
  commit.value = uint64_t(disk1 - choices.begin());
  PageEventCallback(third.descriptor, commit);
  const auto after = CachedBootOrder();
  ASSERT_GE(after.size(), 4u);
  EXPECT_EQ(std::vector<uint16_t>(after.begin(), after.begin() + 4), (std::vector<uint16_t>{5, 4, 1, 3}));
  EXPECT_EQ(ShownOption(third), u"Disk 1");
  EXPECT_EQ(ShownOption(*rows[0]->children[1]), u"Disk 5") << "the first row keeps its option";

  SpecialRowCopiesRelease();
  IfrCodeCopiesRelease();
  HiiParseRelease();
}

// A driver with Driver Health, healthy, under a name of its own.
template <const char16_t* kName>
struct NamedHealthDriver {
  static efi::Status EFIAPI Health(efi::DriverHealthProtocol*, efi::Handle, efi::Handle,
                                   efi::DriverHealthStatus* status, efi::DriverHealthHiiMessage** messages,
                                   void** form) {
    *status = efi::DriverHealthStatus(0);
    *messages = nullptr;
    *form = nullptr;
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI Repair(efi::DriverHealthProtocol*, efi::Handle, efi::Handle,
                                   efi::DriverHealthRepairNotify) {
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI Name(efi::ComponentName2Protocol*, const char*, efi::Char16** out) {
    *out = const_cast<efi::Char16*>(kName);
    return efi::status::kSuccess;
  }
  efi::DriverHealthProtocol health{Health, Repair};
  efi::ComponentName2Protocol names{Name, nullptr, const_cast<char*>("en-US")};
  efi::Handle handle = nullptr;

  NamedHealthDriver() {
    EXPECT_EQ(fw::Boot().InstallMultipleProtocolInterfaces(&handle, &efi::kDriverHealthProtocolGuid, &health,
                                                           &efi::kComponentName2ProtocolGuid, &names, nullptr),
              efi::status::kSuccess);
  }
  ~NamedHealthDriver() {
    fw::Boot().UninstallMultipleProtocolInterfaces(handle, &efi::kDriverHealthProtocolGuid, &health,
                                                   &efi::kComponentName2ProtocolGuid, &names, nullptr);
  }
};
constexpr char16_t kNetworkDriver[] = u"Network";
constexpr char16_t kStorageDriver[] = u"Storage";

TEST(SpecialRows, EachDriverWithDriverHealthIsARowUnderItsOwnName) {
  rig::EngineRig engine;
  NamedHealthDriver<kNetworkDriver> network;
  NamedHealthDriver<kStorageDriver> storage;
  const uint16_t drivers = 2;  // as the board counts them at power-on
  engine.machine.Variables().Seed(u"HealthDriverCount", board::special_store::kHealthDrivers.guid,
                                  efi::variable_attribute::kBootServiceAccess, {uint8_t(drivers), 0});
  engine.machine.Variables().Seed(u"PlatformLang", efi::kGlobalVariableGuid, rig::kNvBsRt, rig::Text("en-US"));
  const efi::HiiHandle board = board::BoardFormsInstall().value();
  ASSERT_TRUE(HiiParseAll().ok());
  ASSERT_TRUE(VarCacheLoad().ok());

  const auto [page, health] = ListWithPrompt(board, board::text::kDriverHealth);
  ASSERT_NE(health, nullptr);
  auto list = EnginePageListBuild(page);
  ASSERT_TRUE(list.ok());
  const auto rows = RowsOf(**list, health->questionId);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(PromptOf(*rows[0]).substr(0, 7), u"Network");
  EXPECT_EQ(PromptOf(*rows[1]).substr(0, 7), u"Storage");
  EXPECT_NE(PromptOf(*rows[0]), PromptOf(*rows[1]));

  SpecialRowCopiesRelease();
  IfrCodeCopiesRelease();
  HiiParseRelease();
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
