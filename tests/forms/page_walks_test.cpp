// Page walks: submitting and discarding a form with the forms its REFs lead to, the defaults cache
// of drivers' variables, defaults of one default id, and REF targets across form sets.
#include "forms/pages/page_walks.h"
#include "core/defaults/defaults.h"
#include "core/variables/var_cache_state.h"
#include "platform/services/variables.h"
#include "tests/forms/logic_fixture.h"

namespace vorn::engine::test {
namespace {

enum : efi::QuestionId {
  kFirst = 0x50,
  kToSecond = 0x51,
  kSecond = 0x52,
  kBack = 0x53,
  kThird = 0x54,
  kElsewhere = 0x55,
  kFixed = 0x56,
  kComputed = 0x57,
  kDriverOwned = 0x58,
};
constexpr efi::VarStoreId kDriverStoreId = 2;
constexpr efi::Guid kDriverStore = {0x6C0A7E52, 0x0003, 0x4F00, {0x90, 1, 2, 3, 4, 5, 6, 7}};
constexpr efi::DefaultId kRebootDefaults = 1;

// Forms 1 and 2 lead to each other; form 3 is reached from neither.
void LoopedForms(IfrBuilder& ifr) {
  ifr.Form({.id = 1, .title = 1}, [&] {
    ifr.OneOf(Q(kFirst, 0), Width::U8, [&] {
      ifr.Option(2, 0);
      ifr.Option(2, 1);
    });
    ifr.Ref({.prompt = 2, .id = kToSecond}, 2);
  });
  ifr.Form({.id = 2, .title = 1}, [&] {
    ifr.Numeric(Q(kSecond, 1), {.width = Width::U8, .max = 9, .step = 1});
    ifr.Ref({.prompt = 2, .id = kBack}, 1);
    ifr.Checkbox(Q(kThird, 2), 0);
  });
  ifr.Form({.id = 3, .title = 1}, [&] { ifr.Numeric(Q(kElsewhere, 3), {.width = Width::U8, .max = 9, .step = 1}); });
}

uint32_t PageOf(LogicRig& rig, efi::QuestionId id) { return rig.Control(id).pageIndex; }

void EditEverything(LogicRig& rig) {
  rig.SetValue(kFirst, {1});
  rig.SetValue(kSecond, {2});
  rig.SetValue(kThird, {1});
  rig.SetValue(kElsewhere, {4});
}

TEST(PageWalks, SubmitWritesTheFormAndWhereItsRefsLeadOnce) {
  LogicRig rig;
  rig.PublishForms(LoopedForms);
  rig.Parse();
  EditEverything(rig);
  const uint64_t writes = rig.machine.Variables().Writes();
  ASSERT_TRUE(PageSubmit(PageOf(rig, kFirst)).ok());
  EXPECT_EQ(rig.machine.Variables().Writes(), writes + 1);
  Bytes8 expected(kLogicStoreSize, 0);
  expected[0] = 1;
  expected[1] = 2;
  expected[2] = 1;  // form 3's question stays as stored
  EXPECT_EQ(rig.Stored(), expected);
}

TEST(PageWalks, SubmitIntoAbsentStorageWritesTheWholeValue) {
  LogicRig rig;
  rig.PublishForms(LoopedForms);
  rig.Parse();
  EditEverything(rig);
  ASSERT_TRUE(fw::VariableWrite(kLogicStoreName, kLogicStore, LogicRig::kStoreAttributes, {}).ok());
  ASSERT_TRUE(PageSubmit(PageOf(rig, kSecond)).ok());
  const Bytes8 stored = rig.Stored();
  ASSERT_EQ(stored.size(), kLogicStoreSize);
  EXPECT_EQ(Bytes8(stored.begin(), stored.begin() + 4), (Bytes8{1, 2, 1, 4}));
}

TEST(PageWalks, SubmitReportsAFailedWriteAsAFailure) {
  LogicRig rig;
  rig.PublishForms(LoopedForms);
  rig.Parse();
  EditEverything(rig);
  rig.machine.FailVariableWrite(1, status::kDeviceError);
  EXPECT_EQ(PageSubmit(PageOf(rig, kFirst)).status(), status::kDeviceError);
}

TEST(PageWalks, DiscardPutsTheStoredValuesBackThroughTheRefs) {
  LogicRig rig;
  rig.PublishForms(LoopedForms);
  rig.Parse();
  EditEverything(rig);
  ASSERT_TRUE(PageDiscard(PageOf(rig, kSecond)).ok());
  EXPECT_EQ(rig.Value(kFirst, 1)[0], 0);
  EXPECT_EQ(rig.Value(kSecond, 1)[0], 0);
  EXPECT_EQ(rig.Value(kThird, 1)[0], 0);
  EXPECT_EQ(rig.Value(kElsewhere, 1)[0], 4);
}

// ---- Defaults ------------------------------------------------------------------------------------

void DefaultedForm(IfrBuilder& ifr) {
  ifr.VarStore({.id = kDriverStoreId, .guid = kDriverStore, .name = "Drv", .size = 8});
  ifr.Form({.id = 1, .title = 1}, [&] {
    ifr.OneOf(Q(kFirst, 0), Width::U8, [&] {
      ifr.Option(2, 0, op::option_flag::kDefault);
      ifr.Option(2, 1, op::option_flag::kDefaultManufacturing);
    });
    ifr.Numeric(Q(kFixed, 4), {.width = Width::U8, .max = 99, .step = 1}, [&] {
      ifr.Default(op::default_id::kStandard, build::Value::U8(5));
      ifr.Default(kRebootDefaults, build::Value::U8(7));
    });
    ifr.Numeric(Q(kComputed, 5), {.width = Width::U8, .max = 99, .step = 1}, [&] {
      ifr.DefaultValue(kRebootDefaults, op::value_type::kOther,
                       build::Apply(op::Opcode::Add, {build::QuestionRef(kFixed), build::Uint8(2)}));
    });
    ifr.OneOf(Q(kDriverOwned, 0, 0, kDriverStoreId), Width::U8, [&] {
      ifr.Option(2, 2, op::option_flag::kDefault);
      ifr.Option(2, 3, op::option_flag::kDefaultManufacturing);
    });
  });
}

TEST(PageWalks, TheDefaultsCacheLaysTheDriversDefaultsOverStorage) {
  LogicRig rig;
  testfw::ConfigAccessDriver driver(rig.machine, testfw::Path({testfw::PciNode(4, 0)}));
  driver.AddStore(kDriverStore, u"Drv", Bytes8(8, 9));
  Bytes8 stored(kLogicStoreSize, 0);
  stored[0] = 6;
  rig.PublishForms(DefaultedForm, stored, {{1, u"Logic"}, {2, u"Item"}}, driver.Handle());
  rig.Parse();
  const uint32_t logic = rig.Control(kFirst).variableIndex;
  const uint32_t owned = rig.Control(kDriverOwned).variableIndex;
  for (const auto& [flags, expected] : {std::pair<uint32_t, uint8_t>{0, 2}, {kManufacturingDefaults, 3}}) {
    VarCacheArray cache;
    ASSERT_TRUE(DefaultsCacheBuild(cache, flags).ok());
    ASSERT_TRUE(cache.At(owned)->HasData());
    EXPECT_EQ(cache.At(owned)->Data()[0], expected) << flags;
    EXPECT_EQ(cache.At(owned)->Data()[1], 9) << "storage stands where no default is";
    EXPECT_EQ(cache.At(logic)->Data()[0], 6) << "the engine's own variables keep their stored values";
    cache.Release();
  }
}

TEST(PageWalks, DefaultsOfOneIdLoadConstantsAndExpressions) {
  LogicRig rig;
  testfw::ConfigAccessDriver driver(rig.machine, testfw::Path({testfw::PciNode(4, 0)}));
  driver.AddStore(kDriverStore, u"Drv", Bytes8(8, 0));
  rig.PublishForms(DefaultedForm, Bytes8(kLogicStoreSize, 0), {{1, u"Logic"}, {2, u"Item"}}, driver.Handle());
  rig.Parse();
  ASSERT_TRUE(DefaultsLoad().ok());
  const ControlRecord& computed = rig.Control(kComputed);
  ASSERT_NE(computed.flags & control_flag::kExpressionDefault, 0u);
  ASSERT_TRUE(PageDefaultsLoadById(rig.Control(kFirst), kRebootDefaults).ok());
  EXPECT_EQ(rig.Value(kFixed, 1)[0], 7);
  EXPECT_EQ(rig.Value(kComputed, 1)[0], 9);  // 7 + 2, evaluated after the constant was loaded
  uint8_t standard = 0;
  ASSERT_TRUE(VarBufferRead(EngineVariables().standard, computed.variableIndex, 5, MutableBytes(&standard, 1)).ok());
  EXPECT_EQ(standard, 9);
}

// ---- REF targets ---------------------------------------------------------------------------------

constexpr efi::Guid kOtherFormSet = {0x6C0A7E52, 0x0009, 0x4F00, {0x90, 1, 2, 3, 4, 5, 6, 7}};
enum : efi::QuestionId { kIntoOther = 0x5A, kToNoDevice = 0x5B, kTarget = 0x70 };
constexpr efi::StringId kNoSuchDevice = 8;

// Another driver's form set: form 7 with a text, no question.
void PublishOtherFormSet(LogicRig& rig) {
  IfrBuilder other;
  other.FormSet({.guid = kOtherFormSet, .title = 1},
                [&] { other.Form({.id = 7, .title = 1}, [&] { other.Text(2); }); });
  rig.Publish(ListGuid(8), other, {{1, u"Other"}, {2, u"Text"}});
}

TEST(PageWalks, RefsAcrossFormSetsLeadToTheirPagesOrStayHome) {
  LogicRig rig;
  PublishOtherFormSet(rig);
  rig.PublishForms(
      [](IfrBuilder& ifr) {
        ifr.Form({.id = 1, .title = 1}, [&] {
          ifr.Ref({.prompt = 2, .id = kIntoOther}, {.form = 7, .question = kTarget, .formSet = kOtherFormSet});
          ifr.Ref({.prompt = 2, .id = kToNoDevice}, {.form = 7, .formSet = kOtherFormSet, .devicePath = kNoSuchDevice});
        });
      },
      Bytes8(kLogicStoreSize, 0), {{1, u"Logic"}, {2, u"Go"}, {kNoSuchDevice, u"PciRoot(0x0)/Pci(0x1F,0x7)"}});
  rig.Parse();
  const ControlRecord& into = rig.Control(kIntoOther);
  const uint16_t otherPage = into.refPageIndex;
  ASSERT_NE(otherPage, into.pageIndex);
  EXPECT_EQ(Forms().Page(otherPage)->formId, 7);
  EXPECT_EQ(Forms().Page(otherPage)->parentIndex, into.pageIndex);
  EXPECT_EQ(into.refQuestionId, kTarget);
  EXPECT_EQ(rig.Control(kToNoDevice).refPageIndex, into.pageIndex);
}

// A REF5 whose value names a form and question id 0 ("go to this form"): any control of the
// form that asks nothing meets it.
TEST(PageWalks, ARefByValueToQuestionZeroOpensItsForm) {
  constexpr efi::QuestionId kByValue = 0x5C;
  LogicRig rig;
  PublishOtherFormSet(rig);
  rig.PublishForms(
      [](IfrBuilder& ifr) {
        ifr.Form({.id = 1, .title = 1}, [&] {
          Bytes8 header;
          ByteWriter w(header);
          w.U16(2);  // prompt
          w.U16(0);  // help
          w.U16(kByValue);
          w.U16(0);  // no storage: the value is the default
          w.U16(0);
          w.U8(0);
          ifr.Opcode(op::Opcode::Ref, header, true);
          efi::HiiRef target{};
          target.questionId = 0;
          target.formId = 7;
          target.formSetGuid = kOtherFormSet;
          Bytes8 value(sizeof target);
          std::memcpy(value.data(), &target, sizeof target);
          ifr.Default(0, {.type = op::value_type::kRef, .bytes = value});
          ifr.End();
        });
      },
      Bytes8(kLogicStoreSize, 0), {{1, u"Logic"}, {2, u"Go"}});
  rig.Parse();
  const ControlRecord& ref = rig.Control(kByValue);
  ASSERT_NE(ref.refPageIndex, ref.pageIndex) << "the form of the other form set, not the page the REF is on";
  EXPECT_EQ(Forms().Page(ref.refPageIndex)->formId, 7);
  EXPECT_EQ(ref.refQuestionId, 0);
}

}  // namespace
}  // namespace vorn::engine::test
