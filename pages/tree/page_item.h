// The page-item tree: every screen of the graphical front end is first a tree of PageItem nodes,
// each saying what it shows, where its data comes from (its descriptor), which control draws it,
// how its value is typed, how it looks (its attribute list) and what the next update pass must do.
// Page builders make trees from the engine's pages or from static templates; the page walks turn
// nodes into controls, and the page event callback turns control events back into actions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "core/setup_data/records.h"
#include "pages/tree/attributes.h"
#include "pages/tree/page_codes.h"
#include "pages/tree/page_event.h"
#include "pages/tree/value_record.h"
#include "platform/uefi/protocols/hii.h"
#include "toolkit/base/weak_ptr.h"

namespace vorn::toolkit {
class CView;
}

namespace vorn::pages {

class CControlBase;

// ---- Payloads ---------------------------------------------------------------------------------

// A one-of choice list of a dialog (sub-kind 0x41002).
struct OptionListPayload {
  efi::StringId titleToken = 0;
  std::vector<efi::StringId> optionTokens;  // or texts:
  std::u16string titleText;
  std::vector<std::u16string> optionTexts;
  uint16_t currentIndex = 0;
  ElementHandler handler = nullptr;

  size_t Count() const { return optionTokens.empty() ? optionTexts.size() : optionTokens.size(); }
};

// A switch (sub-kinds 0x41003, 0x41004): its value, 0 or 1; the handler is the follow-up word.
struct SwitchPayload {
  uint16_t value = 0;
};

// A text of the engine's text hook for a control (sub-kind 0x10005).
struct HookTextPayload {
  efi::StringId textId = 0;
  uint16_t formId = 0;
  uint8_t argument = 0;
  engine::ControlRecord* control = nullptr;
};

// A child of a reorder container (a boot option's row, a front-page panel): the tag it reports in
// the dragged order (the option number, the panel's template index) and the name it shows, if any.
struct OrderItemPayload {
  uint16_t tag = 0;
  std::u16string name;
};

// What a template element carries: its string token, the handlers the event callback calls
// (follow-up, choice, and the template entry's own callback), the engine control a bound element
// (0x41001) stands for, and the builder's own record, if any.
struct ElementPayload {
  efi::StringId token = 0;
  ElementHandler followUp = nullptr;
  ElementHandler choice = nullptr;
  ElementHandler callback = nullptr;
  engine::ControlRecord* control = nullptr;
  std::variant<std::monostate, OptionListPayload, SwitchPayload, HookTextPayload, OrderItemPayload> extra;

  template <typename T>
  T* As() {
    return std::get_if<T>(&extra);
  }
};

// Two string tokens of a token element (class 4098): the second is shown when non-zero.
struct TokenPair {
  efi::StringId first = 0;
  efi::StringId second = 0;
  efi::StringId Shown() const { return second != 0 ? second : first; }
};

// The options of a one-of value node, rebuilt whenever the node's value is read.
struct OptionEntry {
  efi::StringId token = 0;
  uint64_t value = 0;
};
struct OptionList {
  std::vector<OptionEntry> entries;
  efi::HiiHandle handle = nullptr;
};

// ---- Descriptor -------------------------------------------------------------------------------

// Where a node's data comes from, and what the node last read. A descriptor of an engine control
// points at the engine's ControlRecord; a template element's owns its payload.
struct ItemDescriptor {
  ItemClass itemClass = ItemClass::TemplateElement;
  SubKind subKind = SubKind::None;
  std::unique_ptr<OptionList> options;       // one-of value nodes
  engine::ControlRecord* control = nullptr;  // EngineControl
  std::unique_ptr<ElementPayload> payload;   // TemplateElement
  TokenPair tokens;                          // TokenElement
  ItemState state = ItemState::Normal;
  NodeValue text;  // the last text or value read for the node
  uint8_t refreshCountdown = 0;
  uint8_t refreshPeriod = 0;               // 0: the question's own refresh interval
  ElementHandler eventCallback = nullptr;  // engine rows (EngineRow)
  uint16_t pageIndex = 0;                  // an Advanced-mode page list's engine page
  uint16_t formId = 0;
  // Tells shown pages apart (a page container's view carries it as its tag); unique per run.
  uint32_t pageTag = 0;

  ItemDescriptor();
  // The engine control behind this node: its own for engine items, the bound one for elements.
  engine::ControlRecord* EngineControl() const;
  efi::StringId Token() const;  // the payload's token, or the shown token of a token element
};

// ---- Node -------------------------------------------------------------------------------------

struct PageItem {
  PageItem() = default;
  PageItem(const PageItem&) = delete;
  PageItem& operator=(const PageItem&) = delete;
  // A node that goes takes its control (and so its subtree's) off the screen with it, so that no
  // control outlives the descriptor it reports with.
  ~PageItem();

  // The node's descriptor; null for a node without one. Usually owned by the node; a few
  // descriptors (the popup list's, password fields') belong to their dialog and outlive the tree.
  ItemDescriptor* descriptor = nullptr;
  std::unique_ptr<ItemDescriptor> ownedDescriptor;
  ValueType valueType = ValueType::None;
  ValueKind valueKind = ValueKind::None;
  NodeKind nodeKind = NodeKind::None;
  // The control made for the node (PlainView nodes: the bare view instead). Weak: a control that
  // died with its view reads null.
  toolkit::WeakPtr<CControlBase> widget;
  toolkit::WeakPtr<toolkit::CView> plainView;
  AttributeList attributes;
  PendingUpdate pendingUpdate = PendingUpdate::None;
  bool wantsCallback = false;
  NodeId nodeId = 0;
  ElementId elementId = 0;
  PageItem* parent = nullptr;
  std::vector<std::unique_ptr<PageItem>> children;  // display order

  // Gives the node a descriptor of its own.
  ItemDescriptor& Own(std::unique_ptr<ItemDescriptor> owned);
  // The view the node's control (or bare view) stands on, or null.
  toolkit::CView* View() const;
  void RaiseUpdate(PendingUpdate wanted) { pendingUpdate = Raise(pendingUpdate, wanted); }
  PageItem* NextSibling() const;
  PageItem* PrevSibling() const;
};
using PageItemPtr = std::unique_ptr<PageItem>;

// Links `item` as the parent's last child; returns the previous last child or null.
PageItem* PageItemAppendChild(PageItem& parent, PageItemPtr item);
// Unlinks `item` from the parent's children and hands it back; null when it is not a child.
PageItemPtr PageItemRemoveChild(PageItem& parent, const PageItem& item);
// The first node below `root` (pre-order, the root itself not compared) with the node id.
PageItem* PageItemFindById(PageItem& root, NodeId id);
// The first node in pre-order, the root included, with the descriptor.
PageItem* PageItemFindByDescriptor(const ItemDescriptor* descriptor, PageItem& root);
// The node itself when it is an engine row list, else the first such list below it whose
// control's view is visible or that has no control yet.
PageItem* PageItemFindVisibleList(PageItem& node);

// Calls `visit` for each node of the subtree, pre-order, without recursion (trees can be deep).
template <typename Visit>
void PageItemWalk(PageItem& root, Visit&& visit);
template <typename Match>
PageItem* PageItemFind(PageItem& root, Match&& matches);

}  // namespace vorn::pages

#include "pages/tree/page_item_walk.h"
