// The dashboard's screen as data: its template, the roles of its elements, its look, and the rows
// made at run time (one a fan, one a shown boot option).
#include "features/dialogs/date_time_dialog.h"
#include "features/dialogs/dialog_look.h"
#include "features/dialogs/dialog_tree.h"
#include "features/modes/advanced_mode.h"
#include "features/modes/boot_priority.h"
#include "features/modes/dashboard_parts.h"
#include "pages/events/event_roles.h"
#include "pages/front/front_links.h"
#include "pages/front/tooltip.h"
#include "pages/tree/page_template.h"
#include "pages/widgets/containers/setup_row_container.h"
#include "pages/widgets/containers/vertical_list_container.h"
#include "pages/widgets/controls/favourite_row_control.h"
#include "pages/widgets/controls/one_of_control.h"
#include "pages/widgets/controls/submenu_control.h"
#include "pages/widgets/controls/text_control.h"
#include "platform/uefi/protocols/picture_provider.h"
#include "resources/picture_ids.h"
#include "resources/string_tokens.h"

namespace vorn::features {
namespace {

using pages::ElementRole;
using namespace dash_node;
namespace str = strings;

// Picture below pairs this GUID with the id it is given, so a picture passed to that helper has to
// come from this one file. The list chevrons do not go through it: they are set as image files in
// ProfileListFrame.
constexpr efi::Guid kPictures = efi::kGuiPictureFileGuid;
// Used for the help lines and the dial's mode names, which keeps them quieter than the cyan
// headings and the white values.
constexpr uint32_t kDashGrey = 0xFF9FA0A0;

// Roles of the page's elements.
constexpr SubKind kStepButtonRole{0x10026};
// The language, fan control and FAQ buttons take this role in kRoles, and their nodes also get
// kHighlightEvents in kPageLook. The role is set by element and the attribute by node, so a change
// to one table has to be matched in the other.
constexpr SubKind kHoverButtonRole = pages::role::kHoverReportingElement;

// Sits on the clock element. Events other than Activate, such as pointer movement, pass through
// without effect.
void OpenDateTime(ItemDescriptor&, const PageEvent& event) {
  if (event.Is(pages::EventCode::Activate)) DateTimeDialogOpen();
}
// One handler serves both the button's tooltip and its press, so it has to sort the events itself:
// the tooltip is offered the event first, and what it does not take is tested for a press.
void OpenFanPage(ItemDescriptor&, const PageEvent& event) {
  // A true result ends the handling here, so an event the tooltip has taken cannot also open the
  // fan page.
  if (pages::TooltipFollowPointer(event, strings::kFanPageTooltip, pages::TooltipEdge::ShowOnlyInside)) return;
  if (!event.Is(pages::EventCode::Activate)) return;
  // The link is read at the moment of the press, because kPage is a compile-time table and cannot
  // hold an address that is filled in later. While the link is null a press does nothing.
  if (auto* open = pages::FrontLinks().fanPageHotKey) open();
}

constexpr pages::ElementId kRootElement = 45056;
// DashboardBuildTree leaves this element out on request. Its five port lines write the parent as
// the plain number 45116, so the constant and those entries have to change together.
constexpr pages::ElementId kStorageListElement = 45116;
// Named because both kPage and kRoles refer to it; the role would miss the list if the two ids
// drifted apart.
constexpr pages::ElementId kMemoryProfileElement = 45113;

// Each entry gives element, parent and node, with parents listed before their children; the root's
// parent is 0. The fan rows' container and the boot list have no children here because their rows
// are made at run time. Divider 45177 is entered three times under the bottom bar, once between
// each pair of neighbouring buttons, so its id does not identify a single item.
constexpr TemplateEntry kPage[] = {
    Node(kRootElement, 0, kRoot, NodeKind::PageContainer),
    Node(45057, 45056, 47105, NodeKind::PageContainer),
    Node(45058, 45057, 47106, NodeKind::PictureBox),
    Node(45059, 45057, 47107, NodeKind::PictureBox),
    Node(dash_element::kHeaderMark, 45057, 47108, NodeKind::PictureBox),
    Node(45061, 45057, 47109, NodeKind::PictureBox),
    Node(45064, 45057, 47112, NodeKind::PageContainer),
    Node(45065, 45064, 47113, NodeKind::PageContainer),
    Node(45066, 45065, 47114, NodeKind::Clock, OpenDateTime),
    Node(45062, 45057, kWaveBottom, NodeKind::AnimatedImage),
    Node(45063, 45057, kWaveTop, NodeKind::AnimatedImage),
    Node(45067, 45064, 47115, NodeKind::PictureBox),
    Node(45068, 45064, 47116, NodeKind::PictureBox),
    Node(45069, 45064, 47117, NodeKind::HorizontalList),
    Pressable(45074, 45069, kLanguageButton, str::kLanguageButton, DashboardLanguageButtonEvent),
    // Information, temperature and voltages.
    Node(45082, 45057, 47130, NodeKind::PageContainer),
    Node(45083, 45082, 47131, NodeKind::SetupRow),
    Text(45084, 45083, 47132, str::kDashInformation),
    Text(45085, 45083, 47133, str::kDashFirmwareLine),
    Text(45086, 45083, 47134, str::kDashProcessorLine),
    Text(45087, 45083, 47135, str::kDashSpeedLine),
    Text(45088, 45083, 47136, str::kDashMemoryLine),
    Node(45089, 45082, kTemperatureBox, NodeKind::SetupRow),
    Text(45090, 45089, 47138, str::kDashCpuTemperature),
    Node(45091, 45089, kHistoryChart, NodeKind::Chart),
    Text(45092, 45091, kTemperatureText, str::kDashCpuTemperatureValue),
    Node(45093, 45082, kVoltageBox, NodeKind::SetupRow),
    Text(45095, 45093, 47143, str::kDashCoreVoltage),
    Text(45096, 45093, 47144, str::kDashCoreVoltageValue),
    Text(45097, 45093, 47145, str::kDashBoardTemperature),
    Text(45098, 45093, 47146, str::kDashBoardTemperatureValue),
    // Memory modules and storage ports.
    Node(45099, 45057, 47147, NodeKind::PageContainer),
    Node(45100, 45099, 47148, NodeKind::SetupRow),
    Text(45101, 45100, 47149, str::kDashDramStatus),
    Text(45102, 45100, 47150, str::kDashDimm0),
    Text(45103, 45100, 47150, str::kDashDimm1),
    Text(45104, 45100, 47150, str::kDashDimm2),
    Text(45105, 45100, 47150, str::kDashDimm3),
    Text(45106, 45100, 47150, str::kDashDimm4),
    Text(45107, 45100, 47150, str::kDashDimm5),
    Text(45108, 45100, 47150, str::kDashDimm6),
    Text(45109, 45100, 47150, str::kDashDimm7),
    Node(45115, 45099, 47164, NodeKind::SetupRow),
    Text(45117, 45115, 47166, str::kDashSataInformation),
    Node(kStorageListElement, 45115, 47165, NodeKind::VerticalList),
    Text(45118, 45116, 47167, str::kDashSataPort1),
    Text(45119, 45116, 47167, str::kDashSataPort2),
    Text(45120, 45116, 47167, str::kDashSataPort3),
    Text(45121, 45116, 47167, str::kDashSataPort4),
    Text(45122, 45116, 47167, str::kDashSataPort5),
    Node(45111, 45099, 47161, NodeKind::SetupRow),
    Text(45112, 45111, 47160, str::kDashMemoryProfileTitle),
    Valued(kMemoryProfileElement, 45111, kMemoryProfileList, NodeKind::OneOf, ValueType::OneOfIndex, 0,
           DashboardMemoryProfileChange),
    Text(45114, 45111, kMemoryProfileText, str::kDashMemoryProfileText),
    // Fans.
    Node(45133, 45057, 47177, NodeKind::PageContainer),
    Text(45134, 45133, 47178, str::kDashFanProfile),
    Node(45135, 45133, 47179, NodeKind::VerticalList),
    Node(45136, 45135, kFanRows, NodeKind::SetupRow),
    Text(45141, 45133, 47185, str::kDashCpuFanChart),
    Node(45142, 45133, 47186, NodeKind::PictureBox),
    Node(45143, 45133, kFanChart, NodeKind::Chart),
    Pressable(45144, 45133, 47188, str::kDashFanControlButton, OpenFanPage),
    // The tuning dial.
    Node(45146, 45057, 47190, NodeKind::PageContainer),
    Node(45148, 45146, kTuningPanel, NodeKind::PageContainer),
    Node(45155, 45148, kSmallDial, NodeKind::MovableImage, DashboardTuningNext),
    Node(45151, 45148, kBigDial, NodeKind::MovableImage, DashboardTuningNext),
    Text(45149, 45148, 47193, str::kDashTuningTitle),
    Text(45150, 45148, 47194, str::kDashTuningHelp),
    Text(45160, 45148, 47204, str::kDashTuningQuiet),
    Text(45162, 45148, 47206, str::kDashTuningPerformance),
    Text(45164, 45148, 47208, str::kDashTuningEnergySaving),
    Pressable(45165, 45148, kTuningLabel, str::kDashModeLabel, DashboardTuningNext),
    Node(45166, 45148, 47210, NodeKind::Submenu, DashboardTuningPrev),
    Node(45167, 45148, 47211, NodeKind::Submenu, DashboardTuningNext),
    // Boot priority.
    Node(45168, 45146, kBootPanel, NodeKind::PageContainer),
    Text(45169, 45168, 47213, str::kDashBootPriority),
    Text(45170, 45168, 47214, str::kDashBootPriorityHelp),
    Pressable(45171, 45168, 47215, str::kDashSwitchAll, DashboardSwitchAll),
    Node(45172, 45168, kBootList, NodeKind::Reorder, DashboardBootListEvent),
    Node(45173, 45146, 47217, NodeKind::PageContainer),
    Node(45174, 45173, 47218, NodeKind::PictureBox),
    Pressable(45175, 45173, 47219, str::kDashBootMenuButton, DashboardBootMenuButton),
    // The bottom bar.
    Node(45176, 45057, 47238, NodeKind::SetupRow),
    Pressable(45178, 45176, 47240, str::kDashDefaultButton, DashboardDefaultButton),
    Node(45177, 45176, 47239, NodeKind::PictureBox),
    Pressable(45179, 45176, 47241, str::kDashSaveExitButton, DashboardSaveExitButton),
    Node(45177, 45176, 47239, NodeKind::PictureBox),
    Pressable(45180, 45176, 47242, str::kDashAdvancedButton, DashboardAdvancedButton),
    Node(45177, 45176, 47239, NodeKind::PictureBox),
    Pressable(45181, 45176, 47243, str::kFaqButton, DashboardFaqButtonEvent),
};

// Roles are looked up by element id, not by node id. The profile list and the boot list also name
// the callback word their handler goes with; the other entries leave that field at its default.
// The root is absent because its role is passed separately in DashboardBuildTree.
constexpr ElementRole kRoles[] = {
    {45066, pages::role::kButton},
    {45074, kHoverButtonRole},
    {45091, pages::role::kAdvancedInfoPanel},
    {kMemoryProfileElement, pages::role::kOptionList, pages::CallbackWord::Choice},
    {45144, kHoverButtonRole},
    {45151, pages::role::kButton},
    {45165, pages::role::kButton},
    {45166, kStepButtonRole},
    {45167, kStepButtonRole},
    {45171, pages::role::kButton},
    {45172, pages::role::kBootOrderList, pages::CallbackWord::FollowUp},
    {45175, pages::role::kButton},
    {45178, pages::role::kButton},
    {45179, pages::role::kButton},
    {45180, pages::role::kButton},
    {45181, kHoverButtonRole},
};

// The helpers from here on return arrays whose size is part of the type, which lets Join add the
// sizes up and build the whole look at compile time. Adding an attribute to a helper means raising
// its count too: a count too small does not compile, while one too large leaves a blank entry at
// the end.
constexpr std::array<AttributeEntry, 2> Picture(NodeId node, uint16_t id) {
  return {{{node, Attr::NormalPictureFile, kPictures}, {node, Attr::NormalPicture, id}}};
}
// AutoHeight comes along with the font, so the text decides the height. A node that needs a fixed
// height lists its font attributes one by one instead, as kMemoryProfileText does in kPageLook.
constexpr std::array<AttributeEntry, 4> Font(NodeId node, int32_t size, uint32_t colour) {
  return {{{node, Attr::Font, pages::kGuiFontA},
           {node, Attr::FontSize, size},
           {node, Attr::TextColour, colour},
           {node, Attr::AutoHeight, 1}}};
}
// Wraps a single attribute as an array of one, the form in which Join takes its parts.
constexpr std::array<AttributeEntry, 1> One(NodeId node, Attr id, pages::AttrValue value) {
  return {{{node, id, value}}};
}
// Sets no position, unlike Box; it suits nodes such as the fan row's name and speed, which are
// laid out by their container.
constexpr std::array<AttributeEntry, 2> Size(NodeId node, int32_t width, int32_t height) {
  return {{{node, Attr::Width, width}, {node, Attr::Height, height}}};
}
// A text of the given width whose height follows it.
constexpr auto Line(NodeId node, int32_t width, int32_t size, uint32_t colour) {
  // Line(47132, 280, 16, kCyan) gives five entries: Width 280, then the font, size 16, the colour
  // and AutoHeight 1.
  return Join(One(node, Attr::Width, width), Font(node, size, colour));
}
// A button's text: white, cyan when focused or under the pointer, centred.
constexpr std::array<AttributeEntry, 7> ButtonText(NodeId node, int32_t size) {
  // AutoHeight is left out on purpose of the layout: the button keeps the height its Box or Size
  // gives, and the vertical alignment centres the label within it.
  return {{{node, Attr::Font, pages::kGuiFontA},
           {node, Attr::FontSize, size},
           {node, Attr::TextColour, kWhite},
           {node, Attr::FocusedTextColour, kCyan},
           {node, Attr::HoverTextColour, kCyan},
           {node, Attr::LabelAlign, 1},
           {node, pages::kLabelVerticalAlign, 1}}};
}
// The memory profile's one-of as the Advanced rows' are: its text inside a frame, the chevron at its
// right end; wide enough for "Disabled" in every language.
constexpr int32_t kProfileListWidth = 130;
// With the list 130 wide, the text beside it starts at x 135 and is 358 - 130 - 5 = 223 wide, so
// it ends at 358, the width of the row that holds both. Widening the list narrows the text by the
// same amount.
constexpr int32_t kProfileTextHeight = 22;  // the height of the list's own text: the two share a middle
// The sums such as OutlineNormal + 2 address the attributes that follow the named one, one for
// each state of the control, so they depend on the order of the Attr values. FillNormal + 2 is not
// set here and keeps its default.
constexpr std::array<AttributeEntry, 18> ProfileListFrame(NodeId node) {
  return {{{node, Attr::MarginX, 6},
           {node, Attr::FocusedTextColour, kWhite},
           {node, Attr::HoverTextColour, kCyan},
           {node, Attr::HoverFocusedTextColour, kCyan},
           {node, Attr::DisabledTextColour, 0xFF727271},
           {node, Attr::OutlineNormal, kWhite},
           {node, Attr::OutlineNormal + 1, kCyan},
           {node, Attr::OutlineNormal + 2, 0xFF727271},
           {node, Attr::OutlineNormal + 3, kWhite},
           {node, Attr::OutlineHoverFocused, kWhite},
           {node, Attr::FillNormal, 1},
           {node, Attr::FillNormal + 1, kBlack},
           {node, Attr::FillNormal + 3, kBlack},
           {node, Attr::NormalImageFile, pictures::kListChevronNormal},
           {node, Attr::FocusedImageFile, pictures::kListChevronFocused},
           {node, Attr::HoverImageFile, pictures::kListChevronFocused},
           {node, pages::kButtonHeight, 10},
           {node, pages::kButtonWidth, 17}}};
}

// A framed button of the bottom bar and the panels.
constexpr auto PanelButton(NodeId node, int32_t x, int32_t y, int32_t width, int32_t height, int32_t size) {
  // The fan control, switch-all and boot menu buttons use this. The four buttons of the bottom bar
  // take Box and ButtonText directly and so have no border; separator pictures stand between them.
  // OutlineNormal + 1 is the same cyan as the focused text, so frame and label light up together.
  return Join(Box(node, x, y, width, height), ButtonText(node, size),
              std::array<AttributeEntry, 3>{{{node, Attr::DrawBorder, 1},
                                             {node, Attr::OutlineNormal, 0xFF3A4654},
                                             {node, Attr::OutlineNormal + 1, kCyan}}});
}

// A fan row, and a boot option's row by its icon index.
constexpr int32_t kBootItemTextInset = 10;
// These nodes have no entry in kPage; DashboardFanRow creates them later and the look applies by
// node id. One set therefore serves each fan row. The picture starts as the stopped fan.
constexpr auto kFanRowLook =
    Join(Size(kFanRow, 358, 36), Box(kFanPicture, 0, 3, 30, 30), Picture(kFanPicture, pictures::kFanStopped),
         Size(kFanName, 170, 20), Font(kFanName, 14, kWhite), Size(kFanSpeed, 150, 20), Font(kFanSpeed, 14, kCyan));

// The label follows its text's height and stands in the middle of the row, a little in from its
// left edge, whatever the list does to the row.
constexpr std::array<AttributeEntry, 13> BootItem(uint8_t icon) {
  // The node range is tight: icons 0 to 9 give 47228 to 47237, and 47238 is already the bottom
  // bar. An eleventh icon would take over the bar's node, so the ids would have to move first.
  // Icon 3, for example, is node 47231.
  const NodeId node = kBootItem + icon;
  // The width equals that of kBootList, 271. With a height of 34 and the list's spacing of 4, six
  // rows take 6 * 34 + 5 * 4 = 224 of its 245, and a seventh would need 262.
  return {{{node, Attr::AutoSize, 0},
           {node, Attr::AutoHeight, 1},
           {node, pages::kLabelX, kBootItemTextInset},
           {node, Attr::Width, 271},
           {node, Attr::Height, 34},
           {node, Attr::Font, pages::kGuiFontA},
           {node, Attr::FontSize, 14},
           {node, Attr::TextColour, kWhite},
           {node, Attr::FocusedTextColour, kCyan},
           {node, Attr::BackgroundColour, 0xFF1C242E},
           {node, Attr::FocusedBackgroundColour, 0xFF243040},
           {node, Attr::HoverBackgroundColour, 0xFF243040},
           {node, pages::kFavouriteLabelVAlign, 1}}};
}

// Positions are relative to the parent: the big dial at 100, 87 lies in a panel whose container
// starts at 727, 78, so it appears at 827, 165. Moving a container moves its contents. The fan
// scale picture and kFanChart share one box, 371, 29, 270 by 169, and have to stay equal, with the
// chart offsets 17 and 13 shifting the curve into the scale's plotting area. The looks of run-time
// rows belong here too, since rows find theirs by node id.
constexpr auto kPageLook = Join(
    Box(kRoot, 0, 0, 1024, 768), One(kRoot, Attr::TimerPeriod, 10), One(kRoot, Attr::BackgroundColour, 0xFF0B0E13),
    Box(47105, 0, 0, 1024, 768), Box(47106, 0, 0, 1024, 768), Picture(47106, pictures::kScreenBackground),
    Box(47107, 0, 0, 1024, 768), Picture(47107, pictures::kDashboardOverlay), Box(47108, 19, 15, 67, 14),
    Picture(47108, pictures::kHeaderMark), Box(47109, 105, 14, 360, 19), Picture(47109, pictures::kDashboardTitle),
    Box(47112, 0, 0, 1024, 90), Box(47113, 18, 43, 170, 36), Box(47114, 0, 0, 170, 36), Font(47114, 16, kWhite),
    Box(kWaveBottom, 0, 688, 370, 80), Picture(kWaveBottom, pictures::kDashboardWaveBottom),
    Box(kWaveTop, 654, 0, 370, 80), Picture(kWaveTop, pictures::kDashboardWaveTop), Box(47115, 198, 45, 3, 24),
    Picture(47115, pictures::kSeparatorV), Box(47116, 202, 41, 828, 30), Picture(47116, pictures::kTopBarStrip),
    // The top bar's buttons stand where the Advanced frame's do, centred on the bar's strip.
    Box(47117, 208, 46, 816, 20), Size(kLanguageButton, 120, 18), ButtonText(kLanguageButton, 13),
    One(kLanguageButton, pages::kHighlightEvents, 1),
    // Information, temperature and voltages.
    Box(47130, 0, 78, 726, 128), Box(47131, 18, 0, 280, 127), Line(47132, 280, 16, kCyan), Line(47133, 280, 12, kWhite),
    Line(47134, 280, 12, kWhite), Line(47135, 280, 12, kWhite), Line(47136, 280, 12, kWhite),
    Box(kTemperatureBox, 258, 0, 200, 127), Line(47138, 200, 16, kCyan), Size(kHistoryChart, 200, 80),
    Picture(kHistoryChart, pictures::kDashboardTemperatureScale), Place(kTemperatureText, 100, 50, 90),
    Font(kTemperatureText, 16, kWhite), Box(kVoltageBox, 508, 0, 218, 127), Line(47143, 218, 16, kCyan),
    Line(47144, 218, 24, kWhite), Line(47145, 218, 16, kCyan), Line(47146, 218, 24, kWhite),
    // Memory and storage.
    Box(47147, 0, 207, 726, 229), Box(47148, 18, 0, 353, 188), Line(47149, 353, 16, kCyan),
    Line(47150, 353, 12, kWhite), Box(47164, 371, 0, 353, 188), Line(47166, 353, 16, kCyan), Size(47165, 353, 135),
    Line(47167, 353, 12, kWhite), Box(47161, 18, 157, 358, 50), Box(47160, 0, 0, 358, 25), Font(47160, 16, kCyan),
    Box(kMemoryProfileList, 0, 0, kProfileListWidth, 25), Font(kMemoryProfileList, 14, kWhite),
    ProfileListFrame(kMemoryProfileList),
    Box(kMemoryProfileText, kProfileListWidth + 5, 0, 358 - kProfileListWidth - 5, kProfileTextHeight),
    Join(One(kMemoryProfileText, Attr::Font, pages::kGuiFontA), One(kMemoryProfileText, Attr::FontSize, 12),
         One(kMemoryProfileText, Attr::TextColour, kWhite), One(kMemoryProfileText, pages::kLabelVerticalAlign, 1)),
    // Fans.
    Box(47177, 0, 437, 726, 246), Place(47178, 18, 9, 163), Font(47178, 16, kCyan), Box(47179, 18, 36, 358, 195),
    Box(kFanRows, 0, 0, 358, 195), Place(47185, 371, 9, 97), Font(47185, 16, kCyan), Box(47186, 371, 29, 270, 169),
    Picture(47186, pictures::kDashboardFanScale), Box(kFanChart, 371, 29, 270, 169),
    One(kFanChart, pages::kChartOffsetX, 17), One(kFanChart, pages::kChartOffsetY, 13),
    // Buttons with tooltips report the pointer entering and leaving.
    PanelButton(47188, 386, 201, 135, 33, 14), One(47188, pages::kHighlightEvents, 1),
    // The tuning dial.
    Box(47190, 727, 78, 297, 608), Box(kTuningPanel, 0, 0, 297, 228), Box(kSmallDial, 11, 94, 50, 50),
    Picture(kSmallDial, pictures::kDashboardDialSmall), Box(kBigDial, 100, 87, 90, 80),
    Picture(kBigDial, pictures::kDashboardDialBig), Place(47193, 13, 7, 275), Font(47193, 16, kCyan),
    Place(47194, 13, 29, 275), Font(47194, 13, kDashGrey), Place(47204, 14, 80, 82), Font(47204, 11, kDashGrey),
    Place(47206, 14, 102, 82), Font(47206, 11, kDashGrey), Place(47208, 14, 124, 82), Font(47208, 11, kDashGrey),
    Box(kTuningLabel, 80, 174, 130, 28), ButtonText(kTuningLabel, 14), Box(47210, 55, 176, 25, 25),
    Picture(47210, pictures::kDashboardPrev), Box(47211, 210, 176, 25, 25), Picture(47211, pictures::kDashboardNext),
    // Boot priority.
    Box(kBootPanel, 0, 230, 297, 311), Place(47213, 9, 8, 176), Font(47213, 16, kCyan), Place(47214, 9, 31, 176),
    Font(47214, 12, kDashGrey), PanelButton(47215, 192, 15, 89, 33, 14), Box(kBootList, 13, 66, 271, 245),
    One(kBootList, pages::kListSpacing, 4), Box(47217, 0, 541, 297, 66), Box(47218, 0, 4, 297, 2),
    Picture(47218, pictures::kDashboardDivider), PanelButton(47219, 13, 6, 271, 59, 14),
    // The bottom bar.
    Box(47238, 0, 708, 1024, 29), One(47238, pages::kRowNavigationMode, 3), Box(47240, 0, 0, 150, 26),
    ButtonText(47240, 14), Size(47239, 3, 24), Picture(47239, pictures::kSeparatorV), Box(47241, 0, 0, 150, 26),
    ButtonText(47241, 14), Box(47242, 0, 0, 150, 26), ButtonText(47242, 14), Box(47243, 0, 0, 150, 26),
    ButtonText(47243, 14), One(47243, pages::kHighlightEvents, 1),
    // Rows made at run time.
    kFanRowLook, BootItem(0), BootItem(1), BootItem(2), BootItem(3), BootItem(4), BootItem(5), BootItem(6), BootItem(7),
    BootItem(8), BootItem(9));

// The FAQ popup, as the Advanced frame's with the dashboard's own elements.
constexpr TemplateEntry kFaq[] = {
    Node(45182, 0, 47244, NodeKind::FocusCycle),        Node(45183, 45182, 47245, NodeKind::PictureBox),
    Node(45184, 45182, 47246, NodeKind::PageContainer), Node(45185, 45184, 47247, NodeKind::PictureBox),
    Text(45186, 45184, 47248, str::kFaqText),
};
// The help emblem is a plain picture box in the template; this role is what makes it behave as a
// button.
constexpr ElementRole kFaqRoles[] = {{45185, pages::role::kButton}};
// The emblem ends at 10 + 81 = 91 and the text starts at 101 with a width of 190, so it ends at
// 291, inside the popup's 300.
constexpr auto kFaqLook =
    Join(Box(47244, 700, 609, 300, 100), Box(47245, 0, 0, 300, 100), One(47245, Attr::BackgroundColour, 0x80FFFFFF),
         Box(47246, 0, 0, 300, 100), One(47246, Attr::Selectable, 1), Box(47247, 10, 10, 81, 81),
         Picture(47247, pictures::kHelpEmblem), Place(47248, 101, 10, 190), Font(47248, 12, kBlack));

}  // namespace

// The table has static storage, so what is returned stays valid for the whole run. It is the same
// table DashboardBuildTree uses, with the looks of fan and boot rows included.
pages::AttributeTable DashboardLook() { return kPageLook; }

// Works on a filtered copy of kPage, since the template itself is constant. The two flags are
// independent, and with neither set the full page is built. A failed build is handed back to the
// caller as the error in the Result.
Result<pages::PageItemPtr> DashboardBuildTree(bool boardItemGui, bool hideStorage) {
  std::vector<pages::ElementId> removed;
  // The mark has no children, so naming the element is enough.
  if (boardItemGui) removed.push_back(dash_element::kHeaderMark);
  if (hideStorage) removed.push_back(kStorageListElement);
  // Removing the storage list keeps its lines out too: their parent is gone.
  std::vector<TemplateEntry> entries = pages::TemplateRemoveElements(kPage, removed);
  // The match goes by direct parent and so reaches 45118 to 45122; anything nested deeper would
  // need its own removal. The heading 45117 hangs from 45115, not from the list, and stays on the
  // page.
  if (hideStorage) {
    std::erase_if(entries, [](const TemplateEntry& entry) { return entry.parent == kStorageListElement; });
  }
  // The entries are a local vector, so the build has to finish before this function returns. The
  // root's role goes in through rootSubKind.
  const pages::PageTemplate page{
      .entries = entries, .attributes = kPageLook, .roles = kRoles, .rootSubKind = pages::role::kDashboardInfoPanel};
  // On failure TRY leaves the function here, so the lines below can rely on a root being present.
  auto root = TRY(pages::PageTemplateBuild(page));
  // Set by hand on the finished root, whose entry in kPage carries no handler.
  root->wantsCallback = true;
  return root;
}

// A tree of its own, with a focus cycle as root, not a branch of the dashboard's. It has no
// optional parts, so the constant template goes to the builder unfiltered.
Result<pages::PageItemPtr> DashboardBuildFaqPopup() {
  const pages::PageTemplate page{.entries = kFaq, .attributes = kFaqLook, .roles = kFaqRoles};
  auto popup = TRY(pages::PageTemplateBuild(page));
  popup->wantsCallback = true;
  return popup;
}

// Returns a detached row that the caller owns and has to append. Rows share the same node ids, so
// they differ just in the two string ids; code looking for one fan's row cannot tell it by node
// id.
pages::PageItemPtr DashboardFanRow(efi::StringId label, efi::StringId value) {
  auto row = pages::PageItemPlainNode(NodeKind::SetupRow, kFanRow);
  // An animated image rather than a picture box, because this picture turns while the fan runs. It
  // comes first, so it stands before the name and the speed.
  pages::PageItemAppendChild(*row, pages::PageItemPlainNode(NodeKind::AnimatedImage, kFanPicture));
  pages::PageItemAppendChild(*row, pages::PageItemStaticText(kFanName, label));
  pages::PageItemAppendChild(*row, pages::PageItemStaticText(kFanSpeed, value));
  return row;
}

// The row carries its option number as the payload's tag, so it still says which boot option it
// stands for after being dragged elsewhere. The name is display text, and two options with equal
// names remain distinct by their tags. The caller owns the result and adds it to the list.
pages::PageItemPtr DashboardBootItem(uint16_t optionNumber, std::u16string name, uint8_t icon) {
  auto item = std::make_unique<PageItem>();
  auto descriptor = std::make_unique<ItemDescriptor>();
  descriptor->subKind = dash_role::kBootItem;
  descriptor->payload = std::make_unique<pages::ElementPayload>();
  descriptor->payload->extra = pages::OrderItemPayload{.tag = optionNumber, .name = std::move(name)};
  // The descriptor is complete before this point because the move leaves the local pointer empty;
  // a later write through it would dereference null.
  item->Own(std::move(descriptor));
  // The boot row borrows the favourite row's control, which is why BootItem sets
  // kFavouriteLabelVAlign where other labels use kLabelVerticalAlign.
  item->nodeKind = NodeKind::FavouriteRow;
  item->valueType = ValueType::Text;
  item->valueKind = pages::ValueKind::TextLimits;
  // An icon outside the known range falls back to the hard disk, so the node stays among those
  // that have a look. BootItem covers 0 to 9, so boot_icon::kCount must not grow beyond ten
  // without more looks and free node ids.
  item->nodeId = kBootItem + (icon < boot_icon::kCount ? icon : boot_icon::kHardDisk);
  item->pendingUpdate = pages::PendingUpdate::Value;
  return item;
}

}  // namespace vorn::features
