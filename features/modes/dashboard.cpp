// The dashboard's behaviour: its run-time texts, the show and leave of the page, the readings the
// timer refreshes, the fans and the charts, the tuning dial, the memory profile, and the boot
// priority list with the order it hands back.
#include "features/modes/dashboard.h"

#include <algorithm>

#include "core/boot/boot_options.h"
#include "core/hii/hii_protocols.h"
#include "core/hii/hii_strings.h"
#include "core/platform/platform_hooks.h"
#include "core/trace/trace.h"
#include "core/util/text.h"
#include "core/variables/board_item_control.h"
#include "core/variables/setup_variable.h"
#include "core/variables/var_cache.h"
#include "core/variables/var_cache_state.h"
#include "features/board/board_info.h"
#include "features/board/fan_settings.h"
#include "features/board/hii_text.h"
#include "features/dialogs/boot_menu_popup.h"
#include "features/modes/advanced_mode.h"
#include "features/modes/boot_priority.h"
#include "features/modes/dashboard_parts.h"
#include "pages/events/dialog_stores.h"
#include "pages/front/front_links.h"
#include "pages/front/gui_state.h"
#include "pages/tree/node_data.h"
#include "pages/tree/page_template.h"
#include "pages/tree/page_walks.h"
#include "pages/widgets/controls/animated_image.h"
#include "pages/widgets/controls/movable_image_item.h"
#include "platform/uefi/protocols/board_sensors.h"
#include "resources/picture_ids.h"
#include "resources/string_tokens.h"
#include "toolkit/view/view.h"

