// The Advanced mode's frame, its FAQ popup and its hardware monitor panel, as templates and looks,
// with the handlers of the frame's buttons and the panel's refresh.
#include <array>

#include "core/hii/hii_protocols.h"
#include "core/hii/hii_strings.h"
#include "core/trace/trace.h"
#include "core/variables/board_item_control.h"
#include "features/board/board_info.h"
#include "features/board/hii_text.h"
#include "features/dialogs/date_time_dialog.h"
#include "features/dialogs/dialog_look.h"
#include "features/dialogs/dialog_tree.h"
#include "features/exit/exit_actions.h"
#include "features/modes/advanced_mode.h"
#include "features/modes/advanced_parts.h"
#include "features/modes/change_log.h"
#include "features/modes/language_list.h"
#include "pages/events/event_roles.h"
#include "pages/front/front_links.h"
#include "pages/front/gui_state.h"
#include "pages/front/tooltip.h"
#include "pages/tree/node_data.h"
#include "pages/tree/page_template.h"
#include "pages/tree/page_walks.h"
#include "pages/widgets/containers/horizontal_list_container.h"
#include "pages/widgets/containers/page_container.h"
#include "pages/widgets/containers/setup_row_container.h"
#include "pages/widgets/containers/vertical_list_container.h"
#include "pages/widgets/controls/submenu_control.h"
#include "platform/uefi/protocols/picture_provider.h"
#include "resources/picture_ids.h"
#include "resources/string_tokens.h"
#include "toolkit/app/application.h"
#include "toolkit/compositor/window_manager.h"

