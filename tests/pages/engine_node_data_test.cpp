// What an engine row's nodes read: values from the working cache at full width, the current
// option with its corrections, dates where the question keeps them, limits, and states.
#include <gtest/gtest.h>

#include "pages/tree/node_data.h"
#include "tests/forms/logic_fixture.h"

namespace vorn::pages {
namespace {

using namespace engine;
using namespace engine::test;

enum : efi::QuestionId {
  kPick = 0x50,
  kCount = 0x51,
  kName = 0x52,
  kDay = 0x53,
  kNothing = 0x54,
  kGrey = 0x55,
  kHidden = 0x56,
  kFlip = 0x57,
  kSigned = 0x58,
};
constexpr uint8_t kNameCharacters = 4;

void NodesForm(IfrBuilder& ifr) {
  ifr.Form({.id = 1, .title = 1}, [&] {
    ifr.OneOf(Q(kPick, 0), Width::U8, [&] {
      ifr.Option(2, 1);
      ifr.Option(2, 2, op::option_flag::kDefault);
      ifr.Option(2, 3);
    });
    ifr.Numeric(Q(kCount, 2),
                {.width = Width::U16, .max = 5000, .step = 1000, .display = op::numeric_flag::kDisplayHex});
    ifr.String(Q(kName, 4), 0, kNameCharacters);
    ifr.Date(Q(kDay, 12), efi::ifr::date_time_flag::kStorageNormal);
    ifr.OneOf(Q(kNothing, 16), Width::U8, [&] { ifr.SuppressIf(build::True(), [&] { ifr.Option(2, 5); }); });
    ifr.GrayOutIf(build::True(), [&] { ifr.Checkbox(Q(kGrey, 17), 0); });
    ifr.SuppressIf(build::True(), [&] { ifr.Checkbox(Q(kHidden, 18), 0); });
    ifr.Checkbox(Q(kFlip, 19), 0);
    ifr.Numeric(
        Q(kSigned, 20),
        {.width = Width::U8, .min = 0x80, .max = 0x7F, .step = 1, .display = op::numeric_flag::kDisplaySignedDecimal});
  });
}

class EngineNodeTest : public testing::Test {
 protected:
  void SetUp() override {
    Bytes8 stored(kLogicStoreSize, 0);
    stored[0] = 7;                                                                   // no such option
    for (int i = 0; i < kNameCharacters; ++i) stored[4 + 2 * i] = uint8_t('w' + i);  // fills its storage
    stored[12] = 0xE8, stored[13] = 0x07, stored[14] = 3, stored[15] = 15;           // 2024-03-15
    stored[16] = 9;
    rig.PublishForms(NodesForm, stored, {{1, u"Logic"}, {2, u"Item"}});
    rig.Parse();
  }

  PageItem& Value(efi::QuestionId question) {
    auto node = std::make_unique<PageItem>();
    ItemDescriptor& descriptor = node->Own(std::make_unique<ItemDescriptor>());
    descriptor.itemClass = ItemClass::EngineControl;
    descriptor.subKind = SubKind::Value;
    descriptor.control = &rig.Control(question);
    nodes.push_back(std::move(node));
    return *nodes.back();
  }