namespace vorn::features {
namespace {

using pages::ItemDescriptor;
using pages::NodeId;
using pages::PageEvent;
using pages::PageItem;
using namespace dash_node;
namespace str = strings;

// "Setup" byte 245: 1 keeps the SATA lines off the dashboard.
constexpr uint32_t kHideStorageByte = 245;
constexpr uint8_t kHideStorage = 1;

// The readings the timer refreshes in turn: board item, label and value tokens. The first entries,
// as many as the board has dashboard fans, are also the fan rows.
struct InfoEntry {
  int item;
  efi::StringId label;
  efi::StringId value;
};
constexpr InfoEntry kInfoTable[] = {
    {board_item::kFan1, str::kDashCpuFanLabel, str::kDashCpuFanValue},
    {board_item::kFan2, str::kDashChassisFanLabel, str::kDashChassisFanValue},
    {board_item::kCoreVoltage, str::kDashCoreVoltage, str::kDashCoreVoltageValue},
    {board_item::kBoardTemperature, str::kDashBoardTemperature, str::kDashBoardTemperatureValue},
};
constexpr uint32_t kTicksPerHistorySample = std::size(kInfoTable);
// BoardInfoReadValue's processor temperature.
constexpr int kCpuTemperatureValue = 4;

constexpr efi::StringId kDimmTokens[] = {str::kDashDimm0, str::kDashDimm1, str::kDashDimm2, str::kDashDimm3,
                                         str::kDashDimm4, str::kDashDimm5, str::kDashDimm6, str::kDashDimm7};
// "SATA Information": the storage provider's lines, the four SATA ports and the M.2 slot.
constexpr efi::StringId kStorageTokens[] = {str::kDashSataPort1, str::kDashSataPort2, str::kDashSataPort3,
                                            str::kDashSataPort4, str::kDashSataPort5};

// The tuning modes: label, dial pictures (by offset from the first) and label colour.
constexpr uint32_t kModeColours[] = {0xFF6CE55A, 0xFFFFFFFF, 0xFFFF0037, 0xFF1CECFE};
constexpr pages::Attr kLabelColours[] = {pages::Attr::TextColour, pages::Attr::FocusedTextColour,
                                         pages::Attr::HoverTextColour, pages::Attr::HoverFocusedTextColour};

// The fan chart's drawing area (design pixels) and the scales of its points.
constexpr int32_t kFanChartWidth = 236;
constexpr int32_t kFanChartHeight = 143;
constexpr int32_t kFullTemperature = 100;
constexpr int32_t kFullDuty = 255;
// Fans below this speed spin slowly; the animated picture's speed modes.
constexpr uint64_t kSlowFanSpeed = 1000;
constexpr uint8_t kFastFan = 0;
constexpr uint8_t kSlowFan = 1;
constexpr uint8_t kWaveSpeed = 5;

// The sizes of the panels when Switch all gives the boot list the whole column.
struct PanelSizes {
  int32_t tuningHeight, bootY, bootHeight, listHeight;
};
constexpr PanelSizes kSplitPanels{228, 230, 311, 245};
constexpr PanelSizes kBootOnly{0, 0, 541, 473};

PageItem* Find(NodeId id) { return Dash().root != nullptr ? pages::PageItemFindById(*Dash().root, id) : nullptr; }

void SetText(efi::StringId token, std::u16string_view text) {
  (void)HiiSetStringPrintf(engine::EnginePackage(), token, u"%s", text);
}
std::u16string OwnString(efi::StringId token) {
  return engine::HiiStringGet(engine::EnginePackage(), token).value_or(std::u16string());
}

// Replaces (or adds) an attribute of a node and hands the list to its control, if it has one.
void SetAttribute(PageItem& node, pages::Attr id, pages::AttrValue value, size_t width = sizeof(uint32_t)) {
  const std::span<const uint8_t> bytes(value.bytes, width);
  auto found = std::find_if(node.attributes.begin(), node.attributes.end(),
                            [&](const pages::AttributeRecord& record) { return record.id == id; });
  if (found != node.attributes.end())
    found->value.assign(bytes.begin(), bytes.end());
  else
    pages::AttributeRecordAppend(node.attributes, id, bytes);
  if (pages::CControlBase* control = node.widget.get()) control->ApplyAttributes(node.attributes);
}
template <class Record>
void PointAt(PageItem& node, pages::Attr id, const Record* record) {
  SetAttribute(node, id, pages::ChartRecordAttribute(record), sizeof(uintptr_t));
}

void RefreshAndApply(PageItem* node) {
  if (node == nullptr) return;
  pages::PageItemRefreshTexts(*node);
  node->RaiseUpdate(pages::PendingUpdate::Value);
  pages::PageItemApplyUpdates(*node);
}

pages::CAnimatedImage* AnimationOf(PageItem* node) {
  if (node == nullptr || node->nodeKind != pages::NodeKind::AnimatedImage) return nullptr;
  return static_cast<pages::CAnimatedImage*>(node->widget.get());
}
pages::CMovableImageItem* MovableOf(PageItem* node) {
  if (node == nullptr || node->nodeKind != pages::NodeKind::MovableImage) return nullptr;
  return static_cast<pages::CMovableImageItem*>(node->widget.get());
}

pages::CChartControl* ChartOf(NodeId id) {
  PageItem* node = Find(id);
  if (node == nullptr || node->nodeKind != pages::NodeKind::Chart) return nullptr;
  return static_cast<pages::CChartControl*>(node->widget.get());
}

// ---- Run-time texts ------------------------------------------------------------------------------

void SetBoardText(efi::StringId token, int item, std::u16string_view prefix = {}) {
  const BoardText reading = BoardInfo().getText(item);
  if (reading.outcome != BoardText::Outcome::Text) return;
  (void)HiiSetStringPrintf(engine::EnginePackage(), token, u"%s%s", std::u16string(prefix), reading.text);
}

void FillStaticTexts() {
  SetBoardText(str::kDashFirmwareLine, board_item::kFirmwareIdentity);
  SetBoardText(str::kDashProcessorLine, board_item::kProcessorName);
  SetBoardText(str::kDashSpeedLine, board_item::kCpuFrequency, OwnString(str::kDashSpeedLabel));
  SetBoardText(str::kDashMemoryLine, board_item::kMemorySummary, OwnString(str::kDashMemoryLabel));
  const size_t slots = std::min<size_t>(BoardInfo().dimmSlotCount, std::size(kDimmTokens));
  for (size_t slot = 0; slot < slots; ++slot) SetText(kDimmTokens[slot], BoardInfo().dimmText(uint8_t(slot)));
  const size_t lines = std::min<size_t>(BoardInfo().storageLineCount, std::size(kStorageTokens));
  for (size_t line = 0; line < lines; ++line) {
    const std::u16string& text = BoardInfo().storageLineText(line);
    SetText(kStorageTokens[line], text);
    const std::u16string plain = engine::StripColorEscapes(text);
    engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: dashboard storage line %s\n",
                              std::u16string_view(plain));
  }
}

// ---- Fans and charts -----------------------------------------------------------------------------

size_t FanCount() { return std::min<size_t>(BoardInfo().dashboardFanCount, std::size(kInfoTable)); }

std::optional<size_t> FanSlot(int item) {
  if (item < board_item::kFan1 || item > board_item::kFanSpare) return std::nullopt;
  return size_t(item - board_item::kFan1);
}

void BuildFanRows() {
  PageItem* rows = Find(kFanRows);
  if (rows == nullptr) return;
  for (size_t i = 0; i < FanCount(); ++i)
    pages::PageItemAppendChild(*rows, DashboardFanRow(kInfoTable[i].label, kInfoTable[i].value));
  pages::PageItemApplyAttributeTable(*rows, DashboardLook());
}

// A stopped fan shows the still picture; a turning one the slow or fast spin.
void FanAnimate(bool run) {
  PageItem* rows = Find(kFanRows);
  if (rows == nullptr) return;
  size_t fan = 0;
  for (auto& row : rows->children) {
    if (row->nodeId != kFanRow || fan >= FanCount()) continue;
    const std::optional<size_t> slot = FanSlot(kInfoTable[fan++].item);
    const uint64_t speed = slot ? Dash().fanSpeeds[*slot] : 0;
    pages::CAnimatedImage* fanPicture = AnimationOf(pages::PageItemFindById(*row, kFanPicture));
    if (fanPicture == nullptr) continue;
    if (run && speed != 0) {
      fanPicture->stillPicture = 0;
      fanPicture->fixedPicture = 0;
      fanPicture->SetSpeedMode(speed < kSlowFanSpeed ? kSlowFan : kFastFan);
      fanPicture->SetRunning(true);
    } else {
      fanPicture->SetRunning(false);
      if (speed == 0) fanPicture->stillPicture = pictures::kFanStopped;
    }
  }
}

// The two waves play their 28 frames while the dashboard shows.
void WaveFrame(pages::CAnimatedImage& image, uint16_t first, uint64_t tick) {
  image.fixedPicture = uint16_t(first + tick % pictures::kDashboardWaveBottomFrames);
}
void WaveBottomFrame(pages::CAnimatedImage& image, uint64_t tick) {
  WaveFrame(image, pictures::kDashboardWaveBottom, tick);
}
void WaveTopFrame(pages::CAnimatedImage& image, uint64_t tick) { WaveFrame(image, pictures::kDashboardWaveTop, tick); }

void WavesRun(bool run) {
  struct Wave {
    NodeId node;
    uint16_t first;
    pages::CAnimatedImage::FrameCallback frame;
  };
  const Wave waves[] = {{kWaveBottom, pictures::kDashboardWaveBottom, WaveBottomFrame},
                        {kWaveTop, pictures::kDashboardWaveTop, WaveTopFrame}};
  for (const Wave& wave : waves) {
    pages::CAnimatedImage* image = AnimationOf(Find(wave.node));
    if (image == nullptr) continue;
    image->rotate = false;
    image->fixedPicture = wave.first;
    image->frameCallback = wave.frame;
    image->SetSpeedMode(kWaveSpeed);
    image->SetRunning(run);
  }
}

// The processor fan's curve in the chart's pixels: temperature across, duty up.
void FanChartPrepare() {
  DashState& dash = Dash();
  const fans::FanRecord& cpu = fans::Fans().Current()[0];
  const fans::FanCurve* curve = fans::CurveFor(cpu, fans::FanMode(cpu.mode));
  dash.fanCurve = pages::ChartCurveBlock{};
  if (curve == nullptr) return;
  pages::ChartPointSet& set = dash.fanCurve.sets[0];
  for (size_t i = 0; i < pages::kChartCurvePoints; ++i) {
    const auto t = int32_t(std::min<uint32_t>(curve->t[i], kFullTemperature));
    const auto d = int32_t(std::min<uint32_t>(curve->d[i], kFullDuty));
    set.x[i] = t * kFanChartWidth / kFullTemperature;
    set.y[i] = kFanChartHeight - d * kFanChartHeight / kFullDuty;
  }
}

}  // namespace

