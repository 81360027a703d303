// Engine pages as rows: which controls get rows, what nodes a row holds, and how a value node is
// typed for its question.
#include "pages/bridge/engine_rows.h"

#include <gtest/gtest.h>

#include "pages/events/event_roles.h"
#include "tests/forms/logic_fixture.h"

namespace vorn::pages {
namespace {

using namespace engine;
using namespace engine::test;

enum : efi::QuestionId { kLink = 0x50, kSmall = 0x51, kWide = 0x52, kChoice = 0x53, kSwitch = 0x54 };

void RowsForm(IfrBuilder& ifr) {
  ifr.Form({.id = 1, .title = 1}, [&] {
    ifr.Subtitle(2);
    ifr.Ref(Q(kLink), 2);
    ifr.Numeric(Q(kSmall, 0),
                {.width = Width::U8, .max = 100, .step = 1, .display = op::numeric_flag::kDisplaySignedDecimal});
    ifr.Numeric(Q(kWide, 8), {.width = Width::U64, .max = 0xFFFF, .step = 1, .display = op::numeric_flag::kDisplayHex});
    ifr.OneOf(Q(kChoice, 1), Width::U8, [&] { ifr.Option(2, 0); });
    ifr.Checkbox(Q(kSwitch, 2), 0);
  });
  ifr.Form({.id = 2, .title = 1}, [&] { ifr.Subtitle(2); });
}

TEST(EngineRows, APageBecomesOneRowAQuestionWithTheRightNodes) {
  LogicRig rig;
  rig.PublishForms(RowsForm, Bytes8(kLogicStoreSize, 0), {{1, u"Logic"}, {2, u"Item"}});
  rig.Parse();
  const ControlRecord& link = rig.Control(kLink);
  auto list = EnginePageListBuild(link.pageIndex);
  ASSERT_TRUE(list.ok());
  PageItem& page = **list;
  ASSERT_EQ(page.children.size(), 6u);

  struct Expected {
    NodeId prompt;
    NodeKind promptKind;
    std::optional<NodeKind> valueKind;
    ValueType valueType = ValueType::None;
    ValueKind valueRecord = ValueKind::None;
  };
  const Expected rows[] = {
      {engine_node::kSubtitlePrompt, NodeKind::Text, std::nullopt},
      {engine_node::kSubmenuText, NodeKind::Submenu, std::nullopt},
      {engine_node::kPrompt, NodeKind::Text, NodeKind::EditBox, ValueType::Signed8, ValueKind::Signed8},
      {engine_node::kPrompt, NodeKind::Text, NodeKind::EditBox, ValueType::Unsigned64, ValueKind::Unsigned64},
      {engine_node::kOneOfPrompt, NodeKind::Text, NodeKind::OneOf, ValueType::OneOfIndex, ValueKind::Options},
      {engine_node::kCheckBoxPrompt, NodeKind::Text, NodeKind::CheckBox, ValueType::CheckBox, ValueKind::None},
  };
  for (size_t i = 0; i < std::size(rows); ++i) {
    const PageItem& row = *page.children[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(row.nodeKind, NodeKind::SetupRow);
    EXPECT_EQ(row.descriptor->subKind, SubKind::EngineRow);
    EXPECT_TRUE(row.wantsCallback);
    const PageItem& prompt = *row.children.at(0);
    EXPECT_EQ(prompt.nodeId, rows[i].prompt);
    EXPECT_EQ(prompt.nodeKind, rows[i].promptKind);
    EXPECT_EQ(prompt.descriptor->subKind, SubKind::Prompt);
    EXPECT_EQ(prompt.descriptor->control, row.descriptor->control);
    ASSERT_EQ(row.children.size(), rows[i].valueKind ? 2u : 1u);
    if (!rows[i].valueKind) continue;
    const PageItem& value = *row.children[1];
    EXPECT_EQ(value.nodeKind, *rows[i].valueKind);
    EXPECT_EQ(value.valueType, rows[i].valueType);
    EXPECT_EQ(value.valueKind, rows[i].valueRecord);
    EXPECT_EQ(value.descriptor->subKind, SubKind::Value);
    EXPECT_TRUE(value.wantsCallback);
    EXPECT_EQ(value.pendingUpdate, PendingUpdate::Value);
    EXPECT_FALSE(value.attributes.empty()) << "the look is applied";
  }
  EXPECT_EQ(FindSetupFormById(1), nullptr) << "form 1 is another form set's";
  EXPECT_NE(FindPageByFormIdAndGuid(2, kLogicFormSet), nullptr);
}

TEST(EngineRows, PseudoControlsGetNoRow) {
  ControlRecord control{};
  control.hiiHandle = reinterpret_cast<efi::HiiHandle>(uintptr_t{0x5000});
  for (auto [type, row] : {std::pair{EngineControlType::None, false},
                           {EngineControlType::InconsistentIf, false},
                           {EngineControlType::NoSubmitIf, false},
                           {EngineControlType::Rule, false},
                           {EngineControlType::Numeric, true},
                           {EngineControlType::Subtitle, true}}) {
    control.type = uint16_t(type);
    EXPECT_EQ(ControlHasRow(control), row) << unsigned(type);
  }
}

}  // namespace
}  // namespace vorn::pages