  LogicRig rig;
  std::vector<PageItemPtr> nodes;
};

TEST_F(EngineNodeTest, AOneOfWithoutAMatchTakesItsDefaultAndWritesIt) {
  PageItem& node = Value(kPick);
  EXPECT_EQ(std::get<uint64_t>(NodeReadText(node)), 1u) << "the default, 2, is the second option";
  EXPECT_EQ(rig.Value(kPick, 1), Bytes8{2});
  const ValueRecord record = NodeBuildValueRecord(node);
  ASSERT_TRUE(std::holds_alternative<OptionsRecord>(record));
  EXPECT_EQ(std::get<OptionsRecord>(record).items.size(), 3u);
  EXPECT_EQ(std::get<OptionsRecord>(record).items[0].text, u"Item");
}

TEST_F(EngineNodeTest, AOneOfWithNoVisibleOptionHasNoSmallestOne) {
  PageItem& node = Value(kNothing);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(NodeReadText(node)));
  EXPECT_EQ(rig.Value(kNothing, 1), Bytes8{9}) << "nothing is written";
}

TEST_F(EngineNodeTest, NumbersKeepTheirFullWidthAndTextsTheirEnd) {
  PageItem& count = Value(kCount);
  const ValueRecord record = NodeBuildValueRecord(count);
  ASSERT_TRUE(std::holds_alternative<NumberRange>(record));
  const NumberRange& range = std::get<NumberRange>(record);
  EXPECT_EQ(range.kind, ValueKind::Unsigned16);
  EXPECT_EQ(range.mode, DisplayMode::Hexadecimal);
  EXPECT_EQ(range.step, 1000u) << "not cut to a byte";
  EXPECT_EQ(range.maximum, 5000u);

  const ValueRecord signedRecord = NodeBuildValueRecord(Value(kSigned));
  const NumberRange& signedRange = std::get<NumberRange>(signedRecord);
  EXPECT_EQ(signedRange.kind, ValueKind::Signed8);
  EXPECT_EQ(signedRange.SignedMinimum(), -128);
  EXPECT_EQ(signedRange.SignedMaximum(), 127);

  EXPECT_EQ(std::get<std::u16string>(NodeReadText(Value(kName))), u"wxyz") << "a full-length string still ends";
  const ValueRecord limits = NodeBuildValueRecord(Value(kName));
  EXPECT_EQ(std::get<TextLimits>(limits).maxLength, kNameCharacters);
}

TEST_F(EngineNodeTest, ADateKeptInAVariableIsReadFromIt) {
  const efi::Time date = std::get<efi::Time>(NodeReadText(Value(kDay)));
  EXPECT_EQ(date.year, 2024);
  EXPECT_EQ(date.month, 3);
  EXPECT_EQ(date.day, 15);
}

TEST_F(EngineNodeTest, StatesFollowTheConditions) {
  EXPECT_EQ(NodeComputeState(Value(kFlip)), ItemState::Normal);
  EXPECT_EQ(NodeComputeState(Value(kGrey)), ItemState::Disabled);
  EXPECT_EQ(NodeComputeState(Value(kHidden)), ItemState::Hidden);
  rig.Control(kFlip).flags |= control_flag::kReadOnly;
  EXPECT_EQ(NodeComputeState(Value(kFlip)), ItemState::Disabled);
}

}  // namespace
}  // namespace vorn::pages

namespace vorn::pages {
namespace {

void PathForms(IfrBuilder& ifr) {
  ifr.Form({.id = 1, .title = 1}, [] {});  // the main form
  ifr.Form({.id = 2, .title = 10}, [] {});
  ifr.Form({.id = 3, .title = 11}, [] {});
  ifr.Form({.id = 4, .title = 12}, [] {});
  ifr.Form({.id = 10003, .title = 13}, [] {});
}

class PagePathTest : public testing::Test {
 protected:
  void SetUp() override {
    rig.PublishForms(PathForms, Bytes8(kLogicStoreSize, 0),
                     {{1, u"Logic"}, {10, u"Top"}, {11, u"Middle"}, {12, u"Leaf"}, {13, u"Favourites"}});
    rig.Parse();
    top = Index(2), middle = Index(3), leaf = Index(4);
    // Top under the main form, then a chain below it.
    Forms().Page(top)->parentIndex = 1;
    Forms().Page(middle)->parentIndex = top;
    Forms().Page(leaf)->parentIndex = middle;
  }
  uint16_t Index(efi::FormId form) {
    for (uint32_t i = 0; i < Forms().PageCount(); ++i) {
      const PageRecord* page = Forms().Page(i);
      if (page != nullptr && page->formId == form && page->hiiHandle == rig.handle) return uint16_t(i);
    }
    ADD_FAILURE() << "no page of form " << form;
    return 0;
  }

  LogicRig rig;
  uint16_t top = 0, middle = 0, leaf = 0;
};

TEST_F(PagePathTest, ThePathListsTheTitlesDownFromTheTop) {
  EXPECT_EQ(PagePathText(leaf, {}), u"Top\\Middle\\Leaf");
  EXPECT_EQ(PagePathText(top, {}), u"Top");
  EXPECT_EQ(PagePathText(0, {}), std::nullopt);
  EXPECT_EQ(PagePathText(leaf, {.favouritesTab = true, .backDepth = 1}), u"Favourites\\Leaf");
  EXPECT_EQ(PagePathText(leaf, {.favouritesTab = true, .backDepth = 2}), u"Favourites\\Middle\\Leaf");
  // A loop in the parent links still ends.
  Forms().Page(top)->parentIndex = leaf;
  EXPECT_TRUE(PagePathText(leaf, {}).has_value());
}

}  // namespace
}  // namespace vorn::pages