void DashboardFanChartRefresh() {
  FanChartPrepare();
  if (PageItem* chart = Find(kFanChart)) {
    PointAt(*chart, pages::kChartCurveBlock, &Dash().fanCurve);
    if (chart->View() != nullptr) chart->View()->SetRenderDirty();
  }
}

namespace {

void ChartsPrepare() {
  if (PageItem* history = Find(kHistoryChart)) PointAt(*history, pages::kChartCurveHeader, &Dash().historyStyle);
  if (PageItem* chart = Find(kFanChart)) {
    FanChartPrepare();
    PointAt(*chart, pages::kChartCurveBlock, &Dash().fanCurve);
    PointAt(*chart, pages::kChartCurveHeader, &Dash().fanChartStyle);
  }
}

void HistoryAppend() {
  if (pages::CChartControl* chart = ChartOf(kHistoryChart)) {
    const uint64_t reading = BoardInfoReadValue(kCpuTemperatureValue);
    chart->PushReading(uint16_t(std::min<uint64_t>(reading, UINT16_MAX)));
    chart->View()->SetRenderDirty();
  }
}

// ---- Memory profile ------------------------------------------------------------------------------

// The memory profiles the provider offers, by its support answer, each followed by "off"; without
// a provider (or with an answer it should not give) only "off".
constexpr uint8_t kProfilesBoth = 3;
uint8_t ProfileSupport() {
  const efi::MemoryProfileProtocol* profiles = BoardMemoryProfiles();
  const uint8_t answer = profiles != nullptr ? profiles->Support() : 0;
  return answer <= kProfilesBoth ? answer : 0;
}
std::vector<efi::StringId> ProfileOptions(uint8_t support) {
  switch (support) {
    case 1: return {str::kDashMemoryProfile1, str::kDashMemoryProfileOff};
    case 2: return {str::kDashMemoryProfile2, str::kDashMemoryProfileOff};
    case kProfilesBoth: return {str::kDashMemoryProfile1, str::kDashMemoryProfile2, str::kDashMemoryProfileOff};
    default: return {str::kDashMemoryProfileOff};
  }
}
uint16_t ProfileOffIndex(uint8_t support) { return uint16_t(ProfileOptions(support).size() - 1); }

// The provider's description of its selection, read up to a sane length; "off" in our own words.
constexpr size_t kProfileDescriptionLimit = 128;
std::u16string ProfileDescription() {
  const efi::MemoryProfileProtocol* profiles = BoardMemoryProfiles();
  const efi::Char16* text = profiles != nullptr ? profiles->Description() : nullptr;
  std::u16string description;
  for (size_t i = 0; text != nullptr && i < kProfileDescriptionLimit && text[i] != 0; ++i) description += text[i];
  const std::u16string off = OwnString(str::kDashMemoryProfileOff);
  return description.empty() || description == u"Disabled" ? off : description;
}

pages::OptionListPayload* MemoryProfileList() {
  PageItem* node = Find(kMemoryProfileList);
  if (node == nullptr || node->descriptor == nullptr || !node->descriptor->payload) return nullptr;
  return node->descriptor->payload->As<pages::OptionListPayload>();
}

void MemoryProfileShow(pages::OptionListPayload& list, uint16_t index, std::u16string_view text) {
  list.currentIndex = std::min<uint16_t>(index, uint16_t(list.Count() - 1));
  list.titleToken = list.optionTokens[list.currentIndex];
  SetText(str::kDashMemoryProfileText, text);
  for (const NodeId node : {kMemoryProfileList, kMemoryProfileText})
    if (PageItem* item = Find(node)) item->RaiseUpdate(pages::PendingUpdate::Value);
}

void MemoryProfilePrepare() {
  PageItem* node = Find(kMemoryProfileList);
  if (node == nullptr || node->descriptor == nullptr || !node->descriptor->payload) return;
  node->valueKind = pages::ValueKind::Options;
  pages::ElementPayload& payload = *node->descriptor->payload;
  payload.extra = pages::OptionListPayload{.optionTokens = ProfileOptions(ProfileSupport()),
                                           .handler = DashboardMemoryProfileChange};
}

// ---- Boot list ------------------------------------------------------------------------------------

std::vector<uint16_t> CachedBootOrder() {
  std::vector<uint16_t> order;
  const Result<engine::VarCacheEntry> copy = engine::VarCacheCopyOut(engine::Index(engine::SetupVariable::BootOrder));
  if (!copy || !copy->HasData()) return order;
  ByteReader in(copy->View());
  while (in.Remaining() >= sizeof(uint16_t)) order.push_back(*in.U16());
  return order;
}

bool ListShows(uint16_t number) {
  const engine::BootOptionRecord* option = engine::BootOptionFind(number);
  return option != nullptr && !option->IsHidden();
}

void FreeBootList() {
  PageItem* list = Find(kBootList);
  if (list == nullptr) return;
  pages::PageItemDropWidgets(*list);
  list->children.clear();
}

}  // namespace