namespace vorn::features {
namespace {

using pages::ElementRole;
using namespace adv_node;

// A picture attribute names a file and a picture number in it; the frame and the FAQ popup take
// their pictures from this one file.
constexpr efi::Guid kPictures = efi::kGuiPictureFileGuid;
constexpr efi::Guid kFontA = pages::kGuiFontA;
constexpr uint32_t kMonitorGrey = 0xFF9FA0A0;
constexpr uint32_t kFaqBackdrop = 0x80FFFFFF;

// Roles of the frame's elements.
constexpr SubKind kPlainRole{0x10010};
constexpr SubKind kTabBarRole{0x1000F};
// Marks the buttons that show something while the pointer is over them. AdvBuildFrame searches for
// this role to switch their callbacks on.
constexpr SubKind kHoverButtonRole{0x10028};

// Look attributes only the frame names.
constexpr Attr kRowMarginLeft{342}, kRowMarginTop{343}, kRowMarginRight{344}, kRowMarginBottom{345};

// ---- Button handlers that open other screens ----------------------------------------------------

void CallLink(void (*link)()) {
  // The links are filled in elsewhere and may be null; a button whose screen has no link then does
  // nothing when activated.
  if (link != nullptr) link();
}
// The button handlers also receive pointer events, so each tests for activation before it opens a
// screen.
bool IsActivation(const PageEvent& event) { return event.Is(pages::EventCode::Activate); }

void OpenDateTime(ItemDescriptor&, const PageEvent& event) {
  if (IsActivation(event)) DateTimeDialogOpen();
}
void OpenChangeLog(ItemDescriptor&, const PageEvent& event) {
  if (IsActivation(event)) ChangeLogOpenViewer();
}
void SwitchToDashboard(ItemDescriptor&, const PageEvent& event) {
  if (IsActivation(event)) CallLink(pages::FrontLinks().jxModeToggleKey);
}
// The tooltip call stands outside the activation test because it must see the pointer entering,
// moving and leaving as well.
void OpenFavourites(ItemDescriptor&, const PageEvent& event) {
  if (IsActivation(event)) CallLink(pages::FrontLinks().pinnedHotKey);
  pages::TooltipFollowPointer(event, strings::kPinnedTooltip, pages::TooltipEdge::ShowOnlyInside);
}
void OpenFanPage(ItemDescriptor&, const PageEvent& event) {
  if (IsActivation(event)) CallLink(pages::FrontLinks().fanPageHotKey);
  pages::TooltipFollowPointer(event, strings::kFanPageTooltip, pages::TooltipEdge::ShowOnlyInside);
}

// ---- The frame -----------------------------------------------------------------------------------

constexpr TemplateEntry kFrame[] = {
    {.element = 28672, .node = kFrameRoot, .kind = NodeKind::PageContainer},
    {.element = 28673, .parent = 28672, .node = 30721, .kind = NodeKind::PageContainer},
    {.element = 28674, .parent = 28672, .node = 30722, .kind = NodeKind::PictureBox},
    {.element = 28675, .parent = 28672, .node = 30723, .kind = NodeKind::PictureBox},
    {.element = kHeaderMarkElement, .parent = 28672, .node = 30724, .kind = NodeKind::PictureBox},
    {.element = 28677, .parent = 28672, .node = 30725, .kind = NodeKind::PictureBox},
    {.element = 28678,
     .parent = 28672,
     .node = 30726,
     .kind = NodeKind::Text,
     .valueType = ValueType::Text,
     .token = strings::kVersionLine},
    {.element = 28695, .parent = 28672, .node = 30743, .kind = NodeKind::VornSetupPage},
    {.element = 28696, .parent = 28695, .node = kTabBar, .kind = NodeKind::HorizontalList},
    {.element = 28698, .parent = 28695, .node = kPageArea, .kind = NodeKind::PageContainer},
    {.element = 28702, .parent = 28695, .node = 30752, .kind = NodeKind::PictureBox},
    {.element = 28703,
     .parent = 28695,
     .node = kHelpLine,
     .kind = NodeKind::Text,
     .valueType = ValueType::Text,
     .token = strings::kHelpLine},
    {.element = 28679, .parent = 28672, .node = 30727, .kind = NodeKind::PageContainer},
    {.element = 28680, .parent = 28679, .node = 30728, .kind = NodeKind::PageContainer},
    {.element = 28681, .parent = 28680, .node = 30729, .kind = NodeKind::Clock, .callback = OpenDateTime},
    {.element = 28682, .parent = 28679, .node = 30730, .kind = NodeKind::PictureBox},
    {.element = 28683, .parent = 28679, .node = 30731, .kind = NodeKind::PictureBox},
    {.element = 28684, .parent = 28679, .node = 30732, .kind = NodeKind::HorizontalList},
    {.element = 28690,
     .parent = 28684,
     .node = 30738,
     .kind = NodeKind::Submenu,
     .valueType = ValueType::Text,
     .token = strings::kLanguageButton,
     .callback = AdvLanguageButtonEvent},
    {.element = 28687,
     .parent = 28684,
     .node = 30735,
     .kind = NodeKind::Submenu,
     .valueType = ValueType::Text,
     .token = strings::kPinnedItemsButton,
     .callback = OpenFavourites},
    {.element = 28691,
     .parent = 28684,
     .node = 30739,
     .kind = NodeKind::Submenu,
     .valueType = ValueType::Text,
     .token = strings::kFanControlButton,
     .callback = OpenFanPage},
    {.element = 28685,
     .parent = 28684,
     .node = 30733,
     .kind = NodeKind::Submenu,
     .valueType = ValueType::Text,
     .token = strings::kHotKeysButton,
     .callback = AdvHotKeysButtonEvent},
    {.element = 28712, .parent = 28672, .node = 30767, .kind = NodeKind::SetupRow},
    {.element = 28715,
     .parent = 28712,
     .node = 30770,
     .kind = NodeKind::Submenu,
     .valueType = ValueType::Text,
     .token = strings::kLastModifiedButton,
     .callback = OpenChangeLog},
    {.element = 28716, .parent = 28712, .node = 30771, .kind = NodeKind::PictureBox},
    {.element = 28717,
     .parent = 28712,
     .node = 30772,
     .kind = NodeKind::Submenu,
     .valueType = ValueType::Text,
     .token = strings::kJxModeButton,
     .callback = SwitchToDashboard},
    {.element = 28716, .parent = 28712, .node = 30771, .kind = NodeKind::PictureBox},
    {.element = 28718,
     .parent = 28712,
     .node = 30773,
     .kind = NodeKind::Submenu,
     .valueType = ValueType::Text,
     .token = strings::kFaqButton,
     .callback = AdvFaqButtonEvent},
    {.element = 28704, .parent = 28672, .node = 30754, .kind = NodeKind::PageContainer},
    {.element = 28705, .parent = 28704, .node = kInfoList, .kind = NodeKind::SetupRow},
    {.element = 28706, .parent = 28705, .node = 30756, .kind = NodeKind::SetupRow},
    {.element = 28707, .parent = 28706, .node = 30757, .kind = NodeKind::PictureBox},
    {.element = 28708,
     .parent = 28706,
     .node = 30758,
     .kind = NodeKind::Text,
     .valueType = ValueType::Text,
     .token = strings::kHardwareMonitor},
};

// Keyed by element, while the look is keyed by node. The five hover buttons here are the same five
// that kFrameLook marks with Tooltipped: 28685 is node 30733, 28687 is 30735, 28690 is 30738,
// 28691 is 30739 and 28718 is 30773. Keep both sides in step when a button gains or loses its
// tooltip, since the role turns the callback on and the attribute turns the pointer reports on.
constexpr ElementRole kFrameRoles[] = {
    {28672, pages::role::kAdvancedFrame},
    {28695, kPlainRole},
    {28698, kPlainRole},
    {28696, kTabBarRole},
    {28704, kAdvancedInfoRole},
    {28681, pages::role::kButton},
    {28715, pages::role::kButton},
    {28717, pages::role::kButton},
    {28685, kHoverButtonRole},
    {28687, kHoverButtonRole},
    {28690, kHoverButtonRole},
    {28691, kHoverButtonRole},
    {28718, kHoverButtonRole},
};
// Elements whose events the page callback must hear although they carry no callback.
constexpr pages::ElementId kWantCallbacks[] = {28672, 28695, 28704};

// The size is part of the return type, here and in the helpers below, so Join can put the pieces
// together into one table at compile time.
constexpr std::array<AttributeEntry, 2> Picture(NodeId node, uint16_t id) {
  return {{{node, Attr::NormalPictureFile, kPictures}, {node, Attr::NormalPicture, id}}};
}
// Each state needs its own file and number; the focused picture does not take over the file of the
// normal one.
constexpr std::array<AttributeEntry, 4> Pictures(NodeId node, uint16_t normal, uint16_t focused) {
  return {{{node, Attr::NormalPictureFile, kPictures},
           {node, Attr::NormalPicture, normal},
           {node, Attr::FocusedPictureFile, kPictures},
           {node, Attr::FocusedPicture, focused}}};
}
constexpr std::array<AttributeEntry, 3> Font(NodeId node, int32_t size, uint32_t colour) {
  return {{{node, Attr::Font, kFontA}, {node, Attr::FontSize, size}, {node, Attr::TextColour, colour}}};
}
// A button's text: white, cyan when focused, centred on its picture.
constexpr std::array<AttributeEntry, 6> ButtonText(NodeId node, int32_t size) {
  // Focus and hover are separate attributes, so both are set to cyan for the keyboard and the
  // pointer to look alike.
  return {{{node, Attr::Font, kFontA},
           {node, Attr::FontSize, size},
           {node, Attr::TextColour, kWhite},
           {node, Attr::FocusedTextColour, kCyan},
           {node, Attr::HoverTextColour, kCyan},
           {node, Attr::LabelAlign, 1}}};
}
constexpr std::array<AttributeEntry, 1> One(NodeId node, Attr id, pages::AttrValue value) {
  return {{{node, id, value}}};
}
// A button with a tooltip reports the pointer entering and leaving it.
constexpr std::array<AttributeEntry, 1> Tooltipped(NodeId node) { return One(node, pages::kHighlightEvents, 1); }

// One table, keyed by node id, for the whole frame and for the nodes added at run time, which get
// their look when it is applied to them later. Positions count from the parent: the page area at y
// 30 lies just under the 29 high tab bar, both inside node 30743 at y 81. That node ends at 81 +
// 607 = 688, as does the monitor panel at 80 + 608. The button row takes 708 to 737 and the
// version line starts at 738. The page area's width of 837 stays clear of the panel at x 844.
constexpr auto kFrameLook = Join(
    Box(kFrameRoot, 0, 0, 1024, 768), One(kFrameRoot, Attr::NavigationMode, 8), One(kFrameRoot, Attr::TimerPeriod, 10),
    One(kFrameRoot, Attr::BackgroundColour, 0xFF0B0E13), Box(30721, 0, 0, 1024, 768), Box(30722, 0, 0, 1024, 768),
    Picture(30722, pictures::kScreenBackground), Box(30723, 0, 0, 1024, 768),
    Picture(30723, pictures::kAdvancedOverlay), Box(30724, 19, 15, 67, 14), Picture(30724, pictures::kHeaderMark),
    Box(30725, 105, 14, 360, 19), Picture(30725, pictures::kHeaderTitle), Place(30726, 0, 738, 1024),
    Font(30726, 14, kWhite), One(30726, Attr::LabelAlign, 1), One(30726, Attr::AutoHeight, 1),
    Box(30743, 0, 81, 1024, 607), One(30743, Attr::NavigationMode, 0), Box(kTabBar, 44, 0, 749, 29),
    One(kTabBar, pages::kListSpacing, 30), One(kTabBar, Attr::Selectable, 1),
    One(kTabBar, pages::kActivateOnFocusMove, 1), Box(kPageArea, 0, 30, 837, 466),
    One(kPageArea, pages::kClipChildren, 1), One(kPageArea, Attr::NavigationMode, 7), Box(30752, 11, 518, 26, 26),
    Picture(30752, pictures::kHelpIcon), Place(kHelpLine, 50, 514, 777), Font(kHelpLine, 13, kWhite),
    One(kHelpLine, Attr::AutoHeight, 1), Box(30727, 0, 0, 1024, 75), Box(30728, 18, 43, 170, 36),
    Box(30729, 0, 0, 170, 36), Font(30729, 16, kWhite),
    Pictures(30729, pictures::kClockNormal, pictures::kClockFocused), Box(30730, 198, 45, 3, 24),
    Picture(30730, pictures::kSeparatorV), Box(30731, 202, 41, 828, 30), Picture(30731, pictures::kTopBarStrip),
    Box(30732, 208, 46, 816, 20), One(30732, pages::kListSpacing, 16), One(30732, pages::kNoWrap, 1),
    One(30738, Attr::Width, 120), One(30738, Attr::Height, 18), ButtonText(30738, 13),
    Pictures(30738, pictures::kLanguageButtonNormal, pictures::kLanguageButtonFocused), Tooltipped(30738),
    One(30735, Attr::Width, 120), One(30735, Attr::Height, 18), ButtonText(30735, 13),
    Pictures(30735, pictures::kPinnedButtonNormal, pictures::kPinnedButtonFocused), Tooltipped(30735),
    One(30739, Attr::Width, 120), One(30739, Attr::Height, 18), ButtonText(30739, 13),
    Pictures(30739, pictures::kFanButtonNormal, pictures::kFanButtonFocused), Tooltipped(30739),
    Box(30733, 0, 0, 150, 26), ButtonText(30733, 13),
    Pictures(30733, pictures::kHotkeysButtonNormal, pictures::kHotkeysButtonFocused), Tooltipped(30733),
    Box(30767, 0, 708, 1024, 29), One(30767, pages::kRowNavigationMode, 3), Box(30770, 0, 0, 150, 26),
    ButtonText(30770, 14), One(30771, Attr::Width, 3), One(30771, Attr::Height, 24),
    Picture(30771, pictures::kSeparatorV), Box(30772, 0, 0, 150, 26), ButtonText(30772, 14),
    Pictures(30772, pictures::kModeButtonNormal, pictures::kModeButtonFocused), Box(30773, 0, 0, 150, 26),
    ButtonText(30773, 14), Tooltipped(30773), Box(30754, 844, 80, 180, 608), One(30754, Attr::TimerPeriod, 2),
    Box(kInfoList, 0, 0, 178, 604), One(kInfoList, kRowMarginLeft, 8), One(kInfoList, kRowMarginTop, 5),
    One(kInfoList, kRowMarginRight, 5), One(kInfoList, kRowMarginBottom, 15), One(30756, Attr::Width, 162),
    One(30756, Attr::Height, 20), One(30757, Attr::Width, 18), One(30757, Attr::Height, 18),
    Picture(30757, pictures::kMonitorIcon), One(30758, Attr::Width, 141), One(30758, Attr::Height, 18),
    Font(30758, 16, kWhite),
    // The tabs, built at run time.
    One(kTab, Attr::Width, 120), One(kTab, Attr::Height, 29), ButtonText(kTab, 18),
    Pictures(kTab, pictures::kTab, pictures::kTab),
    // The monitor panel's rows, built at run time.
    One(kInfoHeaderText, Attr::Width, 162), One(kInfoHeaderText, Attr::Height, 20), Font(kInfoHeaderText, 16, kCyan),
    One(kInfoHalfRow, Attr::Width, 78), One(kInfoHalfRow, Attr::Height, 34), One(kInfoFullRow, Attr::Width, 156),
    One(kInfoFullRow, Attr::Height, 34), One(kInfoHalfLabel, Attr::Width, 78), One(kInfoHalfLabel, Attr::Height, 16),
    Font(kInfoHalfLabel, 12, kMonitorGrey), One(kInfoFullLabel, Attr::Width, 156),
    One(kInfoFullLabel, Attr::Height, 16), Font(kInfoFullLabel, 12, kMonitorGrey), One(kInfoHalfValue, Attr::Width, 78),
    One(kInfoHalfValue, Attr::Height, 16), Font(kInfoHalfValue, 12, kWhite), One(kInfoFullValue, Attr::Width, 156),
    One(kInfoFullValue, Attr::Height, 16), Font(kInfoFullValue, 12, kWhite), One(kInfoDivider, Attr::Width, 162),
    One(kInfoDivider, Attr::Height, 1), Picture(kInfoDivider, pictures::kMonitorDivider));

// ---- The FAQ popup -----------------------------------------------------------------------------

constexpr TemplateEntry kFaq[] = {
    {.element = 28719, .node = 30774, .kind = NodeKind::FocusCycle},
    {.element = 28720, .parent = 28719, .node = 30775, .kind = NodeKind::PictureBox},
    {.element = 28721, .parent = 28719, .node = 30776, .kind = NodeKind::PageContainer},
    {.element = 28722, .parent = 28721, .node = 30777, .kind = NodeKind::PictureBox},
    {.element = 28723,
     .parent = 28721,
     .node = 30778,
     .kind = NodeKind::Text,
     .valueType = ValueType::Text,
     .token = strings::kFaqText},
};
constexpr ElementRole kFaqRoles[] = {{28722, pages::role::kButton}};
// The popup spans y 609 to 709 and so reaches down to the button row at 708. Inside, the emblem
// takes x 10 to 91, and the text starts 10 further at 101 and ends at 291, within the width of
// 300.
constexpr auto kFaqLook =
    Join(Box(30774, 700, 609, 300, 100), Box(30775, 0, 0, 300, 100), One(30775, Attr::BackgroundColour, kFaqBackdrop),
         Box(30776, 0, 0, 300, 100), One(30776, Attr::Selectable, 1), Box(30777, 10, 10, 81, 81),
         Picture(30777, pictures::kHelpEmblem), Place(30778, 101, 10, 190), Font(30778, 12, kBlack),
         One(30778, Attr::AutoHeight, 1));

// ---- The monitor panel ---------------------------------------------------------------------------

struct InfoEntry {
  int itemNumber;
  efi::StringId label;
  // Token of the string that AdvInfoTick overwrites with the reading. The row's text uses the same
  // token, so refreshing the panel's texts is enough to show a new value.
  efi::StringId value;
};
// One block of the panel: a header and up to five readings. A shorter group leaves the remaining
// slots zero.
struct InfoGroup {
  efi::StringId header;
  std::array<InfoEntry, 5> entries;
  // Says which count in the board's table applies to this group; BuildInfoPanel reads it when the
  // panel is built.
  uint64_t BoardInfoTable::*count;
};
// A count takes readings from the front, so the order decides which rows a board loses: a
// processor count of 2 shows frequency and temperature, and a count of 4 leaves out only the core
// voltage.
constexpr InfoGroup kInfoGroups[] = {
    {strings::kMonitorCpu,
     {{{0, strings::kMonitorCpuFrequency, strings::kMonitorCpuFrequencyValue},
       {4, strings::kMonitorCpuTemperature, strings::kMonitorCpuTemperatureValue},
       {1, strings::kMonitorApuFrequency, strings::kMonitorApuFrequencyValue},
       {2, strings::kMonitorRatio, strings::kMonitorRatioValue},
       {3, strings::kMonitorCoreVoltage, strings::kMonitorCoreVoltageValue}}},
     &BoardInfoTable::processorItemCount},
    {strings::kMonitorMemory,
     {{{7, strings::kMonitorMemoryFrequency, strings::kMonitorMemoryFrequencyValue},
       {8, strings::kMonitorMemoryVoltage, strings::kMonitorMemoryVoltageValue},
       {10, strings::kMonitorCapacity, strings::kMonitorCapacityValue}}},
     &BoardInfoTable::memoryItemCount},
    {strings::kMonitorVoltage,
     {{{11, strings::kMonitor12V, strings::kMonitor12VValue},
       {12, strings::kMonitor5V, strings::kMonitor5VValue},
       {13, strings::kMonitor3V3, strings::kMonitor3V3Value}}},
     &BoardInfoTable::voltageItemCount},
};

// The readings in the order the panel refreshes them: board item and the value's token.
struct TickEntry {
  int boardItem;
  efi::StringId value;
};
// The order need not match the panel's, because a reading finds its row through the value's token.
// The first entry has a second part: AdvInfoTick traces a failure only for it, which limits the
// trace to one message a pass.
constexpr TickEntry kInfoTicks[] = {
    {board_item::kCpuFrequency, strings::kMonitorCpuFrequencyValue},
    {board_item::kCpuTemperature, strings::kMonitorCpuTemperatureValue},
    {board_item::kApuFrequency, strings::kMonitorApuFrequencyValue},
    {board_item::kCoreVoltage, strings::kMonitorCoreVoltageValue},
    {board_item::kCpuRatio, strings::kMonitorRatioValue},
    {board_item::kMemoryFrequency, strings::kMonitorMemoryFrequencyValue},
    {board_item::kDramVoltage, strings::kMonitorMemoryVoltageValue},
    {board_item::kMemorySize, strings::kMonitorCapacityValue},
    {board_item::kRail12V, strings::kMonitor12VValue},
    {board_item::kRail5V, strings::kMonitor5VValue},
    {board_item::kRail3V3, strings::kMonitor3V3Value},
};

// Adds the groups below what the list already holds, such as the panel's title from kFrame.
// Nothing is cleared first, so a second call on the same root would add the rows again.
void BuildInfoPanel(PageItem& root) {
  PageItem* list = pages::PageItemFindById(root, kInfoList);
  if (list == nullptr) return;
  bool groupBefore = false;
  for (const InfoGroup& group : kInfoGroups) {
    // The board's count is capped at the five slots of the array, which keeps the index below
    // within bounds.
    const size_t count = std::min<size_t>(BoardInfo().*group.count, group.entries.size());
    // A group without readings gets neither header nor divider, and groupBefore stays as it was,
    // so no divider ends up at the top or doubled.
    if (count == 0) continue;
    if (groupBefore) pages::PageItemAppendChild(*list, pages::PageItemPlainNode(NodeKind::PictureBox, kInfoDivider));
    groupBefore = true;
    // Reuses the node id of the title's row in kFrame, so each group header gets the same 162 by
    // 20 box from the look.
    auto header = pages::PageItemPlainNode(NodeKind::SetupRow, 30756);
    pages::PageItemAppendChild(*header, pages::PageItemStaticText(kInfoHeaderText, group.header));
    pages::PageItemAppendChild(*list, std::move(header));
    for (size_t i = 0; i < count; ++i) {
      // Two half rows of 78 fill the 156 of a full row, so only the last reading of an odd count
      // has no partner and takes the full width. With 5 readings, the first four are half rows and
      // the fifth, i = 4, is full; with 4 all are half rows.
      const bool full = i + 1 == count && count % 2 == 1;
      auto row = pages::PageItemPlainNode(NodeKind::SetupRow, full ? kInfoFullRow : kInfoHalfRow);
      pages::PageItemAppendChild(
          *row, pages::PageItemStaticText(full ? kInfoFullLabel : kInfoHalfLabel, group.entries[i].label));
      pages::PageItemAppendChild(
          *row, pages::PageItemStaticText(full ? kInfoFullValue : kInfoHalfValue, group.entries[i].value));
      pages::PageItemAppendChild(*list, std::move(row));
    }
  }
  // The new nodes carry only their node ids until now. Applying the table last, to the whole list,
  // gives them all their sizes, fonts and pictures in one go.
  pages::PageItemApplyAttributeTable(*list, kFrameLook);
}

}  // namespace

// Builds the item tree from the template and hands it to Adv().root. On failure it returns false
// and leaves the root as it was. The monitor rows are not part of the template; AdvBuildInfoPanel
// adds them to the finished root.
bool AdvBuildFrame() {
  const auto switches = engine::BoardItemControlRead();
  // If the switches cannot be read, this counts as off and the header mark stays.
  const bool boardItemGui = switches && switches->boardItemGui != 0;
  const pages::ElementId removed[] = {kHeaderMarkElement};
  // The template is constant, so the choice is made on a copy. The look still has entries for the
  // mark's node 30724 when the element is left out.
  const std::vector<TemplateEntry> entries = boardItemGui ? pages::TemplateRemoveElements(kFrame, removed)
                                                          : std::vector<TemplateEntry>(kFrame, std::end(kFrame));
  auto root = pages::PageTemplateBuild({.entries = entries, .attributes = kFrameLook, .roles = kFrameRoles});
  if (!root) return false;
  pages::PageItemWalk(**root, [](PageItem& node) {
    // Two ways to be flagged: by element id for the containers, which have no callback of their
    // own, and by role for the hover buttons.
    if (std::find(std::begin(kWantCallbacks), std::end(kWantCallbacks), node.elementId) != std::end(kWantCallbacks))
      node.wantsCallback = true;
    // Not every item has a descriptor, so it is tested before its role is read.
    if (node.descriptor != nullptr && node.descriptor->subKind == kHoverButtonRole) node.wantsCallback = true;
  });
  Adv().root = std::move(*root);
  return true;
}

// Builds only the item tree, with callbacks wanted on its root. The widgets are made by
// FaqPopupEvent at the first event of the FAQ button.
bool AdvBuildFaqPopup() {
  auto popup = pages::PageTemplateBuild({.entries = kFaq, .attributes = kFaqLook, .roles = kFaqRoles});
  if (!popup) return false;
  (*popup)->wantsCallback = true;
  Adv().faqPopup = std::move(*popup);
  return true;
}

// Needs the root from AdvBuildFrame; before that the call does nothing.
void AdvBuildInfoPanel() {
  if (Adv().root != nullptr) BuildInfoPanel(*Adv().root);
}

// Lets nodes that are created after the frame, such as the tabs, be given their look from the same
// table.
pages::AttributeTable AdvFrameLook() { return kFrameLook; }

// Stores one reading per call instead of all at once, which spreads the board queries over the
// ticks. The eleven values go into their strings first; the call after the last one puts them on
// the screen together and starts the next pass.
void AdvInfoTick(ItemDescriptor&) {
  AdvState& adv = Adv();
  // While a modal window is up nothing is read or redrawn. The index stays, so the pass goes on
  // with the same reading afterwards.
  if (toolkit::CApplication::Exists() && toolkit::CApplication::Instance().ModalActive()) return;
  // The index has run past the table, so every reading has had its turn. After the redraw this
  // call goes on to the first reading, so a pass takes eleven calls, not twelve: the refresh and
  // entry 0 share one.
  if (adv.infoIndex >= std::size(kInfoTicks)) {
    // The search goes by node id, so it is 30754 here and not the panel's element id 28704.
    // Without a root or panel the redraw is left out, but the index still starts over.
    if (PageItem* panel = adv.root != nullptr ? pages::PageItemFindById(*adv.root, 30754) : nullptr) {
      // The order matters: the texts are fetched again from their tokens, then the update is
      // raised, and only then applied.
      pages::PageItemRefreshTexts(*panel);
      panel->RaiseUpdate(pages::PendingUpdate::Value);
      pages::PageItemApplyUpdates(*panel);
    }
    adv.infoIndex = 0;
  }
  const TickEntry& entry = kInfoTicks[adv.infoIndex];
  const BoardText reading = BoardInfo().getText(entry.boardItem);
  if (reading.outcome == BoardText::Outcome::Text) {
    // The reading is passed as an argument and not as the format, so a percent sign in it, as a
    // ratio or load might have, is printed as it is.
    const efi::Status set = HiiSetStringPrintf(engine::EnginePackage(), entry.value, u"%s", reading.text);
    if (efi::IsError(set) && adv.infoIndex == 0)
      engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: a monitor reading was not stored (%r)\n", set);
  } else if (adv.infoIndex == 0) {
    // Only the first entry's failure is reported, as a sign for the whole board. For the others
    // the old string simply stays in place.
    engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: the monitor finds no board variables\n");
  }
  // Moves on after a failure too, so one missing reading cannot hold up those behind it.
  ++adv.infoIndex;
}

// Activation takes the same path as the help hot key. The tooltip is served afterwards with every
// event, activation included.
void AdvHotKeysButtonEvent(ItemDescriptor&, const PageEvent& event) {
  if (event.Is(pages::EventCode::Activate)) HotKeyHelp();
  pages::TooltipFollowPointer(event, strings::kHotKeysTooltip, pages::TooltipEdge::MoveInside);
}

// Binds the shared handler to this mode's root, in which the button is then looked up.
void AdvLanguageButtonEvent(ItemDescriptor& descriptor, const PageEvent& event) {
  LanguageButtonEvent(Adv().root.get(), descriptor, event);
}

// Opens the language list and moves it under the button that was pressed. The page is a parameter
// so that the handler is not tied to the Advanced frame; with a null page the list still opens,
// but is not moved.
void LanguageButtonEvent(PageItem* page, ItemDescriptor& descriptor, const PageEvent& event) {
  // An event the tooltip has dealt with ends here, unlike in the handlers above, which ignore the
  // result.
  if (pages::TooltipFollowPointer(event, strings::kLanguageTooltip, pages::TooltipEdge::ShowOnlyInside)) return;
  if (!event.Is(pages::EventCode::Activate)) return;
  // The pointer is kept beyond this call, so whoever removes the button's item must clear it, as
  // DropList does for the items of a page list.
  pages::Gui().mainFocus = &descriptor;
  LanguageListOpen();
  // The handler gets only the descriptor; the position is in the widget, so the item has to be
  // found through the page.
  PageItem* button = page != nullptr ? pages::PageItemFindByDescriptor(&descriptor, *page) : nullptr;
  PageItem* list = LanguageListRoot();
  constexpr int32_t kBelowButton = 3;
  // The list is open by now. If the button or either widget is missing, it just stays where it
  // opened.
  if (button == nullptr || button->View() == nullptr || list == nullptr || list->View() == nullptr) return;
  const toolkit::CView* at = button->View();
  // Absolute coordinates are needed because the button sits several containers deep. A button at y
  // 46 with a height of 18 puts the list at 46 + 18 + 3 = 67, with the left edges in line.
  list->View()->SetX(at->AbsoluteX());
  list->View()->SetY(at->AbsoluteY() + at->Height() + kBelowButton);
}

// Shows the popup by changing its place in the window order: the pointer entering the button
// raises it, leaving sends it behind the page again. It is not destroyed in between, so the
// widgets are made once and reused.
void FaqPopupEvent(PageItem* popup, PageItem* page, ItemDescriptor& button, const PageEvent& event) {
  if (popup == nullptr) return;
  // Runs at the first event of any kind. The widgets must exist before they can be bound, and
  // bound before texts and pending updates can reach them.
  if (popup->View() == nullptr) {
    pages::PageItemCreateWidgets(*popup);
    pages::PageItemBindWidgets(*popup, pages::BindPass::Describe);
    pages::PageItemRefreshTexts(*popup);
    pages::PageItemApplyUpdates(*popup);
  }
  if (event.Is(pages::EventCode::PointerEnter)) {
    // The view is tested again in each branch because creating the widgets above may have left
    // none.
    if (popup->View() != nullptr) popup->View()->BringToFront();
  } else if (event.Is(pages::EventCode::PointerLeave)) {
    if (popup->View() != nullptr) popup->View()->SendToBack();
  } else if (IsActivation(event)) {
    // The page is shown after the popup, with the button passed along, so the popup has to be
    // raised once more at the end to stand in front.
    pages::PageItemShow(popup, nullptr);
    pages::PageItemShow(page, &button);
    if (popup->View() != nullptr) popup->View()->BringToFront();
  }
}

// Passes this mode's own popup and root; until AdvBuildFaqPopup has succeeded the popup is null
// and the event is dropped.
void AdvFaqButtonEvent(ItemDescriptor& descriptor, const PageEvent& event) {
  FaqPopupEvent(Adv().faqPopup.get(), Adv().root.get(), descriptor, event);
}

}  // namespace vorn::features
