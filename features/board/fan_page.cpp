/*
 * Builds and runs the fan page: a static template gives the page frame, and two fan buttons and
 * two charts are added in code, one pair per fan. Opening the page loads the fan records, converts
 * their curves from values to chart pixels, builds the tree and selects the first fan. After that
 * the control handlers work on the currently selected chart, read its points back as values and
 * hand them to the fan settings. The handlers share one page state, which holds raw pointers into
 * the tree, so those pointers are cleared whenever the page is reopened or released. The records
 * must be loaded before the tree is built, because the charts are laid out from them.
 */
#include "features/board/fan_page.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/trace/trace.h"
#include "core/variables/platform_setup_variable.h"
#include "features/board/board_info.h"
#include "features/board/fan_settings.h"
#include "features/board/setup_services.h"
#include "features/dialogs/dialog_look.h"
#include "features/dialogs/dialog_tree.h"
#include "graphics/scalar_math.h"
#include "pages/events/event_roles.h"
#include "pages/front/front_links.h"
#include "pages/front/gui_state.h"
#include "pages/tree/node_data.h"
#include "pages/tree/page_walks.h"
#include "pages/widgets/controls/chart_control.h"
#include "pages/widgets/controls/check_box_control.h"
#include "pages/widgets/controls/fan_chart_container.h"
#include "pages/widgets/controls/image_check_box.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/picture_provider.h"
#include "resources/picture_ids.h"
#include "resources/string_tokens.h"
#include "toolkit/app/application.h"

