// The readers of opcode fields and of question options.
#include <functional>

#include "resources/string_tokens.h"
#include "tests/forms/forms_fixture.h"

namespace vorn::engine::test {
namespace {

// The opcode of a built form set's form 1 at a position.
class ParsedForm {
 public:
  explicit ParsedForm(const std::function<void(IfrBuilder&)>& body) {
    IfrBuilder ifr;
    ifr.FormSet({.guid = kTuningFormSet, .title = 1}, [&] {
      ifr.VarStore({.id = 1, .guid = kTuningStore, .name = "Tuning", .size = 64});
      ifr.Form({.id = 1, .title = 2}, [&] { body(ifr); });
    });
    rig_.Publish(ListGuid(1), ifr);
    EXPECT_TRUE(HiiParseAll().ok());
  }
  const ControlRecord& Control(uint32_t position) const { return *Forms().Control(1, position); }
  IfrOp Op(uint32_t position) const { return ControlOpcode(Control(position)); }

 private:
  FormsRig rig_;
};

TEST(IfrAccessors, NullAndFieldlessOpcodesGiveZero) {
  EXPECT_EQ(IfrGetHelpToken(IfrOp()), 0);
  EXPECT_EQ(IfrGetPromptToken(IfrOp()), 0);
  EXPECT_EQ(IfrGetTitleToken(IfrOp()), 0);
  EXPECT_EQ(IfrGetMinimum(IfrOp()), 0u);
  EXPECT_EQ(IfrGetStorageWidth(IfrOp()), 0);
  ParsedForm form([](IfrBuilder& ifr) {
    ifr.Text(5, 6, 7);
    ifr.Subtitle(8);
  });
  // A TEXT has help but no prompt of a question; a SUBTITLE's prompt is its title.
  EXPECT_EQ(IfrGetHelpToken(form.Op(0)), 6);
  EXPECT_EQ(IfrGetPromptToken(form.Op(0)), 0);
  EXPECT_EQ(IfrGetTitleToken(form.Op(1)), 8);
  EXPECT_EQ(IfrGetStorageWidth(form.Op(0)), 0);
}

TEST(IfrAccessors, LimitsAndWidthsFollowEachQuestionsEncoding) {
  ParsedForm form([](IfrBuilder& ifr) {
    ifr.Numeric({.prompt = 3, .help = 4, .id = 0x10, .varStore = 1},
                {.width = Width::U16, .min = 100, .max = 60000, .step = 5, .display = op::numeric_flag::kDisplayHex});
    ifr.Numeric({.prompt = 3, .id = 0x11, .varStore = 1}, {.width = Width::U64, .min = 1, .max = ~0ull, .step = 2});
    ifr.OneOf({.prompt = 3, .id = 0x12, .varStore = 1}, Width::U32, [&] { ifr.Option(3, 1); });
    ifr.Password({.prompt = 3, .id = 0x13, .varStore = 1}, 4, 20);
    ifr.String({.prompt = 3, .id = 0x14, .varStore = 1}, 2, 30);
    ifr.Date({.prompt = 3, .id = 0x15, .varStore = 1});
    ifr.Time({.prompt = 3, .id = 0x16, .varStore = 1});
    ifr.Checkbox({.prompt = 3, .id = 0x17, .varStore = 1}, 0);
    ifr.OrderedList({.prompt = 3, .id = 0x18, .varStore = 1}, 5, 0, Width::U16, [&] { ifr.Option(3, 1); });
  });
  // The display bits do not change how the limits are read.
  EXPECT_EQ(IfrGetMinimum(form.Op(0)), 100u);
  EXPECT_EQ(IfrGetMaximum(form.Op(0)), 60000u);
  EXPECT_EQ(IfrGetStep(form.Op(0)), 5u);
  EXPECT_EQ(IfrGetHelpToken(form.Op(0)), 4);
  EXPECT_EQ(IfrGetMaximum(form.Op(1)), ~0ull);
  EXPECT_EQ(IfrGetStep(form.Op(1)), 2u);
  EXPECT_EQ(IfrGetMinimum(form.Op(3)), 4u);
  EXPECT_EQ(IfrGetMaximum(form.Op(3)), 20u);
  EXPECT_EQ(IfrGetMinimum(form.Op(4)), 2u);
  EXPECT_EQ(IfrGetMaximum(form.Op(4)), 30u);
  const uint16_t widths[] = {2, 8, 4, 40, 60, 4, 3, 1, 0};
  for (uint32_t i = 0; i < std::size(widths); ++i) EXPECT_EQ(IfrGetStorageWidth(form.Op(i)), widths[i]) << i;
  EXPECT_EQ(QuestionStorageWidth(form.Op(8)), 10u);  // five containers of two bytes
}

ConditionState SuppressWhenComparingWithOne(const ControlRecord&, IfrOp condition, IfrOp) {
  return condition.Next().Read<uint16_t>(offsetof(op::EqIdVal, value)) == 1 ? ConditionState::Suppressed
                                                                            : ConditionState::Normal;
}

TEST(IfrAccessors, OptionListsSkipSuppressedOptionsByTheOutermostCondition) {
  ParsedForm form([](IfrBuilder& ifr) {
    ifr.OneOf({.prompt = 3, .id = 0x10, .varStore = 1, .flags = op::question_flag::kCallback}, Width::U16, [&] {
      for (uint16_t i = 0; i < 25; ++i) ifr.Option(uint16_t(100 + i), uint64_t(i) * 3);
      ifr.SuppressIf(build::EqIdVal(0x10, 1), [&] { ifr.Option(200, 1000); });
      // Inside a condition that holds, a nested one that would not suppress still follows it.
      ifr.SuppressIf(build::EqIdVal(0x10, 1),
                     [&] { ifr.SuppressIf(build::EqIdVal(0x10, 2), [&] { ifr.Option(201, 1001); }); });
      ifr.SuppressIf(build::EqIdVal(0x10, 2), [&] { ifr.Option(202, 1002); });
    });
    ifr.Checkbox({.prompt = 3, .id = 0x11, .varStore = 1}, 0);
  });
  SetOptionConditionEvaluator(SuppressWhenComparingWithOne);
  auto list = IfrGetOptionList(form.Control(0));
  SetOptionConditionEvaluator(nullptr);
  ASSERT_TRUE(list.ok());
  ASSERT_EQ(list->Count(), 26);
  EXPECT_EQ(list->strings[24], 124);
  EXPECT_EQ(list->values[24], 72u);
  EXPECT_EQ(list->strings[25], 202);
  EXPECT_EQ(list->values[25], 1002u);
  EXPECT_TRUE(list->interactive);
  EXPECT_EQ(list->questionId, 0x10);
  EXPECT_EQ(list->stringsHandle, form.Control(0).hiiHandle);

  const auto size = IfrGetOptionValueSize(form.Control(0));
  ASSERT_TRUE(size.has_value());
  EXPECT_EQ(size->type, op::value_type::kUint16);
  EXPECT_EQ(size->size, 2u);

  auto box = IfrGetOptionList(form.Control(1));
  ASSERT_TRUE(box.ok());
  EXPECT_EQ(box->stringsHandle, EnginePackage());
  EXPECT_EQ(std::vector<efi::StringId>(box->strings.begin(), box->strings.end()),
            (std::vector<efi::StringId>{strings::kDisabled, strings::kEnabled}));
  EXPECT_EQ(std::vector<uint64_t>(box->values.begin(), box->values.end()), (std::vector<uint64_t>{0, 1}));
  EXPECT_FALSE(box->interactive);
}

TEST(IfrAccessors, TheComparedValueOfASuppressIf) {
  ParsedForm form([](IfrBuilder& ifr) {
    ifr.SuppressIf(build::Or(build::EqIdVal(0x20, 11), build::EqIdVal(0x20, 12)),
                   [&] { ifr.Action({.prompt = 3, .id = 0x10}); });
    ifr.Action({.prompt = 3, .id = 0x11});
    ifr.GrayOutIf(build::EqIdVal(0x20, 11), [&] { ifr.Action({.prompt = 3, .id = 0x12}); });
  });
  EXPECT_EQ(IfrSuppressIfCompareValue(ControlCondition(form.Control(0)), form.Op(0)), 11);
  // The opcode is not inside the scope.
  EXPECT_EQ(IfrSuppressIfCompareValue(ControlCondition(form.Control(0)), form.Op(1)), kNoCompareValue);
  EXPECT_EQ(IfrSuppressIfCompareValue(ControlCondition(form.Control(2)), form.Op(2)), kNoCompareValue);
}

}  // namespace
}  // namespace vorn::engine::test