// ---- Tuning --------------------------------------------------------------------------------------

TuningPlatform TuningPlatformOfBoard() {
  TuningPlatform platform;
  if (efi::IsError(engine::PlatformTypeRead(&platform.type, &platform.flag))) platform = {};
  platform.signatureMatch = engine::CpuSignatureMatch();
  return platform;
}

namespace {

void SetMode(uint8_t mode) {
  DashState& dash = Dash();
  dash.tuningMode = mode;
  dash.tuningSelected = mode;
  DashboardTuningRefresh();
  engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: tuning mode %u picked\n", unsigned(mode));
}

void ShowTuning(uint8_t mode) {
  if (PageItem* label = Find(kTuningLabel)) {
    if (label->descriptor != nullptr && label->descriptor->payload)
      label->descriptor->payload->token = efi::StringId(str::kDashModePowerSaving + mode);
    for (const pages::Attr id : kLabelColours) SetAttribute(*label, id, kModeColours[mode % std::size(kModeColours)]);
  }
}

// The dials show the mode's pictures; the big one moves to its new picture when asked.
void ShowDials(uint8_t mode, bool animate) {
  const struct {
    NodeId node;
    uint16_t first;
  } dials[] = {{kBigDial, pictures::kDashboardDialBig}, {kSmallDial, pictures::kDashboardDialSmall}};
  for (const auto& dial : dials) {
    const auto picture = uint16_t(dial.first + mode);
    PageItem* node = Find(dial.node);
    if (node == nullptr) continue;
    SetAttribute(*node, pages::Attr::NormalPicture, picture, sizeof(uint16_t));
    if (pages::CMovableImageItem* image = MovableOf(node)) {
      image->SetImageId(picture);
      if (animate && dial.node == kBigDial) image->StartMoveAnimation();
    }
  }
}

// ---- Panels --------------------------------------------------------------------------------------

void SetBox(PageItem* node, std::optional<int32_t> y, int32_t height) {
  if (node == nullptr) return;
  const pages::DesignScale& scale = pages::CurrentDesignScale();
  if (y) SetAttribute(*node, pages::Attr::Y, scale.Y(*y));
  SetAttribute(*node, pages::Attr::Height, scale.Y(height));
  if (toolkit::CView* view = node->View()) {
    if (y) view->SetY(scale.Y(*y));
    view->SetHeight(scale.Y(height));
  }
}

void ApplyPanelSizes(const PanelSizes& sizes, bool tuningShown) {
  if (PageItem* tuning = Find(kTuningPanel)) {
    SetBox(tuning, std::nullopt, sizes.tuningHeight);
    if (toolkit::CView* view = tuning->View()) view->SetVisible(tuningShown);
  }
  SetBox(Find(kBootPanel), sizes.bootY, sizes.bootHeight);
  SetBox(Find(kBootList), std::nullopt, sizes.listHeight);
}

void CallLink(void (*link)()) {
  if (link != nullptr) link();
}
bool IsActivation(const PageEvent& event) { return event.Is(pages::EventCode::Activate); }

}  // namespace

