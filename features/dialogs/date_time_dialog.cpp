#include "features/dialogs/date_time_dialog.h"

#include "core/trace/trace.h"
#include "core/variables/board_item_control.h"
#include "features/dialogs/dialog_look.h"
#include "features/dialogs/dialog_tree.h"
#include "pages/events/event_roles.h"
#include "pages/front/front_links.h"
#include "pages/front/gui_state.h"
#include "pages/tree/node_data.h"
#include "pages/tree/page_walks.h"
#include "platform/services/firmware.h"
#include "resources/string_tokens.h"
#include "toolkit/app/application.h"
#include "toolkit/view/main_loop.h"

namespace vorn::features {
namespace {

constexpr int32_t kLiveRefreshMs = 1000;
constexpr int32_t kSlashY = 43, kColonY = 40;

// The fields: their sub-kind gives the member of the time they show.
constexpr SubKind kYearField{0x10020}, kMonthField{0x10021}, kDayField{0x10022}, kHourField{0x10023},
    kMinuteField{0x10024}, kSecondField{0x10025};

enum Node : NodeId {
  kRootNode = 40987,
  kBackdropNode = 40988,
  kPanelNode = 40989,
  kTitleNode = 40990,
  kHelpNode = 40991,
  kDateRowNode = 40992,
  kYearLabelNode = 40993,
  kYearNode = 40994,
  kMonthLabelNode = 40996,
  kMonthNode = 40997,
  kFirstSlashNode = 40998,
  kDayLabelNode = 40999,
  kDayNode = 41000,
  kSecondSlashNode = 41001,
  kTimeRowNode = 41002,
  kHourLabelNode = 41003,
  kHourNode = 41004,
  kFirstColonNode = 41005,
  kMinuteLabelNode = 41006,
  kMinuteNode = 41007,
  kSecondColonNode = 41008,
  kSecondLabelNode = 41009,
  kSecondNode = 41010,
  kButtonsNode = 41011,
  kSaveNode = 41012,
  kCancelNode = 41013,
};

void OnField(ItemDescriptor& descriptor, const pages::PageEvent& event);
void OnSave(ItemDescriptor&, const pages::PageEvent&) { DateTimeDialogSave(); }
void OnCancel(ItemDescriptor&, const pages::PageEvent&) { DateTimeDialogCancel(); }

constexpr TemplateEntry Field(ElementId element, ElementId parent, NodeId node) {
  return Valued(element, parent, node, NodeKind::EditBox, ValueType::Signed16, 0, OnField);
}

constexpr TemplateEntry kDateTimeDialog[] = {
    FocusRoot(40960, kRootNode),
    Picture(40961, 40960, kBackdropNode),
    Picture(40962, 40960, kPanelNode),
    Text(40963, 40960, kTitleNode, strings::kDateTimeTitle),
    Text(40964, 40960, kHelpNode, strings::kDateTimeHelp),
    Frame(40965, 40960, kDateRowNode),
    Text(40969, 40965, kMonthLabelNode, strings::kDateMonth),
    Text(40972, 40965, kDayLabelNode, strings::kDateDay),
    Text(40966, 40965, kYearLabelNode, strings::kDateYear),
    Field(40970, 40965, kMonthNode),
    Text(40971, 40965, kFirstSlashNode, strings::kDateSeparator),
    Field(40973, 40965, kDayNode),
    Text(40974, 40965, kSecondSlashNode, strings::kDateSeparator),
    Field(40967, 40965, kYearNode),
    Frame(40975, 40960, kTimeRowNode),
    Text(40976, 40975, kHourLabelNode, strings::kTimeHour),
    Text(40979, 40975, kMinuteLabelNode, strings::kTimeMinute),
    Text(40982, 40975, kSecondLabelNode, strings::kTimeSecond),
    Field(40977, 40975, kHourNode),
    Text(40978, 40975, kFirstColonNode, strings::kTimeSeparator),
    Field(40980, 40975, kMinuteNode),
    Text(40981, 40975, kSecondColonNode, strings::kTimeSeparator),
    Field(40983, 40975, kSecondNode),
    Frame(40984, 40960, kButtonsNode),
    Pressable(40985, 40984, kSaveNode, strings::kButtonSave, OnSave),
    Pressable(40986, 40984, kCancelNode, strings::kDateTimeCancel, OnCancel),
};

constexpr pages::ElementRole kRoles[] = {
    {40967, kYearField},           {40970, kMonthField},          {40973, kDayField},
    {40977, kHourField},           {40980, kMinuteField},         {40983, kSecondField},
    {40985, pages::role::kButton}, {40986, pages::role::kButton},
};

constexpr std::array<AttributeEntry, 19> FieldStyle(NodeId node, int32_t x) {
  return Join(Box(node, x, 34, 70, 46),
              std::array<AttributeEntry, 15>{{{node, Attr::MarginX, 5},
                                              {node, Attr::MarginY, 10},
                                              {node, Attr::FontSize, 18},
                                              {node, Attr::Font, pages::kGuiFontA},
                                              {node, kEditLabelX, 5},
                                              {node, Attr::TextColour, kWhite},
                                              {node, Attr::FocusedTextColour, kCyan},
                                              {node, Attr::DisabledTextColour, kGrey},
                                              {node, Attr::DrawBorder, 1},
                                              {node, Attr::OutlineNormal, kWhite},
                                              {node, Attr::OutlineNormal + 1, kTranslucentCyan},
                                              {node, Attr::OutlineNormal + 2, kGrey},
                                              {node, Attr::OutlineNormal + 3, kTranslucentCyan},
                                              {node, Attr::OutlineHoverFocused, kTranslucentCyan},
                                              {node, kDirectEntry, 1}}});
}
constexpr std::array<AttributeEntry, 7> FieldLabel(NodeId node, int32_t x) {
  return Join(Place(node, x, 17, 512), WhiteText(node, 10));
}
constexpr std::array<AttributeEntry, 8> Separator(NodeId node, int32_t x, int32_t y) {
  return Join(Place(node, x, y, 22), WhiteText(node, 24), std::array<AttributeEntry, 1>{{{node, Attr::LabelAlign, 1}}});
}

constexpr auto kDateTimeLook = Join(
    Join(Box(kRootNode, 0, 0, kDesignWidth, 786), std::array<AttributeEntry, 1>{{{kRootNode, Attr::TimerPeriod, 10}}}),
    Backdrop(kBackdropNode), Panel(kPanelNode, 216, 351),
    Join(Place(kTitleNode, 254, 224, 512), WhiteText(kTitleNode, 18)),
    Join(Place(kHelpNode, 254, 251, 512), WhiteText(kHelpNode, 14)),
    Join(Box(kDateRowNode, 0, 306, kDesignWidth, 80),
         std::array<AttributeEntry, 1>{{{kDateRowNode, Attr::NavigationMode, 3}}}),
    FieldLabel(kMonthLabelNode, 370), FieldLabel(kDayLabelNode, 462), FieldLabel(kYearLabelNode, 554),
    FieldStyle(kMonthNode, 370), Separator(kFirstSlashNode, 440, kSlashY), FieldStyle(kDayNode, 462),
    Separator(kSecondSlashNode, 532, kSlashY), FieldStyle(kYearNode, 554),
    Join(Box(kTimeRowNode, 0, 386, kDesignWidth, 80),
         std::array<AttributeEntry, 2>{
             {{kTimeRowNode, Attr::NavigationMode, 5}, {kTimeRowNode, Attr::NavigationMode, 4}}}),
    FieldLabel(kHourLabelNode, 370), FieldLabel(kMinuteLabelNode, 462), FieldLabel(kSecondLabelNode, 554),
    // The time row's colons are listed right one first, as the date row's slashes are not.
    FieldStyle(kHourNode, 370), Separator(kFirstColonNode, 532, kColonY), FieldStyle(kMinuteNode, 462),
    Separator(kSecondColonNode, 440, kColonY), FieldStyle(kSecondNode, 554),
    Box(kButtonsNode, 0, 512, kDesignWidth, 80), Button(kSaveNode, 493, 10, 130, 35),
    Button(kCancelNode, 633, 10, 130, 35));

// Follows the clock once a second while the dialog is shown.
class LiveClock final : public toolkit::TickHandler {
 public:
  void OnTick() override { DateTimeDialogTick(); }
};

struct DateTimeState {
  DialogTree tree;
  bool live = false;  // DateTimeLive
  LiveClock clock;
  int32_t timerSlot = -1;
  void (*bootMenu)(uint32_t argument) = nullptr;
};

DateTimeState& Dialog() {
  static DateTimeState& state = *new DateTimeState;  // released by the front end, never at exit
  return state;
}

void StopClock() {
  DateTimeState& dialog = Dialog();
  if (dialog.timerSlot >= 0 && toolkit::CApplication::Exists())
    toolkit::CApplication::Instance().RemoveTimer(dialog.timerSlot);
  dialog.timerSlot = -1;
}

void StartClock() {
  StopClock();
  if (toolkit::CApplication::Exists())
    Dialog().timerSlot = toolkit::CApplication::Instance().AddTimer(Dialog().clock, kLiveRefreshMs);
}

void ReadClock() {
  efi::Time now{};
  if (efi::IsError(fw::Runtime().GetTime(&now, nullptr))) return;
  pages::EditedDialogDate() = now;
}

void RefreshFields() {
  PageItem* root = Dialog().tree.Root();
  if (root == nullptr) return;
  pages::PageItemRefreshTexts(*root);
  pages::PageItemApplyUpdates(*root);
}

void OnField(ItemDescriptor&, const pages::PageEvent& event) {
  if (event.Is(pages::EventCode::EditStarted)) {
    Dialog().live = false;
    return;
  }
  // A committed field: show the record as it now stands (the day may have been kept to its month).
  RefreshFields();
}

void ShowMain() { pages::PageItemShow(pages::Gui().mainPage, pages::Gui().mainFocus); }

}  // namespace

void DateTimeDialogOpen() {
  DateTimeState& dialog = Dialog();
  dialog.live = true;
  ReadClock();
  if (!dialog.tree.Build({.entries = kDateTimeDialog, .attributes = kDateTimeLook, .roles = kRoles})) return;
  PageItem& root = *dialog.tree.Root();
  root.wantsCallback = true;
  pages::PageItemWalk(root, [](PageItem& node) {
    const auto kind = node.descriptor != nullptr ? static_cast<uint32_t>(node.descriptor->subKind) : 0;
    if (kind >= static_cast<uint32_t>(kYearField) && kind <= static_cast<uint32_t>(kSecondField))
      node.valueKind = pages::ValueKind::DialogNumber;
  });
  pages::PageItemShow(&root, nullptr);
  engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: date and time dialog shown\n");
  StartClock();
}

void DateTimeDialogTick() {
  DateTimeState& dialog = Dialog();
  if (!dialog.live || !dialog.tree.Shown()) return;
  ReadClock();
  RefreshFields();
}

void DateTimeDialogSave() {
  efi::Time& edited = pages::EditedDialogDate();
  // The fields keep the day within its month; a record that comes otherwise is kept so too.
  edited.day = std::clamp<uint8_t>(edited.day, 1, pages::DaysInMonth(edited.year, edited.month));
  const efi::Status written = fw::Runtime().SetTime(&edited);
  if (efi::IsError(written)) {
    engine::TraceDebugMessage(engine::trace_level::kError, "Vorn setup: the clock refused the time (%r)\n", written);
    return;  // the dialog stays, so the user can correct the time or cancel
  }
  StopClock();
  ShowMain();
}

void DateTimeDialogCancel() {
  StopClock();
  ShowMain();
}

bool DateTimeLive() { return Dialog().live; }

PageItem* DateTimeTree() { return Dialog().tree.Root(); }

void DateTimeRelease() {
  StopClock();
  Dialog().tree.Release();
}

void SetBootMenuOpener(void (*open)(uint32_t argument)) { Dialog().bootMenu = open; }

void BootMenuKey() {
  const std::optional<engine::BoardItemControlVariable> control = engine::BoardItemControlRead();
  if (!control || control->bootMenuKeyAllowed == 0) return;
  auto* dashboard = pages::FrontLinks().jxRoot;
  if (dashboard == nullptr || pages::GuiShownPage() != dashboard()) return;
  if (Dialog().bootMenu != nullptr) Dialog().bootMenu(0);
}

}  // namespace vorn::features
