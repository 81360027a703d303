// The control factory: one control class for each node kind. A kind whose class is not built yet
// gets no control; its node still takes part in the walks.
#include "pages/tree/page_walks.h"
#include "pages/widgets/containers/flow_container.h"
#include "pages/widgets/containers/focus_cycle_container.h"
#include "pages/widgets/containers/horizontal_list_container.h"
#include "pages/widgets/containers/page_container.h"
#include "pages/widgets/containers/reorder_container.h"
#include "pages/widgets/containers/setup_row_container.h"
#include "pages/widgets/containers/sliding_panel_container.h"
#include "pages/widgets/containers/tree_node_container.h"
#include "pages/widgets/containers/vertical_list_container.h"
#include "pages/widgets/containers/vorn_setup_page_container.h"
#include "pages/widgets/controls/animated_image.h"
#include "pages/widgets/controls/chart_control.h"
#include "pages/widgets/controls/check_box_control.h"
#include "pages/widgets/controls/clock_control.h"
#include "pages/widgets/controls/date_editor.h"
#include "pages/widgets/controls/edit_box_control.h"
#include "pages/widgets/controls/fan_chart_container.h"
#include "pages/widgets/controls/favourite_row_control.h"
#include "pages/widgets/controls/image_check_box.h"
#include "pages/widgets/controls/labelled_picture_box.h"
#include "pages/widgets/controls/list_box_control.h"
#include "pages/widgets/controls/list_row_control.h"
#include "pages/widgets/controls/movable_image_item.h"
#include "pages/widgets/controls/multi_line_text_control.h"
#include "pages/widgets/controls/one_of_control.h"
#include "pages/widgets/controls/picture_box.h"
#include "pages/widgets/controls/progress_bar_control.h"
#include "pages/widgets/controls/scale_control.h"
#include "pages/widgets/controls/separator_control.h"
#include "pages/widgets/controls/submenu_control.h"
#include "pages/widgets/controls/text_control.h"
#include "pages/widgets/controls/time_editor.h"
#include "toolkit/view/default_view_controller.h"

namespace vorn::pages {
namespace {

template <typename Control>
CControlBase* Make(toolkit::CView* parent) {
  return new Control(parent);
}

constexpr ControlFactoryRow kFactory[] = {
    {NodeKind::Text, Make<CTextControl>},
    {NodeKind::Submenu, Make<CSubmenuControl>},
    {NodeKind::CheckBox, Make<CCheckBoxControl>},
    {NodeKind::ListBox, Make<CListBoxControl>},
    {NodeKind::PictureBox, Make<CPictureBox>},
    {NodeKind::EditBox, Make<CEditBoxControl>},
    {NodeKind::OneOf, Make<COneOfControl>},
    {NodeKind::ProgressBar, Make<CProgressBarControl>},
    {NodeKind::ListItem, Make<CListRowControl>},  // a page row
    {NodeKind::ImageCheckBox, Make<CImageCheckBox>},
    {NodeKind::DateEditor, Make<CDateEditor>},
    {NodeKind::TimeEditor, Make<CTimeEditor>},
    {NodeKind::Clock, Make<CClockControl>},
    {NodeKind::Chart, Make<CChartControl>},
    {NodeKind::LabelledPicture, Make<CLabelledPictureBox>},
    {NodeKind::Separator, Make<CSeparatorControl>},
    {NodeKind::FavouriteRow, Make<CFavouriteRowControl>},
    {NodeKind::Scale, Make<CScaleControl>},
    {NodeKind::AnimatedImage, Make<CAnimatedImage>},
    {NodeKind::MovableImage, Make<CMovableImageItem>},
    {NodeKind::MultiLineText, Make<CMultiLineTextControl>},
    {NodeKind::PageContainer, Make<CPageContainer>},
    {NodeKind::VerticalList, Make<CVerticalListContainer>},
    {NodeKind::HorizontalList, Make<CHorizontalListContainer>},
    {NodeKind::SetupRow, Make<CSetupRowContainer>},
    {NodeKind::FocusCycle, Make<CFocusCycleContainer>},
    {NodeKind::Flow, Make<CFlowContainer>},
    {NodeKind::Reorder, Make<CReorderContainer>},
    {NodeKind::TreeNode, Make<CTreeNodeContainer>},
    {NodeKind::SlidingPanel, Make<CSlidingPanelContainer>},
    {NodeKind::VornSetupPage, Make<CVornSetupPageContainer>},
    {NodeKind::FanChart, Make<CFanChartContainer>},
};

}  // namespace

CControlBase* ControlFactoryCreate(PageItem& node, toolkit::CView* parent) {
  for (const ControlFactoryRow& row : kFactory) {
    if (row.kind != node.nodeKind) continue;
    CControlBase* control = row.create(parent);
    // The view holds the control from now on; the factory keeps no reference of its own.
    control->Release();
    return control;
  }
  return nullptr;
}

}  // namespace vorn::pages