DashState& Dash() {
  static DashState& state = *new DashState;  // released by the front end, never at exit
  return state;
}

// ---- Building and showing -------------------------------------------------------------------------

void DashboardInit() {
  DashState& dash = Dash();
  FillStaticTexts();
  OcModeDetectCustom();
  DashboardTuningRead();

  const auto switches = engine::BoardItemControlRead();
  uint8_t hideStorage = 0;
  const bool storageKnown = engine::VarCacheGetValue(engine::Index(engine::SetupVariable::Setup), kHideStorageByte,
                                                     MutableBytes(&hideStorage, 1))
                                .ok();
  auto root = DashboardBuildTree(switches && switches->boardItemGui != 0, storageKnown && hideStorage == kHideStorage);
  if (!root) {
    engine::TraceDebugMessage(engine::trace_level::kError, "Vorn setup: the dashboard was not built (%r)\n",
                              root.status());
    return;
  }
  dash.root = std::move(*root);
  ChartsPrepare();
  MemoryProfilePrepare();
  if (auto faq = DashboardBuildFaqPopup()) dash.faqPopup = std::move(*faq);
  BuildFanRows();
}

void DashboardShow() {
  DashState& dash = Dash();
  if (dash.root == nullptr) return;
  if (dash.pageBuilt) FreeBootList();
  DashboardBuildBootList();
  DashboardMemoryProfileRefresh(false);
  OcModeDetectCustom();
  DashboardTuningRead();

  pages::PageItemRefreshTexts(*dash.root);
  dash.root->RaiseUpdate(pages::PendingUpdate::Value);
  pages::PageItemShow(dash.root.get(), nullptr);
  if (PageItem* list = Find(kBootList)) ReorderTagsApply(*list);

  DashboardFanChartRefresh();
  FanAnimate(true);
  DashboardTuningRefresh();
  WavesRun(true);
  pages::Gui().mainPage = dash.root.get();
  pages::Gui().mainFocus = dash.root->descriptor;
  dash.pageBuilt = true;
  engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: dashboard shown, %d boot options listed\n",
                            int(dash.bootListShown.size()));
}

