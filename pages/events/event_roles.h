// The roles (descriptor sub-kinds) whose events the page event callback gives a meaning: the
// engine rows', the Advanced frame's, and those of the board screens' and dialogs' elements. The
// builders of those screens give their elements these sub-kinds.
#pragma once

#include "pages/tree/page_codes.h"

namespace vorn::pages::role {

// Roots of frames, pages and dialogs.
inline constexpr SubKind kAdvancedFrame{0x10014};
inline constexpr SubKind kPopupListRoot{0x1001B};
inline constexpr SubKind kTextEntryRoot{0x1001C};
inline constexpr SubKind kDialogList{0x1001E};
inline constexpr SubKind kBootOrderPopup{0x10050};
inline constexpr SubKind kBootDeviceMenu{0x10071};
inline constexpr SubKind kDashboardRoot{0x10140};
// A list whose cancel is a choice of -2, and a list whose cancel closes the dialog.
inline constexpr SubKind kChoiceList{0x10029};
inline constexpr SubKind kClosingList{0x1002A};

// Panels refreshed by their page container's timer.
inline constexpr SubKind kAdvancedInfoPanel{0x10019};
inline constexpr SubKind kDashboardInfoPanel{0x1001A};

// A button of a board screen or dialog, and a text of a dialog's template (both drawn with the
// driver's own strings).
inline constexpr SubKind kButton{0x10015};
inline constexpr SubKind kTemplateText{0x10030};

// Elements whose activation runs their template entry's callback: the buttons and tiles of the
// board screens.
inline constexpr SubKind kButtonsOnActivate[] = {
    SubKind{0x10003}, SubKind{0x10004}, SubKind{0x1000A}, SubKind{0x1000B}, SubKind{0x1000C}, SubKind{0x1000D},
    kButton,          SubKind{0x10018}, SubKind{0x10026}, SubKind{0x10038}, SubKind{0x10054},
};
// A button that reports its focus, and an element that reports the pointer.
inline constexpr SubKind kFocusReportingButton{0x10027};
inline constexpr SubKind kHoverReportingElement{0x10028};
// Elements that take the keys no control used (and the cancels of a few dialogs).
inline constexpr SubKind kKeyTakingElements[] = {kTextEntryRoot, SubKind{0x41006}, SubKind{0x41007}};
inline constexpr SubKind kCancelTakingElements[] = {SubKind{0x41006}, SubKind{0x41007}, SubKind{0x41008},
                                                    SubKind{0x1004C}, SubKind{0x1004D}};

// Dialog fields whose committed value goes into a store.
inline constexpr SubKind kOptionList{0x41002};
inline constexpr SubKind kSwitch{0x41003};
inline constexpr SubKind kHoverSwitch{0x41004};
inline constexpr SubKind kTextEntryField{0x1001F};
inline constexpr SubKind kLoginName{0x10039};
inline constexpr SubKind kLoginPassword{0x1003A};
inline constexpr SubKind kFirstAddressOctet{0x1003B};  // 16 octets: address, mask, gateway, name server
inline constexpr SubKind kLastAddressOctet{0x1004A};
inline constexpr SubKind kPanelOrder{0x10031};
inline constexpr SubKind kBootOrderList{0x10053};
inline constexpr SubKind kBootDeviceEntry{0x10073};
// The date and time dialog's fields: year, month, day, hour, minute, second.
inline constexpr SubKind kYearField{0x10020};
inline constexpr SubKind kSecondField{0x10025};

}  // namespace vorn::pages::role
