#include "pages/bridge/engine_rows.h"

#include "pages/bridge/special_rows.h"

#include "forms/records/form_tables.h"
#include "forms/records/ifr_accessors.h"
#include "pages/front/front_links.h"
#include "pages/front/gui_state.h"
#include "pages/tree/node_data.h"
#include "pages/tree/page_template.h"
#include "pages/tree/page_walks.h"
#include "platform/uefi/ifr.h"
#include "platform/uefi/setup_variables.h"
#include "resources/string_tokens.h"

namespace vorn::pages {
namespace {

using engine::ControlRecord;
using engine::EngineControlType;
using namespace engine_node;

// The setup's own form set, whose forms the Advanced mode shows as its pages.
constexpr const efi::Guid& kSetupFormSet = efi::kBoardFormSetGuid;

std::unique_ptr<ItemDescriptor> EngineDescriptor(ControlRecord& control, SubKind role) {
  auto descriptor = std::make_unique<ItemDescriptor>();
  descriptor->itemClass = ItemClass::EngineControl;
  descriptor->subKind = role;
  descriptor->control = &control;
  return descriptor;
}

PageItemPtr EngineNode(ControlRecord& control, SubKind role, NodeKind kind, NodeId id) {
  auto node = std::make_unique<PageItem>();
  node->Own(EngineDescriptor(control, role));
  node->nodeKind = kind;
  node->nodeId = id;
  node->pendingUpdate = PendingUpdate::Value;
  return node;
}

bool IsSubtitle(const ControlRecord& control) {
  return control.Type() == EngineControlType::Subtitle || engine::ControlOpcode(control).Is(engine::Opcode::Subtitle);
}

NodeId PromptId(const ControlRecord& control) {
  if (IsSubtitle(control)) return kSubtitlePrompt;
  switch (control.Type()) {
    case EngineControlType::Text: return kTextPrompt;
    case EngineControlType::Checkbox:
    case EngineControlType::SwitchCheckbox: return kCheckBoxPrompt;
    case EngineControlType::OneOf: return kOneOfPrompt;
    default: return kPrompt;
  }
}

PageItemPtr PromptNode(ControlRecord& control) {
  const bool submenu = control.Type() == EngineControlType::Submenu;
  PageItemPtr prompt = EngineNode(control, SubKind::Prompt, submenu ? NodeKind::Submenu : NodeKind::Text,
                                  submenu ? kSubmenuText : PromptId(control));
  prompt->valueType = ValueType::Text;
  prompt->valueKind = ValueKind::TextLimits;
  prompt->wantsCallback = submenu;
  return prompt;
}

struct ValueLook {
  ValueType type;
  ValueKind kind;
  NodeKind node;
  NodeId id;
  bool wantsCallback;
};

ValueLook NumericLook(const ControlRecord& control) {
  const engine::IfrOp op = engine::ControlOpcode(control);
  const uint16_t width = engine::IfrGetStorageWidth(op);
  const uint8_t display =
      op ? op.Read<uint8_t>(efi::ifr::kNumericFlagsOffset) & efi::ifr::numeric_flag::kDisplayMask : 0;
  // Display bits 0 show the number signed; every other display is unsigned.
  const bool isSigned = display == 0;
  struct Widths {
    ValueType type;
    ValueKind kind;
  };
  const auto by = [&](uint16_t w) -> Widths {
    switch (w) {
      case 1:
        return isSigned ? Widths{ValueType::Signed8, ValueKind::Signed8}
                        : Widths{ValueType::Unsigned8, ValueKind::Unsigned8};
      case 2:
        return isSigned ? Widths{ValueType::Signed16, ValueKind::Signed16}
                        : Widths{ValueType::Unsigned16, ValueKind::Unsigned16};
      case 4:
        return isSigned ? Widths{ValueType::Signed32, ValueKind::Signed32}
                        : Widths{ValueType::Unsigned32, ValueKind::Unsigned32};
      default:
        return isSigned ? Widths{ValueType::Signed64, ValueKind::Signed64}
                        : Widths{ValueType::Unsigned64, ValueKind::Unsigned64};
    }
  };
  const Widths w = by(width);
  return {w.type, w.kind, NodeKind::EditBox, kEditValue, true};
}

std::optional<ValueLook> ValueLookOf(const ControlRecord& control) {
  switch (control.Type()) {
    case EngineControlType::Submenu:
    case EngineControlType::Action:
      return ValueLook{ValueType::Text, ValueKind::TextLimits, NodeKind::Text, kSubmenuText, true};
    case EngineControlType::Label:
      return ValueLook{ValueType::Text, ValueKind::TextLimits, NodeKind::Text, kPrompt, false};
    case EngineControlType::Text: return ValueLook{ValueType::Text, ValueKind::None, NodeKind::Text, kTextValue, false};
    case EngineControlType::Date:
      return ValueLook{ValueType::Date, ValueKind::TextLimits, NodeKind::DateEditor, kDateValue, false};
    case EngineControlType::Time:
      return ValueLook{ValueType::Time, ValueKind::TextLimits, NodeKind::TimeEditor, kTimeValue, false};
    case EngineControlType::OneOf:
      return ValueLook{ValueType::OneOfIndex, ValueKind::Options, NodeKind::OneOf, kOneOfValue, true};
    case EngineControlType::Checkbox:
    case EngineControlType::SwitchCheckbox:
      return ValueLook{ValueType::CheckBox, ValueKind::None, NodeKind::CheckBox, kCheckBoxValue, true};
    case EngineControlType::Numeric: return NumericLook(control);
    case EngineControlType::Password:
      return ValueLook{ValueType::Password, ValueKind::TextLimits, NodeKind::EditBox, kPasswordValue, true};
    case EngineControlType::String:
      return ValueLook{ValueType::Text, ValueKind::TextLimits, NodeKind::EditBox, kEditValue, true};
    default: return std::nullopt;
  }
}

}  // namespace

bool ControlHasRow(const ControlRecord& control) {
  switch (control.Type()) {
    case EngineControlType::None:
    case EngineControlType::InconsistentIf:
    case EngineControlType::NoSubmitIf:
    case EngineControlType::Rule: return false;
    default: return control.hiiHandle != nullptr;
  }
}

void PageItemDescribeControl(PageItem& value, const ControlRecord& control) {
  const auto look = ValueLookOf(control);
  if (!look) return;
  value.valueType = look->type;
  value.valueKind = look->kind;
  value.nodeKind = look->node;
  value.nodeId = look->id;
  value.wantsCallback = look->wantsCallback;
  value.pendingUpdate = PendingUpdate::Value;
}

void OptionListBuild(ItemDescriptor& descriptor) {
  const ControlRecord* control = descriptor.EngineControl();
  if (control == nullptr) return;
  auto options = std::make_unique<OptionList>();
  options->handle = control->hiiHandle;
  if (auto list = engine::IfrGetOptionList(*control)) {
    for (size_t i = 0; i < list->Count(); ++i) options->entries.push_back({list->strings[i], list->values[i]});
  }
  descriptor.options = std::move(options);
}

PageItem& PageItemAddRow(PageItem& list, ControlRecord& control) {
  PageItemPtr row = EngineNode(control, SubKind::EngineRow, NodeKind::SetupRow, kRow);
  row->wantsCallback = true;
  PageItem& added = *row;
  PageItemAppendChild(list, std::move(row));
  PageItemAppendChild(added, PromptNode(control));
  if (IsSubtitle(control) || control.Type() == EngineControlType::Submenu) return added;
  PageItemPtr value = EngineNode(control, SubKind::Value, NodeKind::Text, kPrompt);
  PageItemDescribeControl(*value, control);
  PageItemAppendChild(added, std::move(value));
  return added;
}

Result<PageItemPtr> EnginePageListBuild(uint32_t pageIndex) {
  const engine::FormsView& forms = engine::Forms();
  const engine::PageRecord* page = forms.Page(pageIndex);
  if (page == nullptr) return Fail(status::kNotFound);
  auto list = std::make_unique<PageItem>();
  ItemDescriptor& descriptor = list->Own(std::make_unique<ItemDescriptor>());
  descriptor.itemClass = ItemClass::EngineControl;
  descriptor.subKind = SubKind::EngineRowList;
  descriptor.pageIndex = uint16_t(pageIndex);
  descriptor.formId = page->formId;
  list->nodeKind = NodeKind::VerticalList;
  list->nodeId = kRowList;
  for (uint32_t i = 0; i < forms.ControlCount(pageIndex); ++i) {
    ControlRecord* control = forms.Control(pageIndex, i);
    if (control != nullptr && ControlHasRow(*control)) PageItemAddControlRows(*list, *control);
  }
  PageItemApplyAttributeTable(*list, EngineRowAttributeTable());
  return list;
}

const engine::PageRecord* FindPageByFormIdAndGuid(uint16_t formId, const efi::Guid& formSet) {
  const engine::FormsView& forms = engine::Forms();
  for (uint32_t p = 0; p < forms.PageCount(); ++p) {
    const engine::PageRecord* page = forms.Page(p);
    if (page == nullptr || page->formId != formId) continue;
    const engine::FormSetRecord* set = forms.FormSet(page->formSetIndex);
    if (set == nullptr || set->guid == formSet) return page;
  }
  return nullptr;
}

const engine::PageRecord* FindSetupFormById(uint16_t formId) { return FindPageByFormIdAndGuid(formId, kSetupFormSet); }

}  // namespace vorn::pages
