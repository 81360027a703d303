// Variable stores: which record a store of a form set takes, and what a question without a known
// store reads and writes.
#include "core/variables/setup_variable.h"
#include "platform/uefi/setup_variables.h"
#include "tests/forms/forms_fixture.h"

namespace vorn::engine::test {
namespace {

constexpr const efi::Guid& kBoardSetupGuid = efi::kSetupVariableGuid;
constexpr efi::Guid kDriverStore = {0x5A5A0001, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}};

TEST(VariableStores, AQuestionWithoutAKnownStoreGetsAPrivateValueNotTheBoardsSetup) {
  FormsRig rig;
  rig.UseSetupData(ReadGenerated("setup/board.setup"));
  // A copy, not a reference: the comparison at the end needs the record as it was before parsing.
  const VariableRecord setupBefore = *Forms().Variable(Index(SetupVariable::Setup));
  IfrBuilder ifr;
  ifr.FormSet({.guid = kTuningFormSet, .title = 1}, [&] {
    ifr.Form({.id = 1, .title = 2}, [&] {
      // Varstore 0 names no store; varstore 7 was never declared.
      ifr.Numeric({.prompt = 3, .id = 0x10, .varStore = 0, .offset = 4}, {.width = Width::U16, .max = 9});
      ifr.Checkbox({.prompt = 3, .id = 0x11, .varStore = 7, .offset = 0}, 0);
      ifr.Action({.prompt = 3, .id = 0x12});
    });
  });
  rig.Publish(ListGuid(1), ifr);
  ASSERT_TRUE(HiiParseAll().ok());

  // The form published above is the last page, and its controls are numbered in the order
  // declared: numeric 0, checkbox 1, action 2.
  const uint32_t page = Forms().PageCount() - 1;
  const ControlRecord& numeric = *Forms().Control(page, 0);
  const ControlRecord& checkbox = *Forms().Control(page, 1);
  for (const ControlRecord* c : {&numeric, &checkbox}) {
    ASSERT_NE(c->variableIndex, Index(SetupVariable::Setup));
    const VariableRecord& own = *Forms().Variable(c->variableIndex);
    EXPECT_TRUE(IsPrivateValue(own));
    EXPECT_EQ(own.flags, variable_flag::kCacheOnly | variable_flag::kReadOnly);  // never written
    // The declared offset is dropped, because a private record holds just this one value: the
    // numeric's 4 becomes 0, and the record's size of 2 comes from its U16 width.
    EXPECT_EQ(IfrGetVarOffset(*c), 0);
  }
  // Two questions without a store must not share a record either, or setting one would change the
  // other.
  EXPECT_NE(numeric.variableIndex, checkbox.variableIndex);
  EXPECT_EQ(Forms().Variable(numeric.variableIndex)->size, 2);
  // An action has no value to keep.
  EXPECT_EQ(Forms().Control(page, 2)->variableIndex, 0u);
  // The board's "Setup" is as the setup data has it.
  const VariableRecord& setupAfter = *Forms().Variable(Index(SetupVariable::Setup));
  EXPECT_EQ(std::memcmp(&setupAfter, &setupBefore, sizeof setupBefore), 0);
}

TEST(VariableStores, AStoreOfTheSameNameIsSharedOnlyWhenTheEngineOwnsItOrItIsUnbound) {
  FormsRig rig;
  rig.UseSetupData(ReadGenerated("setup/board.setup"));
  // Builds a form set with one store, id 3, and one checkbox, 0x10, kept in it. Looking up
  // question 0x10 by handle therefore leads to the record that the store was given.
  auto formSet = [](const efi::Guid& formSetGuid, const efi::Guid& storeGuid, const char* name, uint16_t size,
                    bool efiStore) {
    IfrBuilder ifr;
    ifr.FormSet({.guid = formSetGuid, .title = 1}, [&] {
      if (efiStore) {
        ifr.VarStoreEfi({.id = 3, .guid = storeGuid, .name = name, .size = size, .attributes = 7});
      } else {
        ifr.VarStore({.id = 3, .guid = storeGuid, .name = name, .size = size});
      }
      ifr.Form({.id = 1, .title = 2}, [&] { ifr.Checkbox({.prompt = 3, .id = 0x10, .varStore = 3}, 0); });
    });
    return ifr;
  };
  // One changed byte in the GUID is enough to make this a different form set.
  efi::Guid second = kTuningFormSet;
  second.data4[0] = 0x99;
  // Two drivers' buffer stores of one name: the second gets its own record.
  const efi::HiiHandle a = rig.Publish(ListGuid(1), formSet(kTuningFormSet, kDriverStore, "Data", 8, false));
  // GUID, name, size and store id all equal those of the first list; only the handle and the form
  // set differ, and that has to be enough to keep the two drivers' values apart.
  const efi::HiiHandle b = rig.Publish(ListGuid(2), formSet(second, kDriverStore, "Data", 8, false));
  // The board's "Setup" (the engine's variable 0) is the board form set's, whatever handle declares it.
  efi::Guid third = kTuningFormSet;
  third.data4[0] = 0x98;
  const efi::HiiHandle c = rig.Publish(ListGuid(3), formSet(third, kBoardSetupGuid, "Setup", 439, true));
  ASSERT_TRUE(HiiParseAll().ok());

  auto variableOf = [](efi::HiiHandle h) { return Forms().FindQuestion(h, 0x10)->variableIndex; };
  // Indexes below kFixedSetupVariables belong to the engine's own variables, so a driver's store
  // has to land at or above that number.
  EXPECT_GE(variableOf(a), kFixedSetupVariables);
  EXPECT_GE(variableOf(b), kFixedSetupVariables);
  EXPECT_NE(variableOf(a), variableOf(b));
  EXPECT_EQ(Forms().Variable(variableOf(a))->hiiHandle, a);
  EXPECT_EQ(Forms().Variable(variableOf(b))->hiiHandle, b);
  EXPECT_EQ(variableOf(c), Index(SetupVariable::Setup));
  // Sharing also binds the record: variable 0 now carries the handle of the list that declared
  // "Setup".
  EXPECT_EQ(Forms().Variable(0)->hiiHandle, c);
}

TEST(VariableStores, NameValueStoresKeepOneRecordPerNameAndNeverTakeOverAnother) {
  FormsRig rig;
  rig.UseSetupData(ReadGenerated("setup/board.setup"));
  // In a name/value store a question's offset field holds the string token of its name, so .offset
  // = 20 below means "Speed" and not byte 20.
  const testfw::StringTable names = {{20, u"Speed"}, {21, u"Duplex"}, {22, u"Wake"}};
  auto formSet = [](const efi::Guid& formSetGuid) {
    IfrBuilder ifr;
    ifr.FormSet({.guid = formSetGuid, .title = 1}, [&] {
      // Both stores carry the same GUID, so the GUID alone cannot tell the buffer from the names.
      ifr.VarStore({.id = 4, .guid = kDriverStore, .name = "Buffer", .size = 8});
      ifr.VarStoreNameValue(5, kDriverStore);
      ifr.Form({.id = 1, .title = 2}, [&] {
        ifr.Checkbox({.prompt = 3, .id = 0x10, .varStore = 4, .offset = 6}, 0);
        ifr.Numeric({.prompt = 3, .id = 0x11, .varStore = 5, .offset = 20}, {.width = Width::U32, .max = 9});
        ifr.OneOf({.prompt = 3, .id = 0x12, .varStore = 5, .offset = 21}, Width::U8, [&] { ifr.Option(3, 1); });
        ifr.Checkbox({.prompt = 3, .id = 0x13, .varStore = 5, .offset = 22}, 0);
        ifr.Checkbox({.prompt = 3, .id = 0x14, .varStore = 5, .offset = 20}, 0);  // "Speed" again
      });
    });
    return ifr;
  };
  efi::Guid second = kTuningFormSet;
  second.data4[0] = 0x99;
  const efi::HiiHandle a = rig.Publish(ListGuid(1), formSet(kTuningFormSet), names);
  const efi::HiiHandle b = rig.Publish(ListGuid(2), formSet(second), names);
  ASSERT_TRUE(HiiParseAll().ok());

  for (const efi::HiiHandle h : {a, b}) {
    const uint32_t buffer = Forms().FindQuestion(h, 0x10)->variableIndex;
    // A question in a buffer store keeps its declared offset, unlike the named ones checked below.
    EXPECT_EQ(IfrGetVarOffset(*Forms().FindQuestion(h, 0x10)), 6);
    std::vector<std::u16string> got;
    for (efi::QuestionId q : {0x11, 0x12, 0x13, 0x14}) {
      const ControlRecord& control = *Forms().FindQuestion(h, q);
      const VariableRecord& v = *Forms().Variable(control.variableIndex);
      EXPECT_NE(control.variableIndex, buffer);
      EXPECT_EQ(v.hiiHandle, h) << "question " << q;
      EXPECT_EQ(v.flags, variable_flag::kNameValue);
      EXPECT_EQ(v.varStoreId, 5u);
      EXPECT_EQ(IfrGetVarOffset(control), 0);  // a name, not an offset
      // Packs name and size into one string, such as "Speed:4". Adding the size to '0' gives a
      // single digit, which holds for sizes up to 9.
      got.push_back(NameOf(v) + u":" + std::u16string(1, char16_t(u'0' + v.size)));
    }
    // Sizes follow the question that first uses a name: U32 gives 4, U8 and a checkbox give 1.
    // Question 0x14 is a checkbox too, but it names "Speed" again and so joins the record of 0x11,
    // whose size stays 4.
    EXPECT_EQ(got, (std::vector<std::u16string>{u"Speed:4", u"Duplex:1", u"Wake:1", u"Speed:4"}));
    EXPECT_EQ(Forms().FindQuestion(h, 0x14)->variableIndex, Forms().FindQuestion(h, 0x11)->variableIndex);
    // The buffer store of the same GUID is a record of its own, untouched by the names.
    EXPECT_EQ(NameOf(*Forms().Variable(buffer)), u"Buffer");
    EXPECT_EQ(Forms().Variable(buffer)->flags, 0u);
  }
  // The same names under the same GUID, published by another handle, still get records of their
  // own.
  EXPECT_NE(Forms().FindQuestion(a, 0x11)->variableIndex, Forms().FindQuestion(b, 0x11)->variableIndex);
}

TEST(VariableStores, TheTableWarnsOnceWhenItGrowsPastItsLimit) {
  FormsRig rig;
  rig.UseSetupData(ReadGenerated("setup/board.setup"));
  IfrBuilder ifr;
  ifr.FormSet({.guid = kTuningFormSet, .title = 1}, [&] {
    // The 260 stores share the name "S" and differ only in data2 of the GUID, which is enough for
    // a record each. Ids start at 1 because 0 names no store.
    for (uint16_t i = 0; i < 260; ++i) {
      efi::Guid g = kDriverStore;
      g.data2 = i;
      ifr.VarStore({.id = uint16_t(i + 1), .guid = g, .name = "S", .size = 1});
    }
    // The form holds only a text, so the records come from the store declarations and not from
    // questions that use them.
    ifr.Form({.id = 1, .title = 2}, [&] { ifr.Text(3); });
  });
  rig.Publish(ListGuid(1), ifr);
  ASSERT_TRUE(HiiParseAll().ok());
  // The limit warns but does not refuse: the 260 new records join those of the setup data and the
  // count passes 300.
  EXPECT_GT(Forms().VariableCount(), 300u);
  // Comparing the whole console text, not searching in it, is what proves that the message came
  // once and not again for each further store.
  EXPECT_EQ(rig.machine.ConsoleText(), u"Reached WVK Maximum supported variables\n");
}

}  // namespace
}  // namespace vorn::engine::test
