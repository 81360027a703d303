// Templates to trees, and the attribute lists built from their tables.
#include <gtest/gtest.h>

#include <array>
#include <limits>

#include "pages/tree/page_template.h"

namespace vorn::pages {
namespace {

// The bodies stay empty because the tests compare addresses: OnOk is looked for in the payload's
// callback slot, OnChoice in its choice slot.
void OnOk(ItemDescriptor&, const PageEvent&) {}
void OnChoice(ItemDescriptor&, const PageEvent&) {}

// Node ids tie an entry to its rows in the attribute table, while element numbers below build the
// tree.
constexpr NodeId kFrame = 100, kTitle = 101, kButtons = 102, kOk = 103, kPick = 104;

// An entry's parent names the element number of an earlier entry, and leaving it out makes the
// entry the root. The tree is 1 over 2, 3 and 6, with 4 and 5 under 3, so children keep their
// table order. Inserting an entry shifts the child indexes the tests use.
constexpr TemplateEntry kDialog[] = {
    {.element = 1, .node = kFrame, .kind = NodeKind::FocusCycle},
    {.element = 2, .parent = 1, .node = kTitle, .kind = NodeKind::Text, .valueType = ValueType::Text, .token = 7},
    {.element = 3, .parent = 1, .node = kButtons, .kind = NodeKind::PageContainer},
    {.element = 4, .parent = 3, .node = kOk, .kind = NodeKind::Submenu, .token = 8, .callback = OnOk},
    {.element = 5, .parent = 3, .node = kPick, .kind = NodeKind::OneOf, .callback = OnChoice},
    {.element = 6, .parent = 1, .node = kTitle, .kind = NodeKind::Text},  // a node id may repeat
};
// The role is matched by element number, so it touches element 5 alone: it sets the sub-kind and
// sends the handler to the choice slot. Element 4 has no role, and its handler goes to the
// callback slot.
constexpr ElementRole kRoles[] = {{.element = 5, .subKind = SubKind{0x41002}, .word = CallbackWord::Choice}};
// Rows for one node stand together as a group. The frame has six rows, of which two give no
// record; the title's group holds just an End row; the last two values for kOk are wider than
// their fields on purpose.
constexpr AttributeEntry kLook[] = {
    {kFrame, Attr::Width, 100}, {kFrame, Attr::Height, 100},
    {kFrame, Attr::X, -10},     {kFrame, Attr::LabelText, 5},
    {kFrame, Attr{369}, 1},     {kFrame, Attr::Width, 200},
    {kTitle, Attr::End, 0},     {kOk, Attr::TextColour, 0xFF112233},
    {kOk, Attr::Alpha, 0x1234}, {kOk, Attr::NormalPicture, 0x12345},
};

TEST(PageTemplate, BuildsTheTreeWithParentsRolesAndCallbacks) {
  auto built = PageTemplateBuild({.entries = kDialog, .attributes = kLook, .roles = kRoles});
  ASSERT_TRUE(built.ok());
  PageItem& root = **built;
  EXPECT_EQ(root.descriptor->subKind, SubKind::TemplateRoot);
  ASSERT_EQ(root.children.size(), 3u);
  PageItem& title = *root.children[0];
  EXPECT_EQ(title.descriptor->subKind, SubKind::StaticText) << "a token without callback is static text";
  EXPECT_EQ(title.descriptor->Token(), 7);
  PageItem& buttons = *root.children[1];
  ASSERT_EQ(buttons.children.size(), 2u);
  PageItem& ok = *buttons.children[0];
  EXPECT_EQ(ok.parent, &buttons);
  EXPECT_TRUE(ok.wantsCallback);
  EXPECT_EQ(ok.descriptor->payload->callback, &OnOk);
  EXPECT_EQ(ok.descriptor->subKind, SubKind::None);
  PageItem& pick = *buttons.children[1];
  EXPECT_EQ(pick.descriptor->subKind, SubKind{0x41002});
  EXPECT_EQ(pick.descriptor->payload->choice, &OnChoice);
  EXPECT_EQ(pick.descriptor->payload->callback, nullptr);
  // Elements 2 and 6 share node id kTitle, so the element number is what tells this child from the
  // first one.
  EXPECT_EQ(root.children[2]->elementId, 6u);
  PageItemWalk(root, [](PageItem& node) { EXPECT_EQ(node.pendingUpdate, PendingUpdate::Value); });
}

TEST(PageTemplate, RefusesAParentThatNoEarlierEntryIs) {
  // Element 3 does exist, but after the entry that names it. Parents have to be listed before
  // their children.
  constexpr TemplateEntry kOrphan[] = {
      {.element = 1, .node = 1},
      {.element = 2, .parent = 3, .node = 2},
      {.element = 3, .parent = 1, .node = 3},
  };
  EXPECT_FALSE(PageTemplateBuild({.entries = kOrphan}).ok());
  // Both entries leave the parent out, which would give two roots; a template has to form a single
  // tree.
  constexpr TemplateEntry kTwoRoots[] = {{.element = 1, .node = 1}, {.element = 2, .node = 2}};
  EXPECT_FALSE(PageTemplateBuild({.entries = kTwoRoots}).ok());
}

TEST(PageTemplate, AttributeListsKeepTableOrderAndKnownIdsOnly) {
  auto built = PageTemplateBuild({.entries = kDialog, .attributes = kLook, .roles = kRoles});
  ASSERT_TRUE(built.ok());
  PageItem& root = **built;
  const AttributeList& frame = root.attributes;
  // Six rows less two leave Width 100, Height 100, X -10 and Width 200, at indexes 0 to 3.
  // Duplicates are kept, not merged.
  ASSERT_EQ(frame.size(), 4u) << "the label text and id 369 have no width in a table";
  EXPECT_EQ(frame[0].id, Attr::Width);
  EXPECT_EQ(frame[3].id, Attr::Width);
  EXPECT_EQ(frame[3].U32(), 200u) << "a later record for the same id comes later";
  EXPECT_EQ(frame[2].I32(), -10);
  EXPECT_TRUE(root.children[0]->attributes.empty()) << "an empty group gives an empty list";
  const AttributeList& ok = root.children[1]->children[0]->attributes;
  ASSERT_EQ(ok.size(), 3u);
  EXPECT_EQ(ok[1].value.size(), 1u);
  // The value is cut to the width of its id, keeping the low bytes: 0x1234 becomes 0x34 in one
  // byte, and below 0x12345 becomes 0x2345 in two.
  EXPECT_EQ(ok[1].U8(), 0x34);
  EXPECT_EQ(ok[2].value.size(), 2u);
  EXPECT_EQ(ok[2].U16(), 0x2345);
}

TEST(PageTemplate, ANodeMissingFromTheTableKeepsItsList) {
  PageItem node;
  node.nodeId = 55;
  AttributeRecordAppend(node.attributes, Attr::Alpha, std::array<uint8_t, 1>{9});
  // kLook has rows for nodes 100, 101 and 103, so 55 finds no group. That differs from a group
  // that is present but empty, as the title's is: here the existing record must survive.
  PageItemApplyAttributeTable(node, kLook);
  ASSERT_EQ(node.attributes.size(), 1u);
  EXPECT_EQ(node.pendingUpdate, PendingUpdate::Value);
}

TEST(Attributes, GeometryScalesTowardZeroOnTheRightAxis) {
  // The factors are 1280/1024 = 1.25 across and 1024/768 = 1.333 down. X -10 gives -12.5 and is
  // cut to -12, where rounding down would give -13. The font size follows the vertical factor: 18
  // becomes 24, not 22.
  const DesignScale big = DesignScale::ForScreen(1280, 1024);
  struct Case {
    Attr id;
    int64_t design;
    int32_t screen;
  } cases[] = {
      {Attr::Width, 100, 125},  {Attr::Height, 100, 133}, {Attr::X, -10, -12},          {Attr::Y, -10, -13},
      {Attr::FontSize, 18, 24}, {Attr::MarginX, 7, 8},    {Attr::TextColour, 100, 100},  // colours are not scaled
  };
  for (const Case& c : cases) {
    const AttributeEntry entry{1, c.id, c.design};
    const AttributeList list = AttributeListBuild(std::span(&entry, 1), big);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].I32(), c.screen) << static_cast<uint32_t>(c.id);
  }
  // An unsigned id is read unsigned: a huge width stays positive.
  const AttributeEntry huge{1, Attr::Width, 0x80000000};
  EXPECT_GT(AttributeListBuild(std::span(&huge, 1), DesignScale::ForScreen(512, 384))[0].U32(), 0u);
  // Scaled past its 32 bits a value stops at its kind's limit instead of wrapping to the far side.
  const AttributeEntry widest{1, Attr::Width, 0xFFFFFFFF};
  EXPECT_EQ(AttributeListBuild(std::span(&widest, 1), big)[0].U32(), 0xFFFFFFFFu);
  const AttributeEntry farRight{1, Attr::X, 0x7FFFFFFF};
  EXPECT_EQ(AttributeListBuild(std::span(&farRight, 1), big)[0].I32(), std::numeric_limits<int32_t>::max());
  const AttributeEntry farLeft{1, Attr::X, int32_t{-0x7FFFFFFF}};
  EXPECT_EQ(AttributeListBuild(std::span(&farLeft, 1), big)[0].I32(), std::numeric_limits<int32_t>::min());
  // 1024 by 768 is the design size itself, so both factors are exactly 1 and can be compared
  // without a tolerance.
  const DesignScale same = DesignScale::ForScreen(1024, 768);
  EXPECT_EQ(same.x, 1.0f);
  EXPECT_EQ(same.y, 1.0f);
}

