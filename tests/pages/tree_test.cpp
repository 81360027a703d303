// The page-item tree: linking, unlinking and the searches page builders and handlers rely on.
#include <gtest/gtest.h>

#include "pages/tree/page_item.h"

namespace vorn::pages {
namespace {

PageItemPtr Node(NodeId id) {
  auto node = std::make_unique<PageItem>();
  node->nodeId = id;
  return node;
}

PageItem* Add(PageItem& parent, NodeId id) {
  PageItemPtr node = Node(id);
  PageItem* raw = node.get();
  PageItemAppendChild(parent, std::move(node));
  return raw;
}

TEST(PageItemTree, AppendLinksLastAndReturnsThePreviousLast) {
  PageItem parent;
  PageItemPtr first = Node(1);
  PageItem* firstRaw = first.get();
  EXPECT_EQ(PageItemAppendChild(parent, std::move(first)), nullptr);
  EXPECT_EQ(firstRaw->parent, &parent);
  PageItemPtr second = Node(2);
  PageItem* secondRaw = second.get();
  EXPECT_EQ(PageItemAppendChild(parent, std::move(second)), firstRaw);
  EXPECT_EQ(firstRaw->NextSibling(), secondRaw);
  EXPECT_EQ(secondRaw->PrevSibling(), firstRaw);
  EXPECT_EQ(secondRaw->NextSibling(), nullptr);
  EXPECT_EQ(firstRaw->PrevSibling(), nullptr);
}

TEST(PageItemTree, RemoveUnlinksOnlyChildren) {
  PageItem parent;
  PageItem* a = Add(parent, 1);
  PageItem* b = Add(parent, 2);
  Add(parent, 3);
  PageItemPtr removed = PageItemRemoveChild(parent, *a);
  ASSERT_EQ(removed.get(), a);
  EXPECT_EQ(parent.children.front().get(), b);
  EXPECT_EQ(b->PrevSibling(), nullptr);

  PageItem stranger;
  EXPECT_EQ(PageItemRemoveChild(parent, stranger), nullptr);
  EXPECT_EQ(parent.children.size(), 2u);

  PageItem lonely;
  PageItem* only = Add(lonely, 9);
  EXPECT_NE(PageItemRemoveChild(lonely, *only), nullptr);
  EXPECT_TRUE(lonely.children.empty());
}

TEST(PageItemTree, FindByIdIsPreOrderAndSkipsTheRoot) {
  // root(7) -> a(5) -> a1(7); root -> b(7)
  PageItem root;
  root.nodeId = 7;
  PageItem* a = Add(root, 5);
  PageItem* a1 = Add(*a, 7);
  Add(root, 7);
  EXPECT_EQ(PageItemFindById(root, 7), a1) << "a parent's subtree comes before its later siblings";
  EXPECT_EQ(PageItemFindById(root, 5), a);
  EXPECT_EQ(PageItemFindById(root, 42), nullptr);

  PageItem alone;
  alone.nodeId = 3;
  EXPECT_EQ(PageItemFindById(alone, 3), nullptr) << "the root itself is never compared";
}

TEST(PageItemTree, FindByDescriptorIncludesTheRoot) {
  PageItem root;
  root.Own(std::make_unique<ItemDescriptor>());
  PageItem* child = Add(root, 1);
  child->Own(std::make_unique<ItemDescriptor>());
  EXPECT_EQ(PageItemFindByDescriptor(root.descriptor, root), &root);
  EXPECT_EQ(PageItemFindByDescriptor(child->descriptor, root), child);
  ItemDescriptor foreign;
  EXPECT_EQ(PageItemFindByDescriptor(&foreign, root), nullptr);
  EXPECT_EQ(PageItemFindByDescriptor(nullptr, root), nullptr);
}

TEST(PageItemTree, FindVisibleListTakesAListNotYetBuilt) {
  PageItem root;
  PageItem* frame = Add(root, 1);
  PageItem* list = Add(*frame, 2);
  list->Own(std::make_unique<ItemDescriptor>()).subKind = SubKind::EngineRowList;
  EXPECT_EQ(PageItemFindVisibleList(root), list);
  EXPECT_EQ(PageItemFindVisibleList(*list), list);
  EXPECT_EQ(PageItemFindVisibleList(*Add(root, 3)), nullptr);
}

TEST(PageItemTree, DescriptorsTellPagesApartByTheirOwnTag) {
  // Two descriptors never share a tag, wherever their blocks lie.
  ItemDescriptor a, b;
  EXPECT_NE(a.pageTag, b.pageTag);
  EXPECT_NE(a.pageTag, 0u);
}

TEST(PageItemTree, PendingUpdatesOnlyRise) {
  PageItem node;
  node.RaiseUpdate(PendingUpdate::Value);
  node.RaiseUpdate(PendingUpdate::Label);
  EXPECT_EQ(node.pendingUpdate, PendingUpdate::Value);
  node.RaiseUpdate(PendingUpdate::Rebuild);
  EXPECT_EQ(node.pendingUpdate, PendingUpdate::Rebuild);
}

}  // namespace
}  // namespace vorn::pages
