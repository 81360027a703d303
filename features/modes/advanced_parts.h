// What the Advanced mode's files share inside the mode: the node ids of the frame and its
// builders.
#pragma once

#include "pages/events/event_roles.h"
#include "pages/tree/attributes.h"
#include "pages/tree/page_codes.h"

namespace vorn::features {

namespace adv_node {
inline constexpr pages::NodeId kFrameRoot{30720};
inline constexpr pages::NodeId kTabBar{30744};
inline constexpr pages::NodeId kTab{30745};
inline constexpr pages::NodeId kPageArea{30747};
inline constexpr pages::NodeId kHelpLine{30753};
inline constexpr pages::NodeId kInfoPanel{30754};
inline constexpr pages::NodeId kInfoList{30755};
inline constexpr pages::NodeId kInfoHeaderText{30759};
inline constexpr pages::NodeId kInfoHalfRow{30760};
inline constexpr pages::NodeId kInfoFullRow{30761};
inline constexpr pages::NodeId kInfoHalfLabel{30762};
inline constexpr pages::NodeId kInfoFullLabel{30763};
inline constexpr pages::NodeId kInfoHalfValue{30764};
inline constexpr pages::NodeId kInfoFullValue{30765};
inline constexpr pages::NodeId kInfoDivider{30766};
inline constexpr pages::ElementId kHeaderMarkElement = 28676;
inline constexpr pages::ElementId kTabElement = 28697;
}  // namespace adv_node

inline constexpr pages::SubKind kAdvancedInfoRole = pages::role::kAdvancedInfoPanel;
inline constexpr pages::SubKind kTabRole{0x10004};
inline constexpr pages::SubKind kBackTextRole{0x10018};
inline constexpr pages::SubKind kBackRowRole{0x10012};

bool AdvBuildFrame();
bool AdvBuildFaqPopup();
void AdvBuildInfoPanel();
void AdvBuildTabs();
pages::AttributeTable AdvFrameLook();

}  // namespace vorn::features
