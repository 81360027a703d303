// The tree of one dialog: the builders of its template's entries, one a kind of element, and the
// tree itself, owned: building it again first takes the earlier tree's controls off the screen and
// frees it, so no dialog leaks its trees and no page walk keeps pointing at one.
#pragma once

#include "pages/tree/page_item.h"
#include "pages/tree/page_template.h"

namespace vorn::features {

// The words every template of the front end is written in.
using pages::ElementHandler;
using pages::ElementId;
using pages::ItemDescriptor;
using pages::NodeKind;
using pages::PageEvent;
using pages::PageItem;
using pages::SubKind;
using pages::TemplateEntry;
using pages::ValueType;

// ---- Template entries ------------------------------------------------------------------------------

// An element of the kind with no value.
constexpr TemplateEntry Node(ElementId element, ElementId parent, pages::NodeId node, NodeKind kind,
                             ElementHandler callback = nullptr) {
  return {.element = element, .parent = parent, .node = node, .kind = kind, .callback = callback};
}
// A dialog's root: the focus cycles among its elements.
constexpr TemplateEntry FocusRoot(ElementId element, pages::NodeId node, ElementHandler callback = nullptr) {
  return Node(element, 0, node, NodeKind::FocusCycle, callback);
}
constexpr TemplateEntry Picture(ElementId element, ElementId parent, pages::NodeId node) {
  return Node(element, parent, node, NodeKind::PictureBox);
}
constexpr TemplateEntry Frame(ElementId element, ElementId parent, pages::NodeId node) {
  return Node(element, parent, node, NodeKind::PageContainer);
}
constexpr TemplateEntry Row(ElementId element, ElementId parent, pages::NodeId node) {
  return Node(element, parent, node, NodeKind::SetupRow);
}
constexpr TemplateEntry Separator(ElementId element, ElementId parent, pages::NodeId node) {
  return Node(element, parent, node, NodeKind::Separator);
}
// An element with a value: a text or label from a token of the driver's own strings (none: the
// builder gives it its text), or a field, list or bar whose value the page keeps.
constexpr TemplateEntry Valued(ElementId element, ElementId parent, pages::NodeId node, NodeKind kind, ValueType type,
                               efi::StringId token = 0, ElementHandler callback = nullptr) {
  return {.element = element,
          .parent = parent,
          .node = node,
          .kind = kind,
          .valueType = type,
          .token = token,
          .callback = callback};
}
constexpr TemplateEntry Text(ElementId element, ElementId parent, pages::NodeId node, efi::StringId token = 0) {
  return Valued(element, parent, node, NodeKind::Text, ValueType::Text, token);
}
// A list box whose value is the index of the row chosen.
constexpr TemplateEntry List(ElementId element, ElementId parent, pages::NodeId node,
                             ElementHandler callback = nullptr) {
  return Valued(element, parent, node, NodeKind::ListBox, ValueType::OneOfIndex, 0, callback);
}
// A button labelled with a text of the driver's own strings.
constexpr TemplateEntry Pressable(ElementId element, ElementId parent, pages::NodeId node, efi::StringId token,
                                  ElementHandler callback) {
  return Valued(element, parent, node, NodeKind::Submenu, ValueType::Text, token, callback);
}

// ---- The tree --------------------------------------------------------------------------------------

class DialogTree {
 public:
  DialogTree() = default;
  DialogTree(const DialogTree&) = delete;
  DialogTree& operator=(const DialogTree&) = delete;
  ~DialogTree() { Release(); }

  // Releases the earlier tree and builds the template; false (and no tree) when it fails.
  bool Build(const pages::PageTemplate& page);
  // Drops the controls and frees the tree.
  void Release();
  PageItem* Root() const { return root_.get(); }
  bool Shown() const;

 private:
  pages::PageItemPtr root_;
};

}  // namespace vorn::features
