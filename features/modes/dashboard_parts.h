// What the dashboard's files share inside the mode: element ids and roles, the builders of its
// tree and run-time rows, and the handlers its elements carry.
#pragma once

#include <string>

#include "features/modes/dashboard.h"
#include "pages/tree/attributes.h"
#include "platform/base/result.h"

namespace vorn::features {

namespace dash_element {
inline constexpr pages::ElementId kHeaderMark = 45060;  // left out when the board item GUI flag is set
}
namespace dash_role {
inline constexpr pages::SubKind kBootItem{0x10054};
}

pages::AttributeTable DashboardLook();
// The page's tree; the header mark and the storage list left out when asked.
Result<pages::PageItemPtr> DashboardBuildTree(bool boardItemGui, bool hideStorage);
Result<pages::PageItemPtr> DashboardBuildFaqPopup();
pages::PageItemPtr DashboardFanRow(efi::StringId label, efi::StringId value);
// A boot list row: tagged with its option number, showing the option's name.
pages::PageItemPtr DashboardBootItem(uint16_t optionNumber, std::u16string name, uint8_t icon);

void DashboardLanguageButtonEvent(pages::ItemDescriptor& descriptor, const pages::PageEvent& event);
void DashboardFaqButtonEvent(pages::ItemDescriptor& descriptor, const pages::PageEvent& event);
void DashboardMemoryProfileChange(pages::ItemDescriptor& descriptor, const pages::PageEvent& event);
void DashboardTuningNext(pages::ItemDescriptor& descriptor, const pages::PageEvent& event);
void DashboardTuningPrev(pages::ItemDescriptor& descriptor, const pages::PageEvent& event);
void DashboardSwitchAll(pages::ItemDescriptor& descriptor, const pages::PageEvent& event);
void DashboardBootListEvent(pages::ItemDescriptor& descriptor, const pages::PageEvent& event);
void DashboardBootMenuButton(pages::ItemDescriptor& descriptor, const pages::PageEvent& event);
void DashboardDefaultButton(pages::ItemDescriptor& descriptor, const pages::PageEvent& event);
void DashboardSaveExitButton(pages::ItemDescriptor& descriptor, const pages::PageEvent& event);
void DashboardAdvancedButton(pages::ItemDescriptor& descriptor, const pages::PageEvent& event);

}  // namespace vorn::features