namespace vorn::features {
namespace {

using fans::CurveMark;
using fans::FanMode;
using pages::CFanChartContainer;
using pages::ElementRole;
using pages::FanChartMode;
using pages::ItemState;

constexpr size_t kCurvePoints = 5;
constexpr uint32_t kFullDuty = 255;
constexpr int32_t kChartOffset = 10;  // the curve's origin inside the chart control
constexpr int32_t kPointSize = 21;

// ---- The template ------------------------------------------------------------------------------

namespace node {
constexpr NodeId kRoot = 43008, kBackdrop = 43009, kPanel = 43010, kChartEnabled = 43011, kChartDisabled = 43012;
constexpr NodeId kFanColumn = 43013, kFanList = 43014, kOptimizeAll = 43015, kFanButton = 43017, kSeparator = 43016;
constexpr NodeId kDivider = 43018, kTypeBox = 43019, kTypeSwitch = 43020, kChartArea = 43021, kLowerArea = 43022;
constexpr NodeId kSlider = 43023, kTrack = 43024, kStandard = 43025, kSilent = 43026, kTurbo = 43027;
constexpr NodeId kFullSpeed = 43028, kManual = 43029, kFanOff = 43030, kFanOffLabel = 43031, kButtonRow = 43032;
constexpr NodeId kUndo = 43033, kApply = 43080, kExit = 43082, kTitle = 43083, kHelp = 43084;
// Both charts use this one chart id, and their points use the five ids from kFirstPoint on, 57345
// to 57349. The two fan buttons share kFanButton in the same way. A search by id therefore can't
// tell the fans apart, which is why the page state keeps a pointer per fan.
constexpr NodeId kChart = 57344, kFirstPoint = 57345;
}  // namespace node

constexpr std::array<NodeId, 5> kModeButtons = {node::kStandard, node::kSilent, node::kTurbo, node::kManual,
                                                node::kFullSpeed};  // by mode number
// The clamp keeps the index inside the table for a mode number outside 0 to 4: 7 gives the
// full-speed button and -1 the standard one. The order of the table must follow the mode numbers,
// not the order of the buttons on the screen, where full speed stands before manual.
NodeId ModeButton(FanChartMode mode) { return kModeButtons[size_t(std::clamp(int32_t(mode), 0, 4))]; }

void OptimizeAll(ItemDescriptor&, const PageEvent& event);
void TypeSwitched(ItemDescriptor&, const PageEvent& event);
void FanOffToggled(ItemDescriptor&, const PageEvent& event);
void UndoPressed(ItemDescriptor&, const PageEvent& event);
void ApplyPressed(ItemDescriptor&, const PageEvent& event);
void ExitPressed(ItemDescriptor&, const PageEvent& event);
void FanButtonEvent(ItemDescriptor&, const PageEvent& event);
void ChartReleased(ItemDescriptor&, const PageEvent& event);
void ModeSelected(FanChartMode mode);
// The two parameters of a handler say nothing about the mode, so the mode is fixed as a template
// argument and each mode button gets its own instance in the page table.
template <FanChartMode Mode>
void ModePressed(ItemDescriptor&, const PageEvent& event) {
  if (event.Is(pages::EventCode::Activate)) ModeSelected(Mode);
}

// Rows are tied together by element number: a row names its parent's number, and the parent's row
// stands before its children's. Node ids serve lookups and the look tables instead. The fan
// buttons and charts have no rows here; Build appends them under kFanList and kChartArea.
constexpr TemplateEntry kPage[] = {
    {.element = 40960, .node = node::kRoot, .kind = NodeKind::PageContainer},
    {.element = 40961, .parent = 40960, .node = node::kBackdrop, .kind = NodeKind::PictureBox},
    {.element = 40962, .parent = 40960, .node = node::kPanel, .kind = NodeKind::PictureBox},
    {.element = 40963, .parent = 40960, .node = node::kChartEnabled, .kind = NodeKind::PictureBox},
    {.element = 40964, .parent = 40960, .node = node::kChartDisabled, .kind = NodeKind::PictureBox},
    {.element = 40989,
     .parent = 40960,
     .node = node::kTitle,
     .kind = NodeKind::Text,
     .valueType = ValueType::Text,
     .token = strings::kFanPageTitle},
    {.element = 40990,
     .parent = 40960,
     .node = node::kHelp,
     .kind = NodeKind::Text,
     .valueType = ValueType::Text,
     .token = strings::kFanPageHelp},
    {.element = 40965, .parent = 40960, .node = node::kFanColumn, .kind = NodeKind::PageContainer},
    {.element = 40967,
     .parent = 40965,
     .node = node::kOptimizeAll,
     .kind = NodeKind::Submenu,
     .valueType = ValueType::Text,
     .token = strings::kFanOptimizeAll,
     .callback = OptimizeAll},
    {.element = 40968, .parent = 40965, .node = node::kSeparator, .kind = NodeKind::Separator},
    {.element = 40970, .parent = 40960, .node = node::kDivider, .kind = NodeKind::PictureBox},
    {.element = 40966, .parent = 40965, .node = node::kFanList, .kind = NodeKind::VerticalList},
    {.element = 40971, .parent = 40960, .node = node::kTypeBox, .kind = NodeKind::PageContainer},
    {.element = 40972,
     .parent = 40971,
     .node = node::kTypeSwitch,
     .kind = NodeKind::CheckBox,
     .valueType = ValueType::CheckBox,
     .callback = TypeSwitched},
    {.element = 40973, .parent = 40960, .node = node::kChartArea, .kind = NodeKind::PageContainer},
    {.element = 40974, .parent = 40960, .node = node::kLowerArea, .kind = NodeKind::PageContainer},
    {.element = 40975, .parent = 40974, .node = node::kSlider, .kind = NodeKind::PageContainer},
    {.element = 40976, .parent = 40975, .node = node::kTrack, .kind = NodeKind::PictureBox},
    {.element = 40977,
     .parent = 40975,
     .node = node::kStandard,
     .kind = NodeKind::Submenu,
     .valueType = ValueType::Text,
     .token = strings::kFanModeStandard,
     .callback = ModePressed<FanChartMode::Standard>},
    {.element = 40978,
     .parent = 40975,
     .node = node::kSilent,
     .kind = NodeKind::Submenu,
     .valueType = ValueType::Text,
     .token = strings::kFanModeSilent,
     .callback = ModePressed<FanChartMode::Silent>},
    {.element = 40979,
     .parent = 40975,
     .node = node::kTurbo,
     .kind = NodeKind::Submenu,
     .valueType = ValueType::Text,
     .token = strings::kFanModeTurbo,
     .callback = ModePressed<FanChartMode::Turbo>},
    {.element = 40980,
     .parent = 40975,
     .node = node::kFullSpeed,
     .kind = NodeKind::Submenu,
     .valueType = ValueType::Text,
     .token = strings::kFanModeFullSpeed,
     .callback = ModePressed<FanChartMode::FullSpeed>},
    {.element = 40981,
     .parent = 40975,
     .node = node::kManual,
     .kind = NodeKind::Submenu,
     .valueType = ValueType::Text,
     .token = strings::kFanModeManual,
     .callback = ModePressed<FanChartMode::Manual>},
    {.element = 40982,
     .parent = 40975,
     .node = node::kFanOff,
     .kind = NodeKind::ImageCheckBox,
     .callback = FanOffToggled},
    {.element = 40983,
     .parent = 40975,
     .node = node::kFanOffLabel,
     .kind = NodeKind::Text,
     .valueType = ValueType::Text,
     .token = strings::kFanOffLabel},
    {.element = 40984, .parent = 40974, .node = node::kButtonRow, .kind = NodeKind::PageContainer},
    {.element = 40985,
     .parent = 40984,
     .node = node::kUndo,
     .kind = NodeKind::Submenu,
     .valueType = ValueType::Text,
     .token = strings::kFanUndo,
     .callback = UndoPressed},
    {.element = 40986,
     .parent = 40984,
     .node = node::kApply,
     .kind = NodeKind::Submenu,
     .valueType = ValueType::Text,
     .token = strings::kFanApply,
     .callback = ApplyPressed},
    {.element = 40988,
     .parent = 40984,
     .node = node::kExit,
     .kind = NodeKind::Submenu,
     .valueType = ValueType::Text,
     .token = strings::kExitEscButton,
     .callback = ExitPressed},
};

constexpr SubKind kFanButtonRole = pages::role::kFocusReportingButton;
constexpr SubKind kChartRole{0x10038};
constexpr SubKind kPointRole{0x10017};
// Keyed by element number, not by node id, so a row renumbered in kPage has to be renumbered here
// too. The control-type switch alone carries a callback word; its handler also differs from the
// rest in acting without testing the event code.
constexpr ElementRole kRoles[] = {
    {40967, pages::role::kButton},
    {40982, pages::role::kButton},
    {40985, pages::role::kButton},
    {40986, pages::role::kButton},
    {40988, pages::role::kButton},
    {40977, pages::role::kButton},
    {40978, pages::role::kButton},
    {40979, pages::role::kButton},
    {40980, pages::role::kButton},
    {40981, pages::role::kButton},
    {40972, pages::role::kSwitch, pages::CallbackWord::FollowUp},
};

// ---- The look ----------------------------------------------------------------------------------

constexpr uint32_t kHelpGrey = 0xFF9FA0A0;
constexpr int32_t kButtonHeight = 32;

constexpr efi::Guid kPictures = efi::kGuiPictureFileGuid;
constexpr std::array<AttributeEntry, 2> Picture(NodeId id, uint16_t picture) {
  return {{{id, Attr::NormalPictureFile, kPictures}, {id, Attr::NormalPicture, picture}}};
}
constexpr std::array<AttributeEntry, 1> Colour(NodeId id, uint32_t argb) {
  return {{{id, Attr::BackgroundColour, argb}}};
}
// The control-type switch: "PWM" and "DC" in white over its halves (the thumb under the current
// one is a translucent tint), cyan under the pointer, grey while the switch is disabled.
constexpr std::array<AttributeEntry, 11> Switch(NodeId id) {
  return {{{id, pages::kSwitchTextMode, uint32_t(pages::SwitchTexts::PwmDc)},
           {id, Attr::TextColour, kWhite},
           {id, Attr::FocusedTextColour, kWhite},
           {id, Attr::HoverTextColour, kCyan},
           {id, Attr::HoverFocusedTextColour, kCyan},
           {id, Attr::DisabledTextColour, kGrey},
           {id, pages::kSwitchPictureIdFirst, pictures::kSwitchOnNormal},
           {id, pages::kSwitchPictureIdFirst + 1, pictures::kSwitchOffNormal},
           {id, pages::kSwitchPictureIdFirst + 2, pictures::kSwitchOnDisabled},
           {id, pages::kSwitchPictureIdFirst + 3, pictures::kSwitchOffDisabled},
           {id, pages::kSwitchPictureIdFirst + 8, pictures::kSwitchOnFocused}}};
}
// The four picture slots carry two states by two focus conditions rather than pointer states:
// normal and focused hold the "on" pictures, hover and fourth hold the "off" pictures.
constexpr std::array<AttributeEntry, 8> FanOffPictures(NodeId id) {
  return {{{id, Attr::NormalPictureFile, kPictures},
           {id, Attr::NormalPicture, pictures::kFanSwitchOn},
           {id, Attr::FocusedPictureFile, kPictures},
           {id, Attr::FocusedPicture, pictures::kFanSwitchOnFocused},
           {id, Attr::HoverPictureFile, kPictures},
           {id, Attr::HoverPicture, pictures::kFanSwitchOff},
           {id, Attr::FourthPictureFile, kPictures},
           {id, Attr::FourthPicture, pictures::kFanSwitchOffFocused}}};
}

// The panel covers the Advanced mode's tab bar whole (it starts at y 81), so no tab shows cut in
// half above it. The chart area at (325, 244) sits inside the scale picture at (304, 233); the fan
// column to the left of the divider, the profile row and the buttons below the chart.
constexpr int32_t kPanelTop = 81, kPanelBottom = 704;
// The mode buttons are 95 wide at steps of 105, so the last one ends at 420 + 95 = 515, the full
// width of the slider box. The enabled and disabled scales have the same box, because ShowScale
// shows one in place of the other.
constexpr auto kLook =
    Join(Box(node::kRoot, 0, 0, kDesignWidth, kDesignHeight), Backdrop(node::kBackdrop),
         Panel(node::kPanel, kPanelTop, kPanelBottom - kPanelTop), Box(node::kChartEnabled, 304, 233, 546, 289),
         Picture(node::kChartEnabled, pictures::kFanChartEnabled), Box(node::kChartDisabled, 304, 233, 546, 289),
         Picture(node::kChartDisabled, pictures::kFanChartDisabled), Place(node::kTitle, 133, 122, 758),
         WhiteText(node::kTitle, 18), Place(node::kHelp, 133, 156, 758), WhiteText(node::kHelp, 14),
         std::array<AttributeEntry, 1>{{{node::kHelp, Attr::TextColour, kHelpGrey}}},
         Box(node::kFanColumn, 133, 239, 128, 332), Button(node::kOptimizeAll, 0, 0, 128, kButtonHeight),
         std::array<AttributeEntry, 4>{{{node::kSeparator, Attr::Y, 46},
                                        {node::kSeparator, Attr::Width, 128},
                                        {node::kSeparator, Attr::Height, 10},
                                        {node::kSeparator, Attr::TextColour, 0xFF777777}}},
         Box(node::kFanList, 0, 66, 128, 120), Box(node::kDivider, 286, 239, 3, 332),
         Picture(node::kDivider, pictures::kSeparatorV), Box(node::kTypeBox, 740, 200, 100, 30),
         Box(node::kTypeSwitch, 0, 0, 100, 28), Switch(node::kTypeSwitch), Box(node::kChartArea, 325, 244, 515, 266),
         Box(node::kLowerArea, 325, 530, 515, 170), Box(node::kSlider, 0, 0, 515, 90), Box(node::kTrack, 0, 44, 515, 6),
         Picture(node::kTrack, pictures::kFanSliderTrack), Button(node::kStandard, 0, 0, 95, kButtonHeight),
         Button(node::kSilent, 105, 0, 95, kButtonHeight), Button(node::kTurbo, 210, 0, 95, kButtonHeight),
         Button(node::kFullSpeed, 315, 0, 95, kButtonHeight), Button(node::kManual, 420, 0, 95, kButtonHeight),
         Box(node::kFanOff, 0, 62, 52, 24), FanOffPictures(node::kFanOff), Place(node::kFanOffLabel, 62, 64, 200),
         WhiteText(node::kFanOffLabel, 14),
         std::array<AttributeEntry, 1>{{{node::kFanOffLabel, Attr::DisabledTextColour, kGrey}}},
         Box(node::kButtonRow, 0, 120, 515, 40), Button(node::kUndo, 0, 0, 120, 35),
         Button(node::kApply, 130, 0, 120, 35), Button(node::kExit, 395, 0, 120, 35));

// One table dresses both fan buttons, since they share the node id; Build applies it to the list
// once both have been appended.
constexpr auto kFanButtonLook = Button(node::kFanButton, 0, 0, 128, kButtonHeight);

// The chart's own table names the page's record, so it is made when the page is built.
constexpr size_t kChartLookSize = 4 + 3 + kCurvePoints * 10 + 3;

// ---- The page's state --------------------------------------------------------------------------

struct FanPageState {
  // Owns the items that the pointers in buttons and charts refer to, so those pointers are good
  // only as long as this tree is.
  DialogTree tree;
  // ChartLook stores the address of a record in the chart's attributes, so these records must stay
  // in place while the charts exist. They hold chart pixels, not the values of the fan settings.
  std::array<efi::FanRecord, fans::kFanCount> chartRecords{};  // what the charts' attribute names
  std::array<PageItem*, fans::kFanCount> buttons{};
  std::array<PageItem*, fans::kFanCount> charts{};
  // Index of the selected fan, used for the charts and for the fan records alike. SelectChart sets
  // it.
  size_t current = 0;
};
FanPageState& Page() {
  static FanPageState& state = *new FanPageState;  // released by the front end, never at exit
  return state;
}

constexpr std::array<efi::StringId, fans::kFanCount> kFanLabels = {strings::kCpuFanLabel, strings::kChassisFanLabel};
constexpr std::array<uint32_t, fans::kFanCount> kFanIds = {fans::kCpuFanId, fans::kChassisFanId};

PageItem* Root() { return Page().tree.Root(); }
PageItem* Find(NodeId id) { return Root() != nullptr ? pages::PageItemFindById(*Root(), id) : nullptr; }
// Gives null when the page isn't built or the id isn't found, and SetItemState and Focus accept
// that, so callers may pass ids on without testing them.
pages::CControlBase* Control(NodeId id) {
  PageItem* item = Find(id);
  return item != nullptr ? item->widget.get() : nullptr;
}
// The cast is unchecked: it relies on Build putting nothing but FanChart items in the charts
// array. An index out of range, or an array that has been cleared, gives null.
CFanChartContainer* ChartOf(size_t fan) {
  PageItem* item = fan < fans::kFanCount ? Page().charts[fan] : nullptr;
  return item != nullptr ? static_cast<CFanChartContainer*>(item->widget.get()) : nullptr;
}
CFanChartContainer* Current() { return ChartOf(Page().current); }

std::optional<MutableBytes> FanSettingsBytes() {
  return SetupFindVariable(u"ZFan", engine::kPlatformSetupVariableGuid);
}
std::optional<MutableBytes> FanCurveBytes() {
  return SetupFindVariable(u"ZFanConfig", engine::kPlatformSetupVariableGuid);
}

// Needs both variables, the settings and the curves; with either one missing nothing is loaded and
// the result is false. Build and ReloadChart read what this leaves in fans::Fans().
bool LoadFans() {
  auto zfan = FanSettingsBytes();
  auto config = FanCurveBytes();
  return zfan && config && fans::FanVariablesLoad(*zfan, *config);
}

// A control's state: disabled controls take neither the focus nor the pointer.
void SetItemState(pages::CControlBase* control, ItemState state) {
  if (control == nullptr) return;
  if (ItemDescriptor* descriptor = control->GetDescriptor()) descriptor->state = state;
  control->SetState(state);
  if (toolkit::CView* view = control->View()) view->SetPointerEnabled(state == ItemState::Normal);
}
void SetItemState(NodeId id, ItemState state) { SetItemState(Control(id), state); }
ItemState EnabledIf(bool on) { return on ? ItemState::Normal : ItemState::Disabled; }

void Focus(NodeId id) {
  pages::CControlBase* control = Control(id);
  if (control == nullptr || control->View() == nullptr || !toolkit::CApplication::Exists()) return;
  toolkit::CApplication::Instance().BroadcastSetFocus(control->View());
}
// Puts the focus on the button of the chart's own mode, so the focused button shows which mode the
// selected fan is in.
void FocusModeButton() {
  if (const CFanChartContainer* chart = Current()) Focus(ModeButton(chart->Mode()));
}

void ShowScale(bool enabled) {
  SetItemState(node::kChartEnabled, enabled ? ItemState::Normal : ItemState::Hidden);
  SetItemState(node::kChartDisabled, enabled ? ItemState::Hidden : ItemState::Normal);
}

void SetUndoApply(bool enabled) {
  SetItemState(node::kUndo, EnabledIf(enabled));
  SetItemState(node::kApply, EnabledIf(enabled));
}

// ---- Records and chart pixels ------------------------------------------------------------------

int32_t Rounded(float value) { return gfx::math::Round(value); }

// Turns values into pixels. t runs from 0 to 100 across the width; the duty runs from 0 to 255 and
// is turned over, because y grows downwards. With a width of 500 and a height of 250, t 40 gives x
// 200, and duty 128 gives 50 percent and y 125. The duty is rounded to a whole percent on the way,
// so small differences are lost: 100 becomes 39 percent, which converts back to 99.
efi::FanCurve ToChart(const efi::FanCurve& values, int32_t width, int32_t height) {
  efi::FanCurve chart;
  for (size_t i = 0; i < kCurvePoints; ++i) {
    chart.t[i] = uint32_t(Rounded(float(width) * float(values.t[i]) / 100.0f));
    const int32_t percent = Rounded(float(values.d[i]) * 100.0f / float(kFullDuty));
    // A duty above 255 would give a negative y, and the field is unsigned; it is held at 0, the
    // top of the chart.
    chart.d[i] = uint32_t(std::max(0, Rounded(float(height) - float(percent) * float(height) / 100.0f)));
  }
  return chart;
}

// The chart keeps its points in one flat array, the five x positions first and then the five y
// positions, so point 2 is at indices 2 and 7. Negative positions become 0 before the cast, as
// they would otherwise turn into huge unsigned numbers.
efi::FanCurve CurveOfPoints(const std::array<int32_t, 10>& points) {
  efi::FanCurve positions;
  for (size_t i = 0; i < kCurvePoints; ++i) {
    positions.t[i] = uint32_t(std::max(0, points[i]));
    positions.d[i] = uint32_t(std::max(0, points[i + kCurvePoints]));
  }
  return positions;
}

// The reverse of CurveOfPoints, with the same layout: x in the first half, y in the second.
std::array<int32_t, 10> PointsOfCurve(const efi::FanCurve& positions) {
  std::array<int32_t, 10> points{};
  for (size_t i = 0; i < kCurvePoints; ++i) {
    points[i] = int32_t(positions.t[i]);
    points[i + kCurvePoints] = int32_t(positions.d[i]);
  }
  return points;
}

// ---- Building ----------------------------------------------------------------------------------

pages::PageItemPtr Element(NodeKind kind, NodeId id, SubKind role, efi::StringId token, pages::ElementHandler handler) {
  auto item = std::make_unique<PageItem>();
  auto descriptor = std::make_unique<ItemDescriptor>();
  descriptor->itemClass = pages::ItemClass::TemplateElement;
  descriptor->subKind = role;
  descriptor->payload = std::make_unique<pages::ElementPayload>();
  descriptor->payload->token = token;
  descriptor->payload->callback = handler;
  item->Own(std::move(descriptor));
  item->nodeKind = kind;
  item->nodeId = id;
  item->pendingUpdate = pages::PendingUpdate::Value;
  item->wantsCallback = handler != nullptr;
  return item;
}

// Expects a record already converted to pixels, because the manual curve is used directly as the
// position of the point boxes. The address of the record goes into the table, so pass one that
// outlives the chart, not a temporary.
std::array<AttributeEntry, kChartLookSize> ChartLook(const efi::FanRecord& record) {
  std::array<AttributeEntry, kChartLookSize> look{};
  // The entries are written with a running index that isn't checked against the size. Four for the
  // chart's box, three for the record and offsets, ten for each of five points (four box, six
  // picture) and three drawing switches make 60; a new entry has to be counted in kChartLookSize
  // too.
  size_t at = 0;
  for (const AttributeEntry& entry : Box(node::kChart, 0, 0, 515, 266)) look[at++] = entry;
  look[at++] = {node::kChart, pages::kFanChartRecord, pages::ChartRecordAttribute(&record)};
  look[at++] = {node::kChart, pages::kFanChartOffsetX, kChartOffset};
  look[at++] = {node::kChart, pages::kFanChartOffsetY, kChartOffset};
  for (size_t k = 0; k < kCurvePoints; ++k) {
    const NodeId point = NodeId(node::kFirstPoint + k);
    for (const AttributeEntry& entry :
         Box(point, int32_t(record.manual.t[k]), int32_t(record.manual.d[k]), kPointSize, kPointSize))
      look[at++] = entry;
    // Normal, hovered and focused.
    look[at++] = {point, Attr::NormalPictureFile, kPictures};
    look[at++] = {point, Attr::NormalPicture, pictures::kFanPoint};
    look[at++] = {point, Attr::HoverPictureFile, kPictures};
    look[at++] = {point, Attr::HoverPicture, uint16_t(pictures::kFanPoint + 1)};
    look[at++] = {point, Attr::FocusedPictureFile, kPictures};
    look[at++] = {point, Attr::FocusedPicture, uint16_t(pictures::kFanPoint + 2)};
  }
  look[at++] = {node::kChart, Attr::DrawBackground, 0};
  look[at++] = {node::kChart, Attr::DrawBorder, 0};
  look[at++] = {node::kChart, Attr::DrawShadow, 0};
  return look;
}

// Returns false when the tree or one of the two containers can't be made. The fan records must
// have been loaded by then. Buttons and charts are created in fan order, so an index in the page's
// arrays is also the index of the fan.
bool Build() {
  FanPageState& page = Page();
  if (!page.tree.Build(
          {.entries = kPage, .attributes = kLook, .roles = kRoles, .rootSubKind = pages::role::kPopupListRoot}))
    return false;
  PageItem& root = *page.tree.Root();
  root.wantsCallback = true;
  if (PageItem* toggle = Find(node::kTypeSwitch); toggle != nullptr && toggle->descriptor != nullptr) {
    toggle->valueKind = pages::ValueKind::None;
    // The switch gets a payload of its own here; ShowTypeSwitch writes the value into it and
    // TypeSwitched reads it from there.
    toggle->descriptor->payload->extra = pages::SwitchPayload{};
  }
  PageItem* list = Find(node::kFanList);
  PageItem* area = Find(node::kChartArea);
  if (list == nullptr || area == nullptr) return false;
  const auto& current = fans::Fans().Current();
  for (size_t fan = 0; fan < fans::kFanCount; ++fan) {
    auto button = Element(NodeKind::Submenu, node::kFanButton, kFanButtonRole, kFanLabels[fan], FanButtonEvent);
    button->valueType = ValueType::Text;
    // The plain pointer is taken before the item is moved into the list. The move hands over
    // ownership and leaves the object where it is, so the pointer stays good.
    page.buttons[fan] = button.get();
    pages::PageItemAppendChild(*list, std::move(button));
  }
  pages::PageItemApplyAttributeTable(*list, kFanButtonLook);
  for (size_t fan = 0; fan < fans::kFanCount; ++fan) {
    // The stored record has to be filled before ChartLook runs, which reads the point positions
    // from it and also keeps its address.
    page.chartRecords[fan] = FanRecordToChart(current[fan]);
    auto chart = Element(NodeKind::FanChart, node::kChart, kChartRole, kFanLabels[fan], ChartReleased);
    // The points must be children of the chart before the table is applied to it, since the table
    // carries their boxes and pictures as well.
    for (size_t k = 0; k < kCurvePoints; ++k)
      pages::PageItemAppendChild(*chart,
                                 Element(NodeKind::Submenu, NodeId(node::kFirstPoint + k), kPointRole, 0, nullptr));
    page.charts[fan] = chart.get();
    const auto look = ChartLook(page.chartRecords[fan]);
    pages::PageItemApplyAttributeTable(*chart, look);
    pages::PageItemAppendChild(*area, std::move(chart));
  }
  return true;
}

// Tells which fan a control belongs to by comparing descriptor addresses, as the node ids are the
// same for both fans. With no match it falls back to fan 0.
size_t FanIndexOfDescriptor(const ItemDescriptor& descriptor, const std::array<PageItem*, fans::kFanCount>& items) {
  for (size_t fan = 0; fan < items.size(); ++fan)
    if (items[fan] != nullptr && items[fan]->descriptor == &descriptor) return fan;
  return 0;
}

// ---- What the controls do ------------------------------------------------------------------------

// The control-type switch belongs to the chassis fan alone: on is the three-point (PWM) type.
void ShowTypeSwitch(const CFanChartContainer& chart) {
  const bool offered = chart.TypeMark() != uint32_t(CurveMark::CpuTwoPoint);
  SetItemState(node::kTypeBox, offered ? ItemState::Normal : ItemState::Hidden);
  pages::CControlBase* toggle = Control(node::kTypeSwitch);
  SetItemState(toggle, offered ? ItemState::Normal : ItemState::Hidden);
  if (!offered || toggle == nullptr) return;
  // Marks other than ThreePoint show as off. The value is written both to the payload, where
  // TypeSwitched looks for it, and to the control, which draws it.
  const uint16_t value = chart.TypeMark() == uint32_t(CurveMark::ThreePoint) ? 1 : 0;
  if (ItemDescriptor* descriptor = toggle->GetDescriptor(); descriptor != nullptr && descriptor->payload != nullptr)
    if (auto* payload = descriptor->payload->As<pages::SwitchPayload>()) payload->value = value;
  toggle->SetText(pages::NodeValue{uint64_t(value)});
}

// The switch and its label are hidden when the fan's record doesn't allow stopping the fan; when
// it does, they are visible in each mode but work in Manual mode alone.
void UpdateFanOff(bool allowed, FanChartMode mode) {
  pages::CControlBase* toggle = Control(node::kFanOff);
  pages::CControlBase* label = Control(node::kFanOffLabel);
  if (!allowed) {
    SetItemState(toggle, ItemState::Hidden);
    SetItemState(label, ItemState::Hidden);
    return;
  }
  // The label greys with its switch and never takes the pointer itself.
  SetItemState(toggle, EnabledIf(mode == FanChartMode::Manual));
  SetItemState(label, EnabledIf(mode == FanChartMode::Manual));
  // Has to follow the SetItemState call above, which lets the pointer through again when the label
  // becomes Normal.
  if (label != nullptr && label->View() != nullptr) label->View()->SetPointerEnabled(false);
}

// Copies the chart's fan-off flag to the check box and has it redraw its look. It doesn't decide
// whether the box can be used; UpdateFanOff does that.
void ShowFanOff(const CFanChartContainer& chart) {
  if (auto* toggle = static_cast<pages::CImageCheckBox*>(Control(node::kFanOff))) {
    toggle->on = chart.FanOff();
    toggle->ApplyStateColours();
  }
}

void SelectChart(size_t fan) {
  FanPageState& page = Page();
  for (size_t i = 0; i < fans::kFanCount; ++i)
    if (CFanChartContainer* chart = ChartOf(i)) chart->View()->SetVisible(false);
  // The index is changed before anything else is looked up, because Current, and with it
  // FocusModeButton, goes by it.
  page.current = fan;
  CFanChartContainer* chart = Current();
  if (chart == nullptr) return;
  chart->View()->SetVisible(true);
  chart->View()->BringToFront();
  FocusModeButton();
  ShowTypeSwitch(*chart);
  ShowFanOff(*chart);
  UpdateFanOff(chart->Record().fanOffAllowed != 0, chart->Mode());
}

// Keys and the pointer are kept from the page's controls while a fan button has the focus.
void EnableControls(bool enable) {
  ShowScale(enable);
  const ItemState state = EnabledIf(enable);
  CFanChartContainer* chart = Current();
  // The loop covers points 1 to 3. The first and last point are left as they are, and outside
  // Manual mode the points aren't touched at all.
  if (chart != nullptr && chart->Mode() == FanChartMode::Manual)
    for (size_t k = 1; k + 1 < kCurvePoints; ++k)
      if (toolkit::CView* point = chart->Points()->Point(k)) {
        SetItemState(static_cast<pages::CControlBase*>(point->Controller()), state);
      }
  // For the processor fan's two-point type the switch is hidden, and setting it to Normal or
  // Disabled here would bring it back into view.
  if (chart != nullptr && chart->TypeMark() != uint32_t(CurveMark::CpuTwoPoint)) SetItemState(node::kTypeSwitch, state);
  SetItemState(node::kUndo, state);
  SetItemState(node::kApply, state);
  for (NodeId button : kModeButtons) SetItemState(button, state);
  // Enabled again, the fan-off switch still works in Manual mode only.
  if (chart != nullptr && enable) {
    UpdateFanOff(chart->Record().fanOffAllowed != 0, chart->Mode());
  } else if (chart != nullptr && chart->Record().fanOffAllowed != 0) {
    // With the controls going off, the fan-off pair is greyed only if the record allows it;
    // otherwise it has to stay hidden.
    SetItemState(node::kFanOff, state);
    SetItemState(node::kFanOffLabel, state);
  }
}

// Both curves are converted back to values before they are compared, so a move too small to change
// a value doesn't count. On a chart 500 wide, x 200 and x 201 both come out as t 40.
bool CurveChanged(const CFanChartContainer& chart) {
  return FanCurveFromChart(chart.Record().manual) != FanCurveFromChart(CurveOfPoints(chart.GetPoints()));
}

// The dashboard draws the processor fan's curve too: it follows every change made here.
void DashboardChartRefresh() {
  if (auto* refresh = pages::FrontLinks().jxFanChartRefresh) refresh();
}

// Hands the selected chart's state to the fan settings: mode, points converted to values, control
// type and fan-off flag. The curve is passed in the other modes too, not just in Manual. Without
// the settings variable it stops before the trace and the dashboard refresh; a refusal by
// FanApplySettings shows in the trace alone.
void ApplyCurrent() {
  CFanChartContainer* chart = Current();
  if (chart == nullptr) return;
  chart->Redraw();
  const efi::FanCurve curve = FanCurveFromChart(CurveOfPoints(chart->GetPoints()));
  auto zfan = FanSettingsBytes();
  if (!zfan) return;
  // The mode is cast from the chart's enumeration to that of the fan settings, so the two must
  // keep the same numbers.
  const bool applied = fans::FanApplySettings(*zfan, chart->FanId(), FanMode(chart->Mode()), curve,
                                              CurveMark(chart->TypeMark()), chart->FanOff());
  // The board-information value of a fan's speed is numbered as the fan's id.
  engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: fan %u mode %u %a, %u RPM\n",
                            unsigned(chart->FanId()), unsigned(chart->Mode()), applied ? "applied" : "not applied",
                            unsigned(BoardInfoReadValue(int(chart->FanId()))));
  DashboardChartRefresh();
}

// The chart takes the fan's current record afresh: its Manual curve is raised to the record's
// limits, and in Manual mode the points move to it.
void ReloadChart(CFanChartContainer& chart, size_t fan) {
  // Works on a copy, so the limits below change what the chart gets and not the stored record.
  efi::FanRecord record = fans::Fans().Current()[fan];
  for (size_t i = 0; i < kCurvePoints; ++i) {
    // The limits are in value units, so they must be applied before the conversion to pixels. With
    // a minimum duty of 51, a stored duty of 30 is raised to 51.
    record.manual.t[i] = std::max(record.manual.t[i], record.manualT0);
    record.manual.d[i] = std::max(record.manual.d[i], record.minimumDuty);
  }
  // The last point is at full duty whatever the record says, so the curve ends at the top of the
  // chart.
  record.manual.d[kCurvePoints - 1] = kFullDuty;
  // The record must be in place before Restore, which takes the Manual curve from it.
  chart.Record() = FanRecordToChart(record);
  chart.Restore();
  chart.Redraw();
}

// Choosing a mode takes effect at once through ApplyCurrent, without the Apply button.
void ModeSelected(FanChartMode mode) {
  CFanChartContainer* chart = Current();
  if (chart == nullptr) return;
  const size_t fan = Page().current;
  if (mode == FanChartMode::Manual) {
    // The control type is selected before the record is read, so the curve shown is the one the
    // record holds after that call.
    fans::Fans().SelectControlType(chart->FanId(), CurveMark(chart->TypeMark()));
    const efi::FanCurve positions =
        ToChart(fans::Fans().Current()[fan].manual, kFanPageChartWidth, kFanPageChartHeight);
    chart->MovePoints(PointsOfCurve(positions));
  }
  chart->SetMode(mode);
  chart->Redraw();
  ShowFanOff(*chart);
  UpdateFanOff(chart->Record().fanOffAllowed != 0, mode);
  // Undo and Apply are offered in Manual mode alone, and then only if the chart is marked as
  // changed and its points differ in value from its record. ApplyCurrent leaves the two buttons as
  // they are set here.
  SetUndoApply(mode == FanChartMode::Manual && chart->Changed() && CurveChanged(*chart));
  ApplyCurrent();
}

// ---- Handlers ----------------------------------------------------------------------------------

bool Activation(const PageEvent& event) { return event.Is(pages::EventCode::Activate); }

// Activating a fan button brings up that fan's chart. Merely focusing it greys the other controls,
// and moving the focus away enables them again.
void FanButtonEvent(ItemDescriptor& descriptor, const PageEvent& event) {
  if (Activation(event)) {
    SelectChart(FanIndexOfDescriptor(descriptor, Page().buttons));
  } else if (event.Is(pages::EventCode::ButtonFocusIn)) {
    EnableControls(false);
  } else if (event.Is(pages::EventCode::ButtonFocusOut)) {
    SetItemState(node::kApply, ItemState::Normal);
    EnableControls(true);
  }
}

void ChartReleased(ItemDescriptor&, const PageEvent& event) {
  if (!Activation(event)) return;
  // Judges by the result, not by the movement: points dragged away and back to where they were
  // leave Undo and Apply disabled.
  if (CFanChartContainer* chart = Current()) SetUndoApply(CurveChanged(*chart));
}

// Changing the type is applied at once, unlike a moved point or the fan-off switch, which wait for
// Apply.
void TypeSwitched(ItemDescriptor& descriptor, const PageEvent&) {
  CFanChartContainer* chart = Current();
  if (chart == nullptr || descriptor.payload == nullptr) return;
  const auto* toggle = descriptor.payload->As<pages::SwitchPayload>();
  const bool threePoint = toggle != nullptr && toggle->value != 0;
  // The three-point type drops a fan-off setting, and does so before the settings are applied
  // below.
  if (threePoint) chart->SetFanOff(false);
  const CurveMark type = threePoint ? CurveMark::ThreePoint : CurveMark::TwoPoint;
  // Must come before ReloadChart, which reads the current record again and would otherwise show
  // the curve from before the change.
  fans::Fans().SelectControlType(chart->FanId(), type);
  chart->SetTypeMark(uint32_t(type));
  ReloadChart(*chart, Page().current);
  UpdateFanOff(chart->Record().fanOffAllowed != 0, chart->Mode());
  // ApplyPressed ignores events other than an activation, so one is made up for the call.
  ApplyPressed(descriptor, PageEvent::Of(pages::EventCode::Activate));
}

// Flips the flag on the chart and offers Undo and Apply; nothing goes to the fan settings until
// Apply is pressed. The chart is marked as changed because the points themselves haven't moved.
void FanOffToggled(ItemDescriptor&, const PageEvent& event) {
  CFanChartContainer* chart = Current();
  if (!Activation(event) || chart == nullptr) return;
  chart->SetFanOff(!chart->FanOff());
  ShowFanOff(*chart);
  chart->MarkChanged();
  SetUndoApply(true);
  chart->Redraw();
}

void ApplyPressed(ItemDescriptor&, const PageEvent& event) {
  CFanChartContainer* chart = Current();
  if (!Activation(event) || chart == nullptr) return;
  if (chart->Mode() == FanChartMode::Manual) chart->Commit();
  ApplyCurrent();
  // The focus moves to the mode button before Apply is disabled, as a disabled control can't hold
  // it. UndoPressed keeps the same order.
  FocusModeButton();
  SetUndoApply(false);
  chart->Redraw();
}

void UndoPressed(ItemDescriptor&, const PageEvent& event) {
  CFanChartContainer* chart = Current();
  if (!Activation(event) || chart == nullptr) return;
  // Outside Manual mode the points weren't open to editing, so there is nothing to restore.
  if (chart->Mode() == FanChartMode::Manual) chart->Restore();
  chart->Redraw();
  FocusModeButton();
  SetUndoApply(false);
}

// Goes back to the main page and the focus remembered for it. The fan page's tree stays built;
// FanPageRelease frees it. With no main page the button does nothing.
void ExitPressed(ItemDescriptor&, const PageEvent& event) {
  if (!Activation(event)) return;
  pages::GuiState& gui = pages::Gui();
  if (gui.mainPage == nullptr) return;
  pages::PageItemRefreshTexts(*gui.mainPage);
  pages::PageItemShow(gui.mainPage, gui.mainFocus);
}

// The board's fan driver calibrates while the signal is installed; the signal goes again at once,
// so that asking twice leaves no handles behind.
void SignalOptimize() {
  // A null handle asks the firmware to create a new one. The signal has no interface, so the first
  // null after the GUID is the empty interface and the second ends the argument list.
  efi::Handle handle = nullptr;
  if (efi::IsError(
          fw::Boot().InstallMultipleProtocolInterfaces(&handle, &efi::kFanOptimizeSignalGuid, nullptr, nullptr)))
    return;
  fw::Boot().UninstallMultipleProtocolInterfaces(handle, &efi::kFanOptimizeSignalGuid, nullptr, nullptr);
}

void OptimizeAll(ItemDescriptor&, const PageEvent& event) {
  if (!Activation(event)) return;
  SignalOptimize();
  // The records are read again after the signal, so that the charts show what the calibration
  // left. If that fails, the page carries on with the records already held.
  const bool loaded = LoadFans();
  engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: fans optimized, %a\n",
                            loaded ? "records reloaded" : "no fan settings");
  DashboardChartRefresh();
  pages::PageItemShow(Root(), nullptr);
  for (size_t fan = 0; fan < fans::kFanCount; ++fan) {
    CFanChartContainer* chart = ChartOf(fan);
    if (chart == nullptr) continue;
    const efi::FanRecord& record = fans::Fans().Current()[fan];
    // The mode is set before ReloadChart, because the points move to the new curve in Manual mode
    // alone.
    chart->SetMode(FanChartMode(record.mode));
    chart->SetFanOff(record.fanOff != 0);
    chart->SetTypeMark(record.curveMark);
    ReloadChart(*chart, fan);
  }
  FocusModeButton();
}

}  // namespace