TEST(Attributes, RunTimeTextsAndGuids) {
  AttributeList list;
  // A table row for LabelText gives no record, as the frame's list shows, so a text is appended at
  // run time instead.
  AttributeRecordAppendText(list, Attr::LabelText, u"Boot");
  EXPECT_EQ(list[0].Text(), u"Boot");
  constexpr efi::Guid kFile{0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8}};
  // An entry's value can also be a GUID, which has to come back whole; the empty braces pass a
  // default scale.
  const AttributeEntry entry{1, Attr::Font, kFile};
  const AttributeList fonts = AttributeListBuild(std::span(&entry, 1), {});
  EXPECT_EQ(fonts[0].Guid(), kFile);
}

TEST(TemplateRemoval, DropsTheNamedElementsAndKeepsOrder) {
  std::array<TemplateEntry, 11> entries{};
  // Element 1 is the root and the other ten are its children; element numbers run one ahead of the
  // array indexes.
  for (uint32_t i = 0; i < entries.size(); ++i) entries[i] = {.element = i + 1, .parent = i == 0 ? 0 : 1u};
  const std::array<ElementId, 2> removed{9, 10};  // entries 8 and 9
  const std::vector<TemplateEntry> kept = TemplateRemoveElements(entries, removed);
  ASSERT_EQ(kept.size(), 9u);
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(kept[i].element, i + 1);
  // The last entry moves from index 10 to index 8 but keeps its number. Elements are not
  // renumbered, so parent references among the kept entries still hold.
  EXPECT_EQ(kept[8].element, 11u);

  // A number that matches no entry is no error; the whole table comes back.
  const std::array<ElementId, 1> absent{42};
  EXPECT_EQ(TemplateRemoveElements(entries, absent).size(), 11u);
  // Element number 0 ends the table. With index 5 cleared, indexes 0 to 4 are returned, and the
  // five filled entries after it are dropped too.
  entries[5].element = 0;  // the used entries end here
  EXPECT_EQ(TemplateRemoveElements(entries, absent).size(), 5u);
}

}  // namespace
}  // namespace vorn::pages