void DashboardLeave() {
  DashState& dash = Dash();
  FanAnimate(false);
  WavesRun(false);
  DashboardCommitBootOrder();
  if (dash.tuningModeCount != 0) (void)OcModeSet(dash.tuningMode);

  AdvState& adv = Adv();
  if (adv.root == nullptr) return;
  pages::Gui().mainFocus = adv.focusItem != nullptr ? adv.focusItem : adv.root->descriptor;
  pages::PageItemShow(adv.root.get(), pages::Gui().mainFocus);
  if (adv.currentList != nullptr) {
    pages::PageItemRefreshTexts(*adv.currentList);
    pages::PageItemApplyUpdates(*adv.currentList);
  }
  adv.root->RaiseUpdate(pages::PendingUpdate::Value);
  pages::Gui().mainPage = adv.root.get();
  engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: back to the Advanced mode\n");
}

void DashboardToggleKey() {
  DashState& dash = Dash();
  PageItem* shown = pages::GuiShownPage();
  if (shown == nullptr) return;
  if (shown == Adv().root.get()) {
    dash.savedFocus = pages::Gui().mainFocus;
    DashboardShow();
  } else if (shown == dash.root.get()) {
    pages::Gui().mainFocus = dash.savedFocus;
    DashboardLeave();
  }
}

// ---- The timer -----------------------------------------------------------------------------------

void DashboardInfoTick(ItemDescriptor&) {
  DashState& dash = Dash();
  if (dash.root == nullptr || pages::GuiShownPage() != dash.root.get()) return;
  if (dash.infoIndex >= std::size(kInfoTable)) dash.infoIndex = 0;
  const InfoEntry& entry = kInfoTable[dash.infoIndex];
  const BoardText reading = BoardInfo().getText(entry.item);
  if (reading.outcome == BoardText::Outcome::Text) {
    SetText(entry.value, reading.text);
    if (const std::optional<size_t> slot = FanSlot(entry.item)) dash.fanSpeeds[*slot] = reading.raw;
  }
  for (const NodeId box : {kFanRows, kTemperatureBox, kVoltageBox}) RefreshAndApply(Find(box));

  if (++dash.infoIndex == kTicksPerHistorySample) {
    FanAnimate(true);
    HistoryAppend();
    SetBoardText(str::kDashCpuTemperatureValue, board_item::kCpuTemperature);
    RefreshAndApply(Find(kTemperatureText));
  }
}

// ---- Tuning --------------------------------------------------------------------------------------

// A failed read leaves the first mode and no count, so the dial neither steps nor writes.
void DashboardTuningRead() {
  DashState& dash = Dash();
  const Result<uint8_t> mode = OcModeGet();
  if (!mode) {
    dash.tuningMode = 0;
    dash.tuningModeCount = 0;
    return;
  }
  dash.tuningModeCount = kOcModeCount;
  dash.tuningMode = std::min<uint8_t>(*mode, kOcModeCount - 1);
  engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: tuning mode %u read\n", unsigned(dash.tuningMode));
}

void DashboardTuningRefresh() {
  DashState& dash = Dash();
  if (dash.tuningSelected == DashState::kNoMode) {
    DashboardTuningRead();
    dash.tuningSelected = dash.tuningMode;
    dash.tuningShown = dash.tuningMode;
    ShowTuning(dash.tuningMode);
    ShowDials(dash.tuningMode, false);
  } else if (dash.tuningMode != dash.tuningShown) {
    ShowTuning(dash.tuningMode);
    ShowDials(dash.tuningMode, true);
    dash.tuningShown = dash.tuningMode;
  } else {
    ShowDials(dash.tuningMode, false);
  }
  for (const NodeId node : {kTuningLabel, kBigDial, kSmallDial}) RefreshAndApply(Find(node));
}

