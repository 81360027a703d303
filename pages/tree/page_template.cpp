#include "pages/tree/page_template.h"

#include <algorithm>

namespace vorn::pages {
namespace {

const ElementRole* RoleOf(const PageTemplate& page, ElementId element) {
  for (const ElementRole& role : page.roles) {
    if (role.element == element) return &role;
  }
  return nullptr;
}

PageItemPtr NodeFromEntry(const PageTemplate& page, const TemplateEntry& entry) {
  auto node = std::make_unique<PageItem>();
  node->valueType = entry.valueType;
  node->nodeKind = entry.kind;
  node->nodeId = entry.node;
  node->elementId = entry.element;
  node->pendingUpdate = PendingUpdate::Value;
  node->wantsCallback = entry.callback != nullptr;

  auto descriptor = std::make_unique<ItemDescriptor>();
  descriptor->itemClass = ItemClass::TemplateElement;
  descriptor->payload = std::make_unique<ElementPayload>();
  ElementPayload& payload = *descriptor->payload;
  payload.token = entry.token;

  const ElementRole* role = RoleOf(page, entry.element);
  switch (role != nullptr ? role->word : CallbackWord::Callback) {
    case CallbackWord::Callback: payload.callback = entry.callback; break;
    case CallbackWord::FollowUp: payload.followUp = entry.callback; break;
    case CallbackWord::Choice: payload.choice = entry.callback; break;
  }
  if (role != nullptr) {
    descriptor->subKind = role->subKind;
  } else if (entry.parent == 0) {
    descriptor->subKind = page.rootSubKind;
  } else if (entry.token != 0 && entry.callback == nullptr) {
    descriptor->subKind = SubKind::StaticText;
  }
  node->Own(std::move(descriptor));
  return node;
}

// True when the table names the node (an empty group then empties the node's list).
bool HasGroup(AttributeTable table, NodeId node) {
  if (node == 0) return false;
  for (const AttributeEntry& entry : table) {
    if (entry.node == 0) return false;
    if (entry.node == node) return true;
  }
  return false;
}

}  // namespace

Result<PageItemPtr> PageTemplateBuild(const PageTemplate& page, const DesignScale& scale) {
  const auto& entries = page.entries;
  std::vector<PageItemPtr> nodes;
  std::vector<PageItem*> made;  // stays valid while the nodes move into their parents
  nodes.reserve(entries.size());
  made.reserve(entries.size());
  for (const TemplateEntry& entry : entries) {
    nodes.push_back(NodeFromEntry(page, entry));
    made.push_back(nodes.back().get());
  }

  PageItemPtr root;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].parent == 0) {
      if (root) return Fail(efi::status::kInvalidParameter);  // one root to a template
      root = std::move(nodes[i]);
      continue;
    }
    // The parent is the first earlier entry with that element id.
    PageItem* parent = nullptr;
    for (size_t j = 0; j < i && parent == nullptr; ++j) {
      if (entries[j].element == entries[i].parent) parent = made[j];
    }
    if (parent == nullptr) return Fail(efi::status::kInvalidParameter);
    PageItemAppendChild(*parent, std::move(nodes[i]));
  }
  if (!root) return Fail(efi::status::kInvalidParameter);
  PageItemApplyAttributeTable(*root, page.attributes, scale);
  return root;
}

std::vector<TemplateEntry> TemplateRemoveElements(std::span<const TemplateEntry> entries,
                                                  std::span<const ElementId> removed) {
  std::vector<TemplateEntry> kept;
  kept.reserve(entries.size());
  for (const TemplateEntry& entry : entries) {
    if (entry.element == 0) break;  // the end of the used entries
    if (std::find(removed.begin(), removed.end(), entry.element) == removed.end()) kept.push_back(entry);
  }
  return kept;
}

void PageItemApplyAttributeTable(PageItem& root, AttributeTable table, const DesignScale& scale) {
  PageItemWalk(root, [&](PageItem& node) {
    node.RaiseUpdate(PendingUpdate::Value);
    if (HasGroup(table, node.nodeId)) node.attributes = AttributeListBuild(AttributeGroupOf(table, node.nodeId), scale);
  });
}

PageItemPtr PageItemPlainNode(NodeKind kind, NodeId node) {
  auto item = std::make_unique<PageItem>();
  item->nodeKind = kind;
  item->nodeId = node;
  item->pendingUpdate = PendingUpdate::Value;
  return item;
}

PageItemPtr PageItemStaticText(NodeId node, efi::StringId token) {
  auto item = PageItemPlainNode(NodeKind::Text, node);
  auto descriptor = std::make_unique<ItemDescriptor>();
  descriptor->itemClass = ItemClass::TemplateElement;
  descriptor->subKind = SubKind::StaticText;
  descriptor->payload = std::make_unique<ElementPayload>();
  descriptor->payload->token = token;
  item->Own(std::move(descriptor));
  item->valueType = ValueType::Text;
  item->valueKind = ValueKind::TextLimits;
  return item;
}

}  // namespace vorn::pages
