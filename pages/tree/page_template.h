// Screens as data: a page template lists a tree's elements one a line, each naming its parent,
// and the attribute table beside it gives their look. One function turns any template into a
// page-item tree; builders say only which elements have which role and where their callbacks go.
//
//   constexpr TemplateEntry kConfirmBox[] = {
//       {.element = 1, .node = kBackdrop, .kind = NodeKind::PageContainer},
//       {.element = 2, .parent = 1, .node = kTitle, .kind = NodeKind::Text,
//        .valueType = ValueType::Text, .token = strings::kConfirmTitle},
//       {.element = 3, .parent = 1, .node = kOk, .kind = NodeKind::Submenu, .callback = OnOk},
//   };
//   constexpr AttributeEntry kConfirmBoxLook[] = {
//       {kBackdrop, Attr::Width, 1024}, {kBackdrop, Attr::Height, 768},
//       {kTitle, Attr::X, 312}, {kTitle, Attr::TextColour, 0xFFFFFFFF},
//   };
#pragma once

#include <span>
#include <vector>

#include "pages/tree/attributes.h"
#include "pages/tree/page_item.h"
#include "platform/base/result.h"

namespace vorn::pages {

struct TemplateEntry {
  ElementId element = 0;  // unique within the template
  ElementId parent = 0;   // 0: the root; otherwise an earlier entry's element id
  NodeId node = 0;        // key into the attribute table
  NodeKind kind = NodeKind::None;
  ValueType valueType = ValueType::None;
  efi::StringId token = 0;  // the node's text in the driver's own string package
  ElementHandler callback = nullptr;
};

// Which payload word takes a template entry's callback.
enum class CallbackWord : uint8_t { Callback, FollowUp, Choice };

// A builder's choice for one element: its sub-kind and the word its callback goes into.
struct ElementRole {
  ElementId element;
  SubKind subKind;
  CallbackWord word = CallbackWord::Callback;
};

struct PageTemplate {
  std::span<const TemplateEntry> entries;
  AttributeTable attributes;
  std::span<const ElementRole> roles = {};
  SubKind rootSubKind = SubKind::TemplateRoot;
};

// Turns the template into a tree (the root is the entry with parent 0) and applies its attribute
// table. Fails when an entry names a parent that no earlier entry is.
Result<PageItemPtr> PageTemplateBuild(const PageTemplate& page, const DesignScale& scale = CurrentDesignScale());

// Drops optional elements (features the board lacks) from a copy of a template before building.
std::vector<TemplateEntry> TemplateRemoveElements(std::span<const TemplateEntry> entries,
                                                  std::span<const ElementId> removed);

// Nodes a page adds at run time beside its template: a node of the kind with no descriptor, and a
// static text showing a token of the driver's own string package. Both wait for a Value update.
PageItemPtr PageItemPlainNode(NodeKind kind, NodeId node);
PageItemPtr PageItemStaticText(NodeId node, efi::StringId token);

// Sets the node's pending update to Value and rebuilds the attribute list of each node of the
// subtree that has a group in the table (a node without one keeps its list).
void PageItemApplyAttributeTable(PageItem& root, AttributeTable table, const DesignScale& scale = CurrentDesignScale());

}  // namespace vorn::pages