namespace {
bool Restricted(const TuningPlatform& platform) {
  return (platform.type == 1 && platform.flag == 1) || (platform.type >= 2 && platform.type <= 4);
}
bool SkipsPowerSaving(const TuningPlatform& platform) { return platform.type == 3 || platform.signatureMatch; }
uint8_t TopMode(uint8_t count, const TuningPlatform& platform) {
  const uint8_t below = Restricted(platform) ? 3 : 2;
  return count > below ? uint8_t(count - below) : 0;
}
}  // namespace

uint8_t TuningNext(uint8_t mode, uint8_t count, const TuningPlatform& platform) {
  uint8_t next = mode < TopMode(count, platform) ? uint8_t(mode + 1) : 0;
  if (next == 0 && SkipsPowerSaving(platform)) next = 1;
  return next;
}

uint8_t TuningPrev(uint8_t mode, uint8_t count, const TuningPlatform& platform) {
  if (mode == 0) return TopMode(count, platform);
  uint8_t prev = mode - 1;
  if (mode == 1 && SkipsPowerSaving(platform)) {
    prev = 2;
    if (Restricted(platform)) prev = 1;
  }
  return prev;
}

void DashboardTuningNext(ItemDescriptor&, const PageEvent& event) {
  const DashState& dash = Dash();
  if (!IsActivation(event) || dash.tuningModeCount == 0) return;
  SetMode(TuningNext(dash.tuningMode, dash.tuningModeCount, TuningPlatformOfBoard()));
}

void DashboardTuningPrev(ItemDescriptor&, const PageEvent& event) {
  const DashState& dash = Dash();
  if (!IsActivation(event) || dash.tuningModeCount == 0) return;
  SetMode(TuningPrev(dash.tuningMode, dash.tuningModeCount, TuningPlatformOfBoard()));
}

// ---- Memory profile ------------------------------------------------------------------------------

void DashboardMemoryProfileRefresh(bool forceDisabled) {
  pages::OptionListPayload* list = MemoryProfileList();
  if (list == nullptr) return;
  const uint8_t support = ProfileSupport();
  list->optionTokens = ProfileOptions(support);
  if (forceDisabled || support == 0) {
    MemoryProfileShow(*list, ProfileOffIndex(support), OwnString(str::kDashMemoryProfileOff));
    return;
  }
  const uint8_t selection = BoardMemoryProfiles()->Selection();
  MemoryProfileShow(*list, selection == efi::kMemoryProfileOff ? ProfileOffIndex(support) : selection,
                    ProfileDescription());
}

void DashboardMemoryProfileChange(ItemDescriptor& descriptor, const PageEvent&) {
  pages::Gui().mainFocus = &descriptor;
  pages::OptionListPayload* list = MemoryProfileList();
  if (list == nullptr) return;
  const uint8_t support = ProfileSupport();
  const uint16_t index = list->currentIndex;
  if (const efi::MemoryProfileProtocol* profiles = BoardMemoryProfiles()) (void)profiles->Select(uint8_t(index));
  MemoryProfileShow(*list, index,
                    index == ProfileOffIndex(support) ? OwnString(str::kDashMemoryProfileOff) : ProfileDescription());
  if (PageItem* main = pages::Gui().mainPage) {
    pages::PageItemRefreshTexts(*main);
    pages::PageItemApplyUpdates(*main);
  }
}

// ---- Boot list ------------------------------------------------------------------------------------

void DashboardBuildBootList() {
  DashState& dash = Dash();
  PageItem* list = Find(kBootList);
  dash.bootListShown.clear();
  pages::GuiDialogStores().pendingBootOrder.clear();
  if (list == nullptr) return;
  dash.bootListShown = BootPriorityShown(CachedBootOrder(), ListShows);
  for (const uint16_t number : dash.bootListShown) {
    const engine::BootOptionRecord& option = *engine::BootOptionFind(number);
    pages::PageItemAppendChild(
        *list, DashboardBootItem(number, engine::BootOptionDisplayName(option), BootOptionIconIndex(option)));
  }
  // The list reports the order of its rows' tags, the shown option numbers.
  pages::GuiDialogStores().pendingBootOrder = dash.bootListShown;
  pages::PageItemApplyAttributeTable(*list, DashboardLook());
  list->RaiseUpdate(pages::PendingUpdate::Rebuild);
}

