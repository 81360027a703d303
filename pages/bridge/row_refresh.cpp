// The refreshes after a change: rows re-evaluated (states, values, prompts) so that dependent rows
// hide and grey at once, texts re-read after a language change, edited values raised.
#include "core/variables/setup_variable.h"
#include "pages/bridge/engine_rows.h"
#include "pages/front/front_links.h"
#include "pages/front/gui_state.h"
#include "pages/tree/node_data.h"
#include "pages/tree/page_walks.h"

namespace vorn::pages {
namespace {

bool HasText(const NodeValue& value) {
  if (std::holds_alternative<std::monostate>(value)) return false;
  if (const auto* text = std::get_if<std::u16string>(&value)) return !text->empty();
  return true;
}

bool SameValue(const NodeValue& a, const NodeValue& b) {
  if (a.index() != b.index()) return false;
  if (const auto* time = std::get_if<efi::Time>(&a)) {
    const efi::Time& other = std::get<efi::Time>(b);
    return time->year == other.year && time->month == other.month && time->day == other.day &&
           time->hour == other.hour && time->minute == other.minute && time->second == other.second;
  }
  if (const auto* text = std::get_if<std::u16string>(&a)) return *text == std::get<std::u16string>(b);
  if (const auto* number = std::get_if<uint64_t>(&a)) return *number == std::get<uint64_t>(b);
  return true;
}

// The rows of the boot-option and driver-option deletion lists (variables 9 and 25), whose
// evaluation during a row refresh may raise a message box: its Ok must not evaluate the same rows
// again from inside that evaluation.
bool& EvaluatingCheckedRow() {
  static bool evaluating = false;
  return evaluating;
}

bool RaisesDialogs(const PageItem& row) {
  const engine::ControlRecord* control = row.descriptor != nullptr ? row.descriptor->EngineControl() : nullptr;
  if (control == nullptr) return false;
  using engine::SetupVariable;
  return control->variableIndex == engine::Index(SetupVariable::BootOptionDelete) ||
         control->variableIndex == engine::Index(SetupVariable::DriverOptionDelete);
}

void RefreshRow(PageItem& row, bool withPrompts) {
  if (!RaisesDialogs(row)) {
    RowRefresh(row, withPrompts);
    return;
  }
  bool& evaluating = EvaluatingCheckedRow();
  const bool outer = evaluating;
  evaluating = true;
  RowRefresh(row, withPrompts);
  evaluating = outer;
}

// The list whose rows the user sees: on the Advanced frame its current page list.
PageItem* MainRowList() {
  PageItem* main = Gui().mainPage;
  if (main == nullptr) return nullptr;
  const FrontEndLinks& links = FrontLinks();
  if (links.advRoot != nullptr && links.advRoot() == main && links.advCurrentList != nullptr)
    return links.advCurrentList();
  return main;
}

}  // namespace

void RowRefresh(PageItem& row, bool withPrompts) {
  ItemDescriptor* own = row.descriptor;
  if (own == nullptr || own->subKind != SubKind::EngineRow) return;
  const ItemState state = NodeComputeState(row);
  if (state != own->state) {
    own->state = state;
    row.RaiseUpdate(PendingUpdate::State);
  }
  for (const PageItemPtr& child : row.children) {
    ItemDescriptor* descriptor = child->descriptor;
    if (descriptor == nullptr) continue;
    if (descriptor->state != state) {
      descriptor->state = state;
      child->RaiseUpdate(PendingUpdate::State);
    }
    const bool reread =
        descriptor->subKind == SubKind::Value || (withPrompts && descriptor->subKind == SubKind::Prompt);
    if (!reread) continue;
    NodeValue text = NodeReadText(*child);
    if (!SameValue(text, descriptor->text)) {
      descriptor->text = std::move(text);
      child->RaiseUpdate(PendingUpdate::Label);
    } else if (child->nodeId == engine_node::kOneOfValue) {
      // A one-of's options may have changed under the same value.
      child->RaiseUpdate(PendingUpdate::Value);
    }
  }
}

void PageItemRefreshTexts(PageItem& root) {
  PageItemWalk(root, [](PageItem& node) {
    if (node.valueKind != ValueKind::None || node.nodeKind == NodeKind::SetupRow)
      node.RaiseUpdate(PendingUpdate::Value);
    if (node.nodeKind == NodeKind::VornSetupPage && node.pendingUpdate == PendingUpdate::None)
      node.RaiseUpdate(PendingUpdate::State);
    if (node.valueType == ValueType::None || node.descriptor == nullptr) return;
    NodeValue text = NodeReadText(node);
    if (!HasText(text)) return;
    node.descriptor->text = std::move(text);
    node.RaiseUpdate(PendingUpdate::Label);
  });
}

void PageItemMarkEditValues(PageItem& node) {
  PageItemWalk(node, [](PageItem& item) {
    if (item.nodeKind == NodeKind::EditBox) item.RaiseUpdate(PendingUpdate::Value);
  });
}

void PageItemMarkOneOfValues(PageItem& node) {
  PageItemWalk(node, [](PageItem& item) {
    if (item.nodeKind == NodeKind::OneOf) item.RaiseUpdate(PendingUpdate::Value);
  });
}

void PageItemRefreshRows(PageItem& node, bool withPrompts) {
  PageItem* list = &node;
  if (node.descriptor != nullptr && node.descriptor->subKind == SubKind::EnginePageRoot)
    list = PageItemFindVisibleList(node);
  if (list == nullptr) return;
  if (list->descriptor != nullptr && list->descriptor->subKind == SubKind::EngineRow) {
    RefreshRow(*list, withPrompts);
    return;
  }
  if (list->descriptor == nullptr || list->descriptor->itemClass != ItemClass::EngineControl) return;
  for (const PageItemPtr& child : list->children) RefreshRow(*child, withPrompts);
}

bool PageItemRefreshMainRows() {
  if (EvaluatingCheckedRow()) return false;
  if (PageItem* list = MainRowList()) PageItemRefreshRows(*list, true);
  return true;
}

void RefreshOpenPages() {
  if (PageItem* main = Gui().mainPage) PageItemRefreshTexts(*main);
  if (PageItem* shown = GuiShownPage(); shown != nullptr && shown != Gui().mainPage) PageItemRefreshTexts(*shown);
  if (auto* roots = FrontLinks().rootTextsRefresh) roots();
}

void RefreshAfterChange() {
  PageItem* main = Gui().mainPage;
  if (main == nullptr) return;
  if (PageItem* list = MainRowList()) PageItemRefreshRows(*list, true);
  PageItemApplyUpdates(*main);
}

}  // namespace vorn::pages
