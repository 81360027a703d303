// The engine bridge: an engine page (a PageRecord with its ControlRecords) as a list of rows, one
// row per question or statement, each with a prompt node and (for most) a value node; the look of
// those rows; showing an engine page and going back from one; and finding pages by form id.
#pragma once

#include <cstdint>

#include "core/setup_data/records.h"
#include "pages/tree/attributes.h"
#include "pages/tree/page_item.h"
#include "platform/base/result.h"

namespace vorn::pages {

// The node ids of engine rows, keys of EngineRowAttributeTable.
namespace engine_node {
inline constexpr NodeId kRow{0x10000};
inline constexpr NodeId kBackRow{0x10011};
inline constexpr NodeId kPrompt{0x10001};
inline constexpr NodeId kSubmenuText{0x10002};  // a submenu link's prompt, an action's value
inline constexpr NodeId kCheckBoxValue{0x10004};
inline constexpr NodeId kSubtitlePrompt{0x10005};
inline constexpr NodeId kTextPrompt{0x10006};
inline constexpr NodeId kTextValue{0x10007};
inline constexpr NodeId kCheckBoxPrompt{0x10009};
inline constexpr NodeId kOneOfValue{0x1000A};
inline constexpr NodeId kOneOfPrompt{0x1000B};
inline constexpr NodeId kPasswordValue{0x1000C};
inline constexpr NodeId kDateValue{0x1000F};
inline constexpr NodeId kTimeValue{0x10010};
inline constexpr NodeId kEditValue{0x10012};
inline constexpr NodeId kRowList{0x781E};
}  // namespace engine_node

AttributeTable EngineRowAttributeTable();

// Whether a control gets a row: the pseudo-controls (placeholders, checks and rules) get none.
bool ControlHasRow(const engine::ControlRecord& control);

// Sets the value node's value type and kind, node kind, node id, pending code and callback wish.
void PageItemDescribeControl(PageItem& value, const engine::ControlRecord& control);
// Replaces the one-of's option list by its current (visible) options.
void OptionListBuild(ItemDescriptor& descriptor);
// Appends a row for the control: its prompt and, unless it is a submenu link or a subtitle, its
// value. The new row.
PageItem& PageItemAddRow(PageItem& list, engine::ControlRecord& control);
// A page's rows under a new list node (the look applied); the rows follow the page's controls.
Result<PageItemPtr> EnginePageListBuild(uint32_t pageIndex);

// Makes the list the main page, the engine's current page the list's, and shows it.
void ShowEnginePage(PageItem& list, uint32_t pageIndex);
// The engine's back action from a driver's form: the parent page, or at the top the question
// whether to quit without saving (EFI_SUCCESS then; EFI_UNSUPPORTED otherwise, so that the engine
// does not navigate itself).
efi::Status GuiNavigateBack();

// The engine page of the form in the setup's own form set (a page without form-set record also
// matches), or of the form id in the form set with that GUID; null when there is none.
const engine::PageRecord* FindSetupFormById(uint16_t formId);
const engine::PageRecord* FindPageByFormIdAndGuid(uint16_t formId, const efi::Guid& formSet);

}  // namespace vorn::pages