void DashboardCommitBootOrder() {
  DashState& dash = Dash();
  std::vector<uint16_t>& pending = pages::GuiDialogStores().pendingBootOrder;
  if (dash.bootListShown.empty() || pending.size() != dash.bootListShown.size()) return;
  const std::vector<uint16_t> order = CachedBootOrder();
  const Result<std::vector<uint16_t>> merged = BootPriorityMerge(order, dash.bootListShown, pending);
  if (!merged) {
    engine::TraceDebugMessage(engine::trace_level::kError, "Vorn setup: the dragged boot order was not taken (%r)\n",
                              merged.status());
    return;
  }
  if (*merged == order) return;
  const Bytes bytes(reinterpret_cast<const uint8_t*>(merged->data()), merged->size() * sizeof(uint16_t));
  const Result<void> written = engine::VarBufferWrite(engine::EngineVariables().working,
                                                      engine::Index(engine::SetupVariable::BootOrder), 0, bytes);
  if (!written) return;
  engine::EngineVariables().settingChangedFlag = true;
  // What the list shows now is the cached order.
  dash.bootListShown = pending;
  engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: dashboard boot order taken over\n");
}

void DashboardTakeOver() {
  DashState& dash = Dash();
  if (dash.root == nullptr || pages::Gui().mainPage != dash.root.get()) return;
  DashboardCommitBootOrder();
  if (dash.tuningModeCount != 0) (void)OcModeSet(dash.tuningMode);
}

void DashboardBootListEvent(ItemDescriptor& descriptor, const PageEvent& event) {
  pages::Gui().mainFocus = &descriptor;
  const std::vector<uint16_t>& pending = pages::GuiDialogStores().pendingBootOrder;
  if (!event.order.empty() && !pending.empty())
    engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: dashboard boot list dragged, Boot%04x first\n",
                              unsigned(pending.front()));
}

void DashboardSwitchAll(ItemDescriptor& descriptor, const PageEvent& event) {
  if (!IsActivation(event)) return;
  DashState& dash = Dash();
  dash.bootListExpanded = !dash.bootListExpanded;
  ApplyPanelSizes(dash.bootListExpanded ? kBootOnly : kSplitPanels, !dash.bootListExpanded);
  if (PageItem* list = Find(kBootList); list != nullptr && list->View() != nullptr) {
    list->View()->SetX(list->View()->X());  // keeps its column; the layout runs on the next pass
    list->View()->InvalidateBounds();
  }
  pages::Gui().mainFocus = &descriptor;
}

// ---- Buttons -------------------------------------------------------------------------------------

// The button always opens the boot menu; only the F8 key asks the board's switch first.
void DashboardBootMenuButton(ItemDescriptor&, const PageEvent& event) {
  if (IsActivation(event)) BootMenuOpen();
}
void DashboardDefaultButton(ItemDescriptor&, const PageEvent& event) {
  if (IsActivation(event)) CallLink(pages::FrontLinks().hotKeyLoadDefaults);
}
void DashboardSaveExitButton(ItemDescriptor&, const PageEvent& event) {
  if (IsActivation(event)) CallLink(pages::FrontLinks().hotKeySave);
}
void DashboardAdvancedButton(ItemDescriptor&, const PageEvent& event) {
  if (!IsActivation(event)) return;
  pages::Gui().mainFocus = Dash().savedFocus;
  DashboardLeave();
}

void DashboardLanguageButtonEvent(ItemDescriptor& descriptor, const PageEvent& event) {
  LanguageButtonEvent(Dash().root.get(), descriptor, event);
}

void DashboardFaqButtonEvent(ItemDescriptor& descriptor, const PageEvent& event) {
  FaqPopupEvent(Dash().faqPopup.get(), pages::Gui().mainPage, descriptor, event);
}

void DashboardRelease() {
  DashState& dash = Dash();
  for (pages::PageItemPtr* tree : {&dash.faqPopup, &dash.root}) {
    if (*tree == nullptr) continue;
    pages::PageWalksForget(**tree);
    pages::PageItemDropWidgets(**tree);
    tree->reset();
  }
  dash = DashState{};
}

}  // namespace vorn::features
