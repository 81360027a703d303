#include "core/setup_data/setup_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "core/variables/setup_variable.h"
#include "platform/uefi/protocols/misc.h"
#include "platform/uefi/setup_variables.h"

namespace vorn::engine {
namespace {

std::vector<uint8_t> ReadGenerated(const std::string& name) {
  std::ifstream in(std::string(VORN_GENERATED_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::u16string Name(const VariableRecord& record) { return std::u16string(record.name); }

constexpr const efi::Guid& kGlobalGuid = efi::kGlobalVariableGuid;
constexpr const efi::Guid& kBoardFormSetGuid = efi::kBoardFormSetGuid;

TEST(SetupData, BoardBlobHoldsTheFixedVariablesPagesAndFormSets) {
  std::vector<uint8_t> blob = ReadGenerated("setup/board.setup");
  auto tables = SetupDataHeaderRead(blob);
  ASSERT_TRUE(tables.ok());
  const EngineTables& own = tables->own;

  EXPECT_EQ(tables->screenText->titleToken, 3);
  EXPECT_EQ(tables->screenText->versionToken, 4);

  // The board's form set is the second record; its package length never matches a live one.
  ASSERT_EQ(own.formSets.Count(), 2u);
  const auto* board = own.formSets.At<FormSetRecord>(1);
  EXPECT_EQ(board->guid, kBoardFormSetGuid);
  EXPECT_EQ(board->formSetClass, 1);
  EXPECT_EQ(board->subclass, 0);
  EXPECT_EQ(own.firstFormSet, own.formSets.At<FormSetRecord>(0));
  ASSERT_EQ(tables->packageTable.size(), 2u);
  EXPECT_EQ(tables->packageTable[1].formsPackageLength, 0u);
  EXPECT_EQ(tables->specialControls.Count(), 8u) << "the board's special rows, one record a list";

  struct PageWant {
    uint16_t formSet, formId, parent;
  };
  const PageWant pages[] = {{0, 0, 0}, {1, 10001, 0}, {1, 10004, 1}};
  ASSERT_EQ(own.pages.Count(), std::size(pages));
  for (uint32_t i = 0; i < std::size(pages); ++i) {
    const PageRecord* page = PageRecordGet(own, i).value();
    EXPECT_EQ(page->formSetIndex, pages[i].formSet) << i;
    EXPECT_EQ(page->formId, pages[i].formId) << i;
    EXPECT_EQ(page->parentIndex, pages[i].parent) << i;
    EXPECT_EQ(page->pageIndex, i);
    EXPECT_EQ(page->controlCount, 0u) << i;
  }
  // The one control record, copied into pages without controls.
  const auto* placeholder = reinterpret_cast<const ControlRecord*>(own.controlBase);
  EXPECT_EQ(placeholder->Type(), EngineControlType::None);
  EXPECT_EQ(placeholder->flags & control_flag::kValid, 0u);

  const VariableRecord* setup = own.variables.At<VariableRecord>(Index(SetupVariable::Setup));
  EXPECT_EQ(Name(*setup), u"Setup");
  EXPECT_EQ(setup->size, 439);
  EXPECT_NE(setup->flags & variable_flag::kEfiStore, 0u);
  const VariableRecord* pages18 = own.variables.At<VariableRecord>(Index(SetupVariable::DynamicPageCount));
  EXPECT_EQ(Name(*pages18), u"DynamicPageCount");
  EXPECT_NE(pages18->flags & variable_flag::kEfiStore, 0u);
  EXPECT_EQ(pages18->size, 8);

  struct Fixed {
    SetupVariable index;
    const char16_t* name;
  };
  const Fixed fixed[] = {
      {SetupVariable::PlatformLanguage, u"PlatformLang"},    {SetupVariable::EngineSetup, u"ZOLWVKSetup"},
      {SetupVariable::DriveSecurity, u"IDESecDev"},          {SetupVariable::BootOrder, u"BootOrder"},
      {SetupVariable::LegacyDeviceOrder, u"LegacyDevOrder"}, {SetupVariable::BootOptionCount, u"BootManager"},
      {SetupVariable::BootNowCount, u"BootNowCount"},        {SetupVariable::DriverOptionCount, u"DriverManager"},
      {SetupVariable::DriverOrder, u"DriverOrder"},
  };
  for (const Fixed& f : fixed) EXPECT_EQ(Name(*own.variables.At<VariableRecord>(Index(f.index))), f.name);
  EXPECT_EQ(own.variables.At<VariableRecord>(Index(SetupVariable::BootOrder))->guid, kGlobalGuid);
  EXPECT_EQ(own.variables.At<VariableRecord>(Index(SetupVariable::EngineSetup))->size, 81);
  EXPECT_EQ(own.variables.At<VariableRecord>(Index(SetupVariable::DriveSecurity))->size, 146);

  // Fillers keep other drivers' stores above the fixed indexes, and never touch storage.
  ASSERT_GE(own.variables.Count(), kFixedSetupVariables);
  const uint32_t fillerFlags = variable_flag::kReadOnly | variable_flag::kCacheOnly;
  std::set<std::string> fillerGuids;
  for (uint32_t i = 0; i < own.variables.Count(); ++i) {
    const auto* record = own.variables.At<VariableRecord>(i);
    if (Name(*record).starts_with(u"Reserved")) {
      EXPECT_EQ(record->flags, fillerFlags) << i;
      EXPECT_TRUE(fillerGuids.insert(std::string(reinterpret_cast<const char*>(&record->guid), 16)).second) << i;
    }
  }
  EXPECT_GT(fillerGuids.size(), 30u);
}

TEST(SetupData, CompiledControlsReadBackThroughTheirPages) {
  std::vector<uint8_t> blob = ReadGenerated("tests/controls.setup");
  auto tables = SetupDataHeaderRead(blob);
  ASSERT_TRUE(tables.ok());
  const EngineTables& own = tables->own;
  auto control = [&](const PageRecord* page, uint32_t i) {
    return reinterpret_cast<const ControlRecord*>(own.controlBase + page->ControlOffsets()[i]);
  };

  const PageRecord* root = PageRecordGet(own, 0).value();
  ASSERT_EQ(root->controlCount, 1u);
  const ControlRecord* link = control(root, 0);
  EXPECT_EQ(link->Type(), EngineControlType::Submenu);
  EXPECT_EQ(uintptr_t(link->hiiHandle), kEngineOwnHandle);
  EXPECT_EQ(link->refPageIndex, 1);
  EXPECT_EQ(link->opcode, 0x30u);

  const PageRecord* tuning = PageRecordGet(own, 1).value();
  EXPECT_EQ(tuning->formId, 10009);
  EXPECT_EQ(tuning->titleToken, 0x1234);
  EXPECT_EQ(tuning->flags, page_flag::kHidden | page_flag::kOtherFormSets);
  EXPECT_EQ(tables->packageTable[1].formsPackageLength, 4242u);
  ASSERT_EQ(tuning->controlCount, 3u);

  const ControlRecord* ratio = control(tuning, 0);
  EXPECT_EQ(ratio->Type(), EngineControlType::OneOf);
  EXPECT_EQ(ratio->pageIndex, 1);
  EXPECT_EQ(ratio->refPageIndex, kNotARefPage);
  EXPECT_EQ(ratio->variableIndex, 2u);
  EXPECT_EQ(ratio->flags, control_flag::kValid | control_flag::kInteractive | 2u << control_flag::kAccessLevelShift |
                              5u << control_flag::kRefreshCountShift);
  EXPECT_EQ(ratio->condition, 0x18u);
  EXPECT_EQ(ratio->Defaults()[0], 7);
  EXPECT_EQ(ratio->Defaults()[1], 3);

  // Value size 2 with three extra defaults: 80 bytes, then the next record.
  const ControlRecord* voltage = control(tuning, 1);
  EXPECT_EQ(tuning->ControlOffsets()[2] - tuning->ControlOffsets()[1], ControlRecordSize(2, 3));
  ASSERT_EQ(voltage->extraDefaultCount, 3);
  uint16_t extra[2];
  // The third extra default {id, value}: behind the two defaults and the first two extras.
  const size_t extraSize = sizeof(efi::DefaultId) + voltage->valueSize;
  std::memcpy(extra, voltage->Defaults() + size_t{2} * voltage->valueSize + 2 * extraSize, sizeof extra);
  EXPECT_EQ(extra[0], 0x22);
  EXPECT_EQ(extra[1], 1000);

  const ControlRecord* turbo = control(tuning, 2);
  EXPECT_EQ(turbo->valueSize, 3);
  const uint8_t turboDefaults[] = {1, 2, 3, 4, 5, 6, 1, 0, 7, 8, 9};
  EXPECT_EQ(std::memcmp(turbo->Defaults(), turboDefaults, sizeof turboDefaults), 0);

  ASSERT_EQ(tables->specialControls.Count(), 1u);
  const auto* special = tables->specialControls.At<SpecialControlRecord>(0);
  EXPECT_EQ(std::u16string(special->paths), u"\\EFI\\A.EFI|\\EFI\\B.EFI");
  EXPECT_EQ(special->kind, SpecialKind::BootEntry);
  EXPECT_EQ(special->flags, special_flag::kActionByKind | special_flag::kBootFilePath);

  const auto* tuningStore = own.variables.At<VariableRecord>(2);
  EXPECT_EQ(Name(*tuningStore), u"Tuning");
  EXPECT_EQ(tuningStore->varStoreId, 0x5000u);
}

TEST(SetupData, PageRecordGetStaysInsideTheCurrentList) {
  std::vector<uint8_t> blob = ReadGenerated("tests/controls.setup");
  SetupDataTables tables = SetupDataHeaderRead(blob).value();
  const uint32_t count = tables.current.pages.Count();
  EXPECT_TRUE(PageRecordGet(tables.current, count - 1).ok());
  EXPECT_EQ(PageRecordGet(tables.current, count).status(), status::kInvalidParameter);
  EXPECT_EQ(PageRecordGet(EngineTables{}, 0).status(), status::kNotReady);

  // A replacement list indexes its own records from its own base, as the forms parser builds them.
  alignas(8) uint8_t built[64] = {};
  const uint32_t list[] = {1, 16};
  std::memcpy(built, list, sizeof list);
  reinterpret_cast<PageRecord*>(built + 16)->formId = 777;
  EngineTables replacement = tables.current;
  replacement.pages = RecordTable(built, built);
  EXPECT_EQ(PageRecordGet(replacement, 0).value()->formId, 777);
  EXPECT_EQ(PageRecordGet(replacement, 1).status(), status::kInvalidParameter);
}

// Setup data that points outside itself, or whose lists overlap, is refused whole.
TEST(SetupData, HostileHeadersAreRefused) {
  const std::vector<uint8_t> good = ReadGenerated("tests/controls.setup");
  std::vector<uint8_t> copy = good;
  ASSERT_TRUE(SetupDataHeaderRead(copy).ok());

  SetupDataHeader header;
  std::memcpy(&header, good.data(), sizeof header);
  auto u32At = [&](uint64_t offset) {
    uint32_t v;
    std::memcpy(&v, good.data() + offset, sizeof v);
    return v;
  };
  // Where entry i of a {count, offset[count]} list sits.
  auto entry = [](uint32_t list, uint32_t i) { return uint64_t{list} + kTableEntrySize * (uint64_t{i} + 1); };
  const uint32_t size = uint32_t(good.size());
  const uint32_t firstPage = u32At(entry(header.pageListOffset, 0));
  const uint32_t tuningPage = u32At(entry(header.pageListOffset, 1));
  const uint64_t tuningControls = tuningPage + sizeof(PageRecord);
  const uint64_t firstTuningControl = header.controlDataOffset + u32At(tuningControls);
  const uint32_t firstVariable = header.variableListOffset + u32At(entry(header.variableListOffset, 0));
  constexpr size_t kScreenText = offsetof(SetupDataHeader, screenTextOffset);
  constexpr size_t kPageList = offsetof(SetupDataHeader, pageListOffset);
  constexpr size_t kControlData = offsetof(SetupDataHeader, controlDataOffset);
  constexpr size_t kVariableList = offsetof(SetupDataHeader, variableListOffset);
  constexpr size_t kPackageTable = offsetof(SetupDataHeader, packageTableOffset);
  constexpr size_t kFormSetList = offsetof(SetupDataHeader, formSetListOffset);

  using Blob = std::vector<uint8_t>;
  auto put = [](Blob& b, uint64_t offset, uint32_t value) { std::memcpy(b.data() + offset, &value, sizeof value); };
  auto put16 = [](Blob& b, uint64_t offset, uint16_t value) { std::memcpy(b.data() + offset, &value, sizeof value); };
  struct Case {
    const char* what;
    std::function<void(Blob&)> breakIt;
  };
  const Case cases[] = {
      {"shorter than its header", [](Blob& b) { b.resize(sizeof(SetupDataHeader) - 4); }},
      {"page list past the end", [&](Blob& b) { put(b, kPageList, size); }},
      {"page list offset near 4 GiB", [&](Blob& b) { put(b, kPageList, 0xFFFFFFF8); }},
      {"page count too big", [&](Blob& b) { put(b, header.pageListOffset, 0x40000000); }},
      {"variable list inside the header", [&](Blob& b) { put(b, kVariableList, kVariableList - 4); }},
      {"variable list over the page list", [&](Blob& b) { put(b, kVariableList, header.pageListOffset); }},
      {"form-set list over the variable list", [&](Blob& b) { put(b, kFormSetList, header.variableListOffset + 4); }},
      {"screen text over the page list", [&](Blob& b) { put(b, kScreenText, header.pageListOffset); }},
      {"screen text past the end", [&](Blob& b) { put(b, kScreenText, size - 4); }},
      {"package table ends before it starts", [&](Blob& b) { put(b, kPackageTable, header.specialTableOffset + 8); }},
      {"package table shorter than the form sets",
       [&](Blob& b) { put(b, kPackageTable, header.packageTableOffset + 8); }},
      {"control area past the end", [&](Blob& b) { put(b, kControlData, size); }},
      {"page record past the end", [&](Blob& b) { put(b, entry(header.pageListOffset, 0), size - 8); }},
      {"page record in the header", [&](Blob& b) { put(b, entry(header.pageListOffset, 0), 8); }},
      {"page record misaligned", [&](Blob& b) { put(b, entry(header.pageListOffset, 0), firstPage + 4); }},
      {"control count too big", [&](Blob& b) { put(b, tuningPage + offsetof(PageRecord, controlCount), 1000); }},
      {"control offset past the end", [&](Blob& b) { put(b, tuningControls, size); }},
      {"control defaults past the end",
       [&](Blob& b) { put16(b, firstTuningControl + offsetof(ControlRecord, valueSize), 0xFFFF); }},
      {"page of a form set that is not there",
       [&](Blob& b) { put16(b, tuningPage + offsetof(PageRecord, formSetIndex), 2); }},
      {"parent page that is not there", [&](Blob& b) { put16(b, tuningPage + offsetof(PageRecord, parentIndex), 9); }},
      {"control of a variable that is not there",
       [&](Blob& b) { put(b, firstTuningControl + offsetof(ControlRecord, variableIndex), 4); }},
      {"variable record past the end", [&](Blob& b) { put(b, entry(header.variableListOffset, 0), size); }},
      {"variable name without its end",
       [&](Blob& b) {
         const auto name = b.begin() + firstVariable + offsetof(VariableRecord, name);
         std::fill(name, name + sizeof(VariableRecord::name), 'A');
       }},
      {"special record past the end", [&](Blob& b) { put(b, entry(header.specialTableOffset, 0), size); }},
      {"form-set count too big", [&](Blob& b) { put(b, header.formSetListOffset, 0x7FFFFFFF); }},
  };
  for (const Case& c : cases) {
    Blob broken = good;
    c.breakIt(broken);
    EXPECT_EQ(SetupDataHeaderRead(broken).status(), status::kVolumeCorrupted) << c.what;
  }
}

}  // namespace
}  // namespace vorn::engine
