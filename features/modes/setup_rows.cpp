#include "features/modes/setup_rows.h"

#include "core/hii/hii_strings.h"
#include "features/modes/readback_rows.h"
#include "forms/logic/condition_state.h"
#include "forms/records/ifr_accessors.h"
#include "forms/values/question_values.h"
#include "pages/bridge/engine_rows.h"
#include "pages/bridge/special_rows.h"
#include "pages/tree/node_data.h"
#include "platform/uefi/ifr.h"

namespace vorn::features {
namespace {

using engine::ControlRecord;
using engine::EngineControlType;
using pages::ItemClass;
using pages::ItemDescriptor;
using pages::ItemState;
using pages::NodeId;
using pages::NodeKind;
using pages::PageItem;
using pages::PageItemPtr;
using pages::PendingUpdate;
using pages::SubKind;
using pages::ValueKind;
using pages::ValueType;
using namespace row_node;

// The small-print form of the board, whose texts take the narrow font.
constexpr uint16_t kSmallPrintForm = 10075;
// Special controls whose rows the engine bridge builds alone.
constexpr uint16_t kBridgeBuiltKind = 0xFFFF;
// An interactive one-of of the monitor form refreshes without an interval of its own.
constexpr uint16_t kMonitorForm = 10013;
constexpr uint8_t kMonitorRefreshPeriod = 3;

PageItemPtr EngineNode(ControlRecord& control, SubKind role, NodeKind kind, NodeId id, ItemState state) {
  auto node = std::make_unique<PageItem>();
  auto descriptor = std::make_unique<ItemDescriptor>();
  descriptor->itemClass = ItemClass::EngineControl;
  descriptor->subKind = role;
  descriptor->control = &control;
  descriptor->state = state;
  node->Own(std::move(descriptor));
  node->nodeKind = kind;
  node->nodeId = id;
  node->pendingUpdate = PendingUpdate::Value;
  return node;
}

bool IsSubtitle(const ControlRecord& control) {
  return control.Type() == EngineControlType::Subtitle || engine::ControlOpcode(control).Is(engine::Opcode::Subtitle);
}

ItemState StateOf(const ControlRecord& control) {
  switch (engine::ControlGetConditionState(control)) {
    case engine::ConditionState::Suppressed: return ItemState::Hidden;
    case engine::ConditionState::GrayedOut: return ItemState::Disabled;
    default: return ItemState::Normal;
  }
}

NodeId RowId(const ControlRecord& control) {
  switch (control.Type()) {
    case EngineControlType::Subtitle:
    case EngineControlType::Text: return kTextRow;
    case EngineControlType::Date:
    case EngineControlType::Time: return kDateTimeRow;
    default: return IsSubtitle(control) ? kTextRow : kPlainRow;
  }
}

bool IsLink(EngineControlType type) {
  return type == EngineControlType::Submenu || type == EngineControlType::Password || type == EngineControlType::Action;
}

bool IsSeparator(const ControlRecord& control) {
  if (control.Type() != EngineControlType::Text || !engine::ControlOpcode(control).Is(engine::Opcode::Text))
    return false;
  return engine::HiiStringGet(control.hiiHandle, control.promptToken) == kSeparatorPrompt;
}

PageItemPtr PromptNode(ControlRecord& control, ItemState state, uint16_t formId) {
  const EngineControlType type = control.Type();
  if (IsSeparator(control)) {
    PageItemPtr line = EngineNode(control, SubKind::None, NodeKind::Separator, kSeparator, state);
    return line;
  }
  NodeId id = kPrompt;
  if (IsLink(type)) {
    id = kLinkPrompt;
  } else if (type == EngineControlType::Subtitle) {
    id = kMemoPrompt;
  } else if (IsSubtitle(control)) {
    id = formId == kSmallPrintForm ? kSmallSubtitlePrompt : kSubtitlePrompt;
  } else if (type == EngineControlType::Text) {
    id = formId == kSmallPrintForm ? kSmallTextPrompt : kTextPrompt;
  } else if (type == EngineControlType::Checkbox) {
    id = kCheckBoxPrompt;
  } else if (type == EngineControlType::OneOf) {
    id = kOneOfPrompt;
  }
  PageItemPtr prompt =
      EngineNode(control, SubKind::Prompt, IsLink(type) ? NodeKind::Submenu : NodeKind::Text, id, state);
  prompt->valueType = ValueType::Text;
  prompt->valueKind = ValueKind::TextLimits;
  prompt->wantsCallback = IsLink(type);
  return prompt;
}

PageItemPtr ValueNode(ControlRecord& control, ItemState state, uint16_t formId) {
  PageItemPtr value = EngineNode(control, SubKind::Value, NodeKind::Text, kPrompt, state);
  pages::PageItemDescribeControl(*value, control);
  if (formId == kSmallPrintForm && control.Type() == EngineControlType::Text) value->nodeId = kSmallTextValue;
  // The refresh interval is the question's own; an interactive one-of of the monitor form
  // refreshes without one.
  ItemDescriptor& descriptor = *value->descriptor;
  const bool ownInterval = (control.flags & engine::control_flag::kRefreshCountMask) != 0;
  if (!ownInterval && control.Type() == EngineControlType::OneOf && formId == kMonitorForm &&
      (control.flags & engine::control_flag::kInteractive) != 0)
    descriptor.refreshPeriod = kMonitorRefreshPeriod;
  pages::NodeArmRefresh(descriptor);
  return value;
}

}  // namespace

bool SetupRowAppend(PageItem& scrollList, ControlRecord& control, const RowContext& context) {
  if (!pages::ControlHasRow(control)) return false;
  if (engine::ControlGetSpecialKind(control) == kBridgeBuiltKind) {
    pages::PageItemAddControlRows(scrollList, control);
    return true;
  }
  const ItemState state = StateOf(control);
  const EngineControlType type = control.Type();
  PageItemPtr rowNode = EngineNode(control, SubKind::EngineRow, NodeKind::SetupRow, RowId(control), state);
  rowNode->wantsCallback = true;
  rowNode->descriptor->eventCallback = context.focusEvent;
  PageItem& row = *rowNode;
  pages::PageItemAppendChild(scrollList, std::move(rowNode));
  if (type == EngineControlType::Submenu) {
    pages::PageItemAppendChild(row, EngineNode(control, SubKind::None, NodeKind::PictureBox, kSubmenuArrow, state));
    row.nodeId = kSubmenuRow;
  }
  PageItemPtr promptNode = PromptNode(control, state, context.formId);
  const bool separator = promptNode->nodeKind == NodeKind::Separator;
  PageItem& prompt = *promptNode;
  pages::PageItemAppendChild(row, std::move(promptNode));
  ReadbackBoxesAppend(row, prompt, control, context.formId, state);
  if (separator || IsSubtitle(control) || type == EngineControlType::Submenu || type == EngineControlType::Password)
    return true;
  pages::PageItemAppendChild(row, ValueNode(control, state, context.formId));
  return true;
}

void SetupRowNarrowPrompt(PageItem& prompt, uint8_t kind) {
  constexpr uint8_t kNarrowings = 4;  // kinds 0-3 have their own width; the rest share the fifth
  const NodeId step = kind < kNarrowings ? kind : kNarrowings;
  if (prompt.nodeId == kOneOfPrompt)
    prompt.nodeId = kNarrowOneOfPrompt + step;
  else if (prompt.nodeId == kPrompt)
    prompt.nodeId = kNarrowPrompt + step;
}

}  // namespace vorn::features