efi::FanCurve FanCurveToChart(const efi::FanCurve& values, int32_t width, int32_t height) {
  return ToChart(values, width, height);
}

// Turns pixels back into values for the page's own chart size, with y 0 at the top as full duty
// 255 and the bottom edge as 0. A point a quarter of the way down is 75 percent, which gives duty
// 191. The positions are cast to signed numbers first, so a point below the bottom edge gives a
// negative percentage that is clamped to 0 rather than wrapping round.
efi::FanCurve FanCurveFromChart(const efi::FanCurve& positions) {
  efi::FanCurve values;
  for (size_t i = 0; i < kCurvePoints; ++i) {
    values.t[i] = uint32_t(std::max(0, Rounded(float(int32_t(positions.t[i])) * 100.0f / float(kFanPageChartWidth))));
    const int32_t percent =
        Rounded(float(kFanPageChartHeight - int32_t(positions.d[i])) * 100.0f / float(kFanPageChartHeight));
    values.d[i] = uint32_t(std::clamp(Rounded(float(percent) * float(kFullDuty) / 100.0f), 0, int32_t(kFullDuty)));
  }
  return values;
}

// Converts the five curves and copies the other fields unchanged, so limits such as the minimum
// duty stay in value units even in a chart's record. A curve added to the record needs a place in
// this list, or the chart would read its values as pixels.
efi::FanRecord FanRecordToChart(const efi::FanRecord& record) {
  efi::FanRecord chart = record;
  for (efi::FanCurve* curve : {&chart.standard, &chart.turbo, &chart.silent, &chart.spare, &chart.manual})
    *curve = ToChart(*curve, kFanPageChartWidth, kFanPageChartHeight);
  return chart;
}

// The key works on the two front pages alone, the Advanced root and the dashboard root. A link
// that isn't set counts as no match, and without a main page nothing opens.
void FanPageHotKey() {
  const pages::FrontEndLinks& links = pages::FrontLinks();
  PageItem* main = pages::Gui().mainPage;
  const bool advanced = links.advRoot != nullptr && main != nullptr && main == links.advRoot();
  const bool dashboard = links.jxRoot != nullptr && main != nullptr && main == links.jxRoot();
  if (advanced || dashboard) FanPageOpen();
}

void FanPageOpen() {
  FanPageState& page = Page();
  // A root here means that the page was opened before. Focus and hover are dropped first, since
  // they may still refer to views of the earlier tree.
  if (page.tree.Root() != nullptr && toolkit::CApplication::Exists()) {
    toolkit::CApplication::Instance().BroadcastClearFocusList();
    toolkit::CApplication::Instance().BroadcastForgetHover();
  }
  // The pointers belong to the earlier tree, so they are cleared before anything can fail. If the
  // page stays closed, ChartOf then gives null and the handlers that need a chart return.
  page.charts = {};
  page.buttons = {};
  if (!LoadFans()) {
    engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: no fan settings, the fan page stays closed\n");
    return;
  }
  if (!Build()) return;
  pages::PageItemShow(Root(), page.buttons[0] != nullptr ? page.buttons[0]->descriptor : nullptr);
  Focus(node::kFanButton);
  SelectChart(0);
  for (size_t fan = 0; fan < fans::kFanCount; ++fan) {
    if (CFanChartContainer* chart = ChartOf(fan)) {
      chart->SetMode(FanChartMode(fans::Fans().Current()[fan].mode));
      chart->SetFanOff(fans::Fans().Current()[fan].fanOff != 0);
    }
  }
  // SelectChart ran before the loop gave the charts their mode and fan-off flag, so the focus and
  // the switches that depend on them are set once more.
  if (CFanChartContainer* chart = Current()) {
    FocusModeButton();
    ShowTypeSwitch(*chart);
    ShowFanOff(*chart);
    UpdateFanOff(chart->Record().fanOffAllowed != 0, chart->Mode());
  }
  SetUndoApply(false);
  ShowScale(true);
  engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: fan page shown\n");
}

// Frees the tree, clears the pointers into it and goes back to fan 0. The state object itself
// remains, so FanPageOpen can build the page again.
void FanPageRelease() {
  FanPageState& page = Page();
  page.tree.Release();
  page.charts = {};
  page.buttons = {};
  page.current = 0;
  fans::FanSettingsUnpublish();
}

}  // namespace vorn::features
