#include "netupdate/screens/network_page.h"

#include <array>
#include <string>

#include "core/input/action_map.h"
#include "core/trace/trace.h"
#include "features/dialogs/confirm_box.h"
#include "features/dialogs/dialog_look.h"
#include "features/dialogs/dialog_tree.h"
#include "features/dialogs/own_strings.h"
#include "features/usb/flash_page.h"
#include "features/usb/flash_update.h"
#include "netupdate/screens/download_progress.h"
#include "netupdate/screens/update_session.h"
#include "pages/events/dialog_stores.h"
#include "pages/events/event_roles.h"
#include "pages/front/gui_state.h"
#include "pages/tree/node_data.h"
#include "pages/tree/page_walks.h"
#include "pages/widgets/control_base.h"
#include "pages/widgets/controls/submenu_control.h"
#include "platform/base/format.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/picture_provider.h"
#include "resources/picture_ids.h"
#include "resources/string_tokens.h"
#include "toolkit/app/application.h"

namespace vorn::net {
namespace {

using features::Attr;
using features::AttributeEntry;
using features::Box;
using features::ElementId;
using features::FocusRoot;
using features::Frame;
using features::ItemDescriptor;
using features::Join;
using features::NodeKind;
using features::PageEvent;
using features::PageItem;
using features::Picture;
using features::Place;
using features::Pressable;
using features::Separator;
using features::SubKind;
using features::TemplateEntry;
using features::Text;
using features::Valued;
using features::ValueType;
using pages::NodeId;

// ---- The template -------------------------------------------------------------------------------

enum Element : ElementId {
  kRootElement = 700466,
  kChoiceElement = 700469,
  kTilesElement = 700473,
  kPppoeElement = 700479,
  kFixedIpElement = 700489,
  kFirstGridElement = 700493,
  kOfferElement = 700529,
  kResultElement = 700538,
};

enum Node : NodeId {
  kRootNode = 702514,
  kBackdropNode = 702515,
  kPanelNode = 702516,
  kChoiceGroup = 702517,
  kDhcpTile = 702522,
  kPppoeTile = 702523,
  kFixedIpTile = 702524,
  kPppoeGroup = 702527,
  kAccountField = 702532,
  kPasswordField = 702534,
  kFixedIpGroup = 702537,
  kFirstGridNode = 702541,
  kFirstOctetField = 702542,
  kOfferGroup = 702577,
  kOfferedFileNode = 702581,
  kDownloadingNode = 702583,
  kOfferOk = 702584,
  kResultGroup = 702586,
  kResultTitleNode = 702587,
  kResultTextNode = 702588,
  kResultOk = 702589,
};
// The utility page's internet entry.
constexpr NodeId kUtilityInternetEntry = 702478;

constexpr SubKind kNetworkRoot = SubKind::TemplateRoot;
constexpr SubKind kAccountRole{0x10039};
constexpr SubKind kPasswordRole{0x1003A};
constexpr uint32_t kFirstOctetRole = 0x1003B;

constexpr size_t kAddresses = 4;
constexpr size_t kOctetsPerAddress = 4;

void ChooseDhcp(ItemDescriptor&, const PageEvent& event);
void ChoosePppoe(ItemDescriptor&, const PageEvent& event);
void ChooseFixedIp(ItemDescriptor&, const PageEvent& event);
void NextPressed(ItemDescriptor&, const PageEvent& event);
void BackPressed(ItemDescriptor&, const PageEvent& event);
void CancelPressed(ItemDescriptor&, const PageEvent& event);
void ResultOk(ItemDescriptor&, const PageEvent& event);
void ConnectPressed(ItemDescriptor&, const PageEvent& event);
void DownloadAndFlash(ItemDescriptor&, const PageEvent& event);
void AccountCommitted(ItemDescriptor&, const PageEvent& event);
void PasswordCommitted(ItemDescriptor&, const PageEvent& event);

constexpr TemplateEntry Group(ElementId element, NodeId node) { return Frame(element, kRootElement, node); }

// The address grid: per row a label, four octet fields and three dots between them.
constexpr size_t kGridEntries = kAddresses * 8;
constexpr std::array<TemplateEntry, kGridEntries> AddressGrid() {
  std::array<TemplateEntry, kGridEntries> grid{};
  size_t at = 0;
  for (uint32_t row = 0; row < kAddresses; ++row) {
    const ElementId element = kFirstGridElement + 8 * row;
    const NodeId node = kFirstGridNode + NodeId(8 * row);
    grid[at++] = Text(element, kFixedIpElement, node, efi::StringId(strings::kNetUpdateIpAddress + row));
    for (uint32_t octet = 0; octet < kOctetsPerAddress; ++octet) {
      grid[at++] = Valued(element + 1 + 2 * octet, kFixedIpElement, node + 1 + NodeId(2 * octet), NodeKind::EditBox,
                          ValueType::Signed16);
      if (octet + 1 < kOctetsPerAddress)
        grid[at++] =
            Text(element + 2 + 2 * octet, kFixedIpElement, node + 2 + NodeId(2 * octet), strings::kNetUpdateOctetDot);
    }
  }
  return grid;
}

constexpr TemplateEntry kHead[] = {
    FocusRoot(kRootElement, kRootNode),
    Picture(700467, kRootElement, kBackdropNode),
    Picture(700468, kRootElement, kPanelNode),
    // The connection choice.
    Group(kChoiceElement, kChoiceGroup),
    Text(700470, kChoiceElement, 702518, strings::kNetUpdateChoiceTitle),
    Text(700471, kChoiceElement, 702519, strings::kNetUpdateChoicePrompt),
    Separator(700472, kChoiceElement, 702520),
    Frame(kTilesElement, kChoiceElement, 702521),
    Pressable(700474, kTilesElement, kDhcpTile, strings::kNetUpdateDhcp, ChooseDhcp),
    Pressable(700475, kTilesElement, kPppoeTile, strings::kNetUpdatePppoe, ChoosePppoe),
    Pressable(700476, kTilesElement, kFixedIpTile, strings::kNetUpdateFixedIp, ChooseFixedIp),
    Pressable(700477, kChoiceElement, 702525, strings::kMethodNext, NextPressed),
    Pressable(700478, kChoiceElement, 702526, strings::kNetUpdateCancel, CancelPressed),
    // The PPPoE account.
    Group(kPppoeElement, kPppoeGroup),
    Text(700480, kPppoeElement, 702528, strings::kNetUpdatePppoeTitle),
    Text(700481, kPppoeElement, 702529, strings::kNetUpdatePppoePrompt),
    Separator(700482, kPppoeElement, 702530),
    Text(700483, kPppoeElement, 702531, strings::kNetUpdateAccount),
    {.element = 700484,
     .parent = kPppoeElement,
     .node = kAccountField,
     .kind = NodeKind::EditBox,
     .valueType = ValueType::Text,
     .callback = AccountCommitted},
    Text(700485, kPppoeElement, 702533, strings::kNetUpdatePassword),
    {.element = 700486,
     .parent = kPppoeElement,
     .node = kPasswordField,
     .kind = NodeKind::EditBox,
     .valueType = ValueType::Password,
     .callback = PasswordCommitted},
    Pressable(700487, kPppoeElement, 702535, strings::kNetUpdateBack, BackPressed),
    Pressable(700488, kPppoeElement, 702536, strings::kNetUpdateOk, ConnectPressed),
    // The fixed addresses (the grid follows).
    Group(kFixedIpElement, kFixedIpGroup),
    Text(700490, kFixedIpElement, 702538, strings::kNetUpdateFixedIpTitle),
    Text(700491, kFixedIpElement, 702539, strings::kNetUpdateFixedIpPrompt),
    Separator(700492, kFixedIpElement, 702540),
};

constexpr TemplateEntry kTail[] = {
    Pressable(700527, kFixedIpElement, 702575, strings::kNetUpdateBack, BackPressed),
    Pressable(700528, kFixedIpElement, 702576, strings::kNetUpdateOk, ConnectPressed),
    // The offered file.
    Group(kOfferElement, kOfferGroup),
    Picture(700530, kOfferElement, 702578),
    Text(700531, kOfferElement, 702579, strings::kNetUpdateNoteTitle),
    Text(700532, kOfferElement, 702580, strings::kNetUpdateLatestFile),
    Text(700533, kOfferElement, kOfferedFileNode, strings::kNetUpdateOfferedFile),
    Text(700534, kOfferElement, 702582, strings::kNetUpdateDownloadQuestion),
    Text(700535, kOfferElement, kDownloadingNode, strings::kNetUpdateDownloading),
    Pressable(700536, kOfferElement, kOfferOk, strings::kNetUpdateDownloadOk, DownloadAndFlash),
    Pressable(700537, kOfferElement, 702585, strings::kNetUpdateCancel, CancelPressed),
    // The result.
    Group(kResultElement, kResultGroup),
    Text(700539, kResultElement, kResultTitleNode, strings::kNetUpdateResultTitle),
    Text(700540, kResultElement, kResultTextNode, strings::kNetUpdateResultText),
    Pressable(700541, kResultElement, kResultOk, strings::kNetUpdateOk, ResultOk),
};

template <size_t A, size_t B, size_t C>
constexpr std::array<TemplateEntry, A + B + C> Entries(const TemplateEntry (&a)[A],
                                                       const std::array<TemplateEntry, B>& b,
                                                       const TemplateEntry (&c)[C]) {
  std::array<TemplateEntry, A + B + C> all{};
  size_t at = 0;
  for (const TemplateEntry& entry : a) all[at++] = entry;
  for (const TemplateEntry& entry : b) all[at++] = entry;
  for (const TemplateEntry& entry : c) all[at++] = entry;
  return all;
}
constexpr auto kNetworkPage = Entries(kHead, AddressGrid(), kTail);
static_assert(kNetworkPage.size() == 74);

constexpr std::array<pages::ElementRole, 14> Roles() {
  std::array<pages::ElementRole, 14> roles{{
      {700474, pages::role::kButton},
      {700475, pages::role::kButton},
      {700476, pages::role::kButton},
      {700477, pages::role::kButton},
      {700478, pages::role::kButton},
      {700484, kAccountRole},
      {700486, kPasswordRole},
      {700487, pages::role::kButton},
      {700488, pages::role::kButton},
      {700527, pages::role::kButton},
      {700528, pages::role::kButton},
      {700536, pages::role::kButton},
      {700537, pages::role::kButton},
      {700541, pages::role::kButton},
  }};
  return roles;
}

// ---- The look -----------------------------------------------------------------------------------

constexpr uint32_t kSeparatorColour = 0xFF777777;
constexpr uint32_t kYellow = 0xFFFFF100;
constexpr uint32_t kTileText = 0xFF727271;
constexpr uint8_t kNetworkBackdropAlpha = 100;
constexpr int32_t kGroupX = 256, kGroupY = 229, kGroupWidth = 512, kGroupHeight = 340;
constexpr efi::Guid kPictures = efi::kGuiPictureFileGuid;

constexpr std::array<AttributeEntry, 1> One(NodeId node, Attr id, pages::AttrValue value) {
  return {{{node, id, value}}};
}
constexpr auto GroupLook(NodeId node) {
  return Join(Box(node, kGroupX, kGroupY, kGroupWidth, kGroupHeight), One(node, Attr::NavigationMode, 9),
              One(node, Attr::Selectable, 1));
}
constexpr auto Title(NodeId node) {
  return Join(Place(node, 20, 10, 472), features::WhiteText(node, 16), One(node, Attr::TextColour, features::kCyan));
}
constexpr auto Prompt(NodeId node, int32_t y) { return Join(Place(node, 20, y, 472), features::WhiteText(node, 16)); }
constexpr auto Label(NodeId node, int32_t x, int32_t y, int32_t width) {
  return Join(Place(node, x, y, width), features::WhiteText(node, 15));
}
// A rule across the middle of its box, below the prompt.
constexpr auto Line(NodeId node, int32_t y = 74, int32_t height = 34) {
  return Join(Box(node, 20, y, 472, height), One(node, Attr::TextColour, kSeparatorColour));
}
// The address grid starts at 84, right under the prompt: its rule sits in the gap above the first
// row rather than across it.
constexpr int32_t kGridRuleY = 64, kGridRuleHeight = 20;
// A tile: its picture above its name, the picture changing with the look (normal, focused, hover,
// hover-focused); focusing a tile is its first press.
constexpr int32_t kTileIconSize = 85, kTileTextWidth = 85;
constexpr auto Tile(NodeId node, int32_t x, uint16_t picture) {
  const uint16_t normal = picture, hover = uint16_t(picture + 1), focused = uint16_t(picture + 2);
  return Join(Box(node, x, 10, 85, 84), features::WhiteText(node, 13), One(node, Attr::TextColour, kTileText),
              One(node, Attr::FocusedTextColour, features::kCyan), One(node, Attr::HoverTextColour, features::kWhite),
              One(node, Attr::HoverFocusedTextColour, features::kCyan),
              One(node, Attr::LabelAlign, uint32_t(toolkit::Align::kCenter)),  // the name under the picture
              std::array<AttributeEntry, 12>{{{node, pages::kIconMode, uint32_t(pages::IconMode::Above)},
                                              {node, pages::kIconSize, kTileIconSize},
                                              {node, pages::kTextWidth, kTileTextWidth},
                                              {node, pages::kActivateOnFocus, 1},
                                              {node, Attr::IconFile0, kPictures},
                                              {node, Attr::Icon0, normal},
                                              {node, Attr::IconFile0 + 1, kPictures},
                                              {node, Attr::Icon0 + 1, focused},
                                              {node, Attr::IconFile0 + 2, kPictures},
                                              {node, Attr::Icon0 + 2, hover},
                                              {node, Attr::IconFile0 + 3, kPictures},
                                              {node, Attr::Icon0 + 3, focused}}});
}
constexpr auto EntryLook(NodeId node, int32_t x, int32_t y, int32_t width, int32_t height, int32_t margin) {
  return Join(Box(node, x, y, width, height),
              std::array<AttributeEntry, 14>{{{node, Attr::Font, pages::kGuiFontA},
                                              {node, Attr::FontSize, 15},
                                              {node, Attr::TextColour, features::kWhite},
                                              {node, Attr::FocusedTextColour, features::kCyan},
                                              {node, Attr::DisabledTextColour, features::kGrey},
                                              {node, Attr::MarginX, margin},
                                              {node, Attr::MarginY, margin},
                                              {node, features::kEditLabelX, 5},
                                              {node, Attr::DrawBorder, 1},
                                              {node, Attr::OutlineNormal, features::kWhite},
                                              {node, Attr::OutlineNormal + 1, features::kTranslucentCyan},
                                              {node, Attr::OutlineNormal + 2, features::kGrey},
                                              {node, Attr::OutlineNormal + 3, features::kTranslucentCyan},
                                              {node, Attr::OutlineHoverFocused, features::kTranslucentCyan}}});
}
constexpr auto OctetLook(NodeId node, int32_t x, int32_t y) {
  return Join(EntryLook(node, x, y, 40, 30, 5), One(node, features::kDirectEntry, 1));
}

constexpr size_t kGridLookSize = kAddresses * (7 + kOctetsPerAddress * 19 + 3 * 7);
constexpr std::array<AttributeEntry, kGridLookSize> GridLook() {
  std::array<AttributeEntry, kGridLookSize> look{};
  size_t at = 0;
  const auto add = [&](const auto& group) {
    for (const AttributeEntry& entry : group) look[at++] = entry;
  };
  for (int32_t row = 0; row < int32_t(kAddresses); ++row) {
    const NodeId node = kFirstGridNode + 8 * row;
    add(Label(node, 20, 89 + 40 * row, 300));
    for (int32_t octet = 0; octet < int32_t(kOctetsPerAddress); ++octet) {
      add(OctetLook(node + 1 + 2 * octet, 300 + 50 * octet, 84 + 40 * row));
      if (octet + 1 < int32_t(kOctetsPerAddress)) add(Label(node + 2 + 2 * octet, 345 + 50 * octet, 94 + 40 * row, 5));
    }
  }
  return look;
}

constexpr auto kNetworkLook =
    Join(Box(kRootNode, 0, 0, features::kDesignWidth, features::kDesignHeight), One(kRootNode, Attr::NavigationMode, 8),
         Join(Box(kBackdropNode, 0, 0, features::kDesignWidth, features::kDesignHeight),
              One(kBackdropNode, Attr::BackgroundColour, features::kBlack),
              One(kBackdropNode, Attr::Alpha, kNetworkBackdropAlpha)),
         features::Panel(kPanelNode, kGroupY, kGroupHeight),
         // The connection choice.
         GroupLook(kChoiceGroup), Title(702518), Prompt(702519, 44), Line(702520), Box(702521, 0, 118, 512, 104),
         One(702521, Attr::NavigationMode, 3), Tile(kDhcpTile, 64, pictures::kMethodInternet),
         Tile(kPppoeTile, 213, pictures::kMethodPppoe), Tile(kFixedIpTile, 362, pictures::kMethodFixedIp),
         features::Button(702525, 240, 300, 130, 35), features::Button(702526, 380, 300, 130, 35),
         // The PPPoE account.
         GroupLook(kPppoeGroup), Title(702528), Prompt(702529, 44), Line(702530), Label(702531, 20, 129, 100),
         EntryLook(kAccountField, 100, 124, 200, 30, 10), Label(702533, 20, 179, 100),
         EntryLook(kPasswordField, 100, 174, 200, 30, 10), features::Button(702535, 240, 300, 130, 35),
         features::Button(702536, 380, 300, 130, 35),
         // The fixed addresses.
         GroupLook(kFixedIpGroup), Title(702538), Prompt(702539, 44), Line(702540, kGridRuleY, kGridRuleHeight),
         GridLook(), features::Button(702575, 240, 300, 130, 35), features::Button(702576, 380, 300, 130, 35),
         // The offered file.
         GroupLook(kOfferGroup), Box(702578, 404, 15, 106, 104), One(702578, Attr::NormalPictureFile, kPictures),
         One(702578, Attr::NormalPicture, pictures::kNetworkProgress), Title(702579), Prompt(702580, 44),
         Join(Place(kOfferedFileNode, 20, 69, 512), features::WhiteText(kOfferedFileNode, 20)), Prompt(702582, 99),
         Join(Prompt(kDownloadingNode, 199), One(kDownloadingNode, Attr::TextColour, kYellow)),
         features::Button(kOfferOk, 240, 300, 130, 35), features::Button(702585, 380, 300, 130, 35),
         // The result.
         GroupLook(kResultGroup), Title(kResultTitleNode), Prompt(kResultTextNode, 44),
         features::Button(kResultOk, 380, 300, 130, 35));

// ---- State --------------------------------------------------------------------------------------

struct NetworkPageState {
  features::DialogTree page;
  std::vector<pages::ElementRole> roles;
  std::optional<NetUpdateSession> session;
  NodeId shownGroup = kChoiceGroup;  // NetCurrentGroup
  bool presenting = false;           // an operation's result is being shown
};

NetworkPageState& State() {
  static NetworkPageState& state = *new NetworkPageState;  // released by the front end, never at exit
  return state;
}

NetUpdateSession& Session() {
  NetworkPageState& state = State();
  if (!state.session) state.session.emplace(fw::ImageHandle());
  return *state.session;
}

PageItem* Node(NodeId node) {
  PageItem* root = State().page.Root();
  return root != nullptr ? pages::PageItemFindById(*root, node) : nullptr;
}

const ItemDescriptor* FocusOf(NodeId node) {
  PageItem* item = Node(node);
  return item != nullptr ? item->descriptor : nullptr;
}

void OnePass() {
  if (!toolkit::CApplication::Exists()) return;
  pages::GuiState& gui = pages::Gui();
  const bool single = gui.dialogSinglePass;
  gui.dialogSinglePass = true;
  toolkit::CApplication::Instance().RunModalLoop();
  gui.dialogSinglePass = single;
}

void Rebuild(PageItem* node) {
  if (node == nullptr) return;
  pages::PageItemRefreshTexts(*node);
  node->RaiseUpdate(pages::PendingUpdate::Rebuild);
  if (node->widget) pages::PageItemApplyUpdates(*node);
}

// A text of the page stored under its token and shown again.
void SetText(efi::StringId token, std::u16string_view text, NodeId node) {
  features::OwnStringSet(token, text);
  Rebuild(Node(node));
}

// The utility page's internet entry says whether the update server was reached.
void SetInternetEntry(efi::StringId source) {
  features::OwnStringSet(strings::kFlashInternetEntry, features::OwnString(source));
  PageItem* utility = features::JxFlashPageTree();
  if (utility != nullptr) Rebuild(pages::PageItemFindById(*utility, kUtilityInternetEntry));
}

void SetVisible(PageItem* node, bool visible) {
  toolkit::CView* view = node != nullptr ? node->View() : nullptr;
  if (view == nullptr) return;
  view->SetVisible(visible);
  if (visible)
    view->BringToFront();
  else
    view->SendToBack();
}

void ShowGroup(NodeId group, NodeId focus) {
  NetworkPageState& state = State();
  if (group != state.shownGroup) SetVisible(Node(state.shownGroup), false);
  SetVisible(Node(group), true);
  PageItem* focused = Node(focus);
  if (focused != nullptr && focused->widget && toolkit::CApplication::Exists())
    toolkit::CApplication::Instance().BroadcastSetFocus(focused->View());
  state.shownGroup = group;
}

// The page as it opens: the choice group only, focused on the DHCP tile.
void ShowPageFresh() {
  NetworkPageState& state = State();
  pages::PageItemShow(state.page.Root(), FocusOf(kDhcpTile));
  for (NodeId group : {kPppoeGroup, kFixedIpGroup, kOfferGroup, kResultGroup}) SetVisible(Node(group), false);
  state.shownGroup = kChoiceGroup;
}

void ShowUtility() {
  State().shownGroup = kChoiceGroup;
  pages::PageItemShow(pages::Gui().mainPage, nullptr);
}

void ShowOffer(const UpdateOffer& offer) {
  SetInternetEntry(strings::kNetUpdateOnline);
  SetText(strings::kNetUpdateOfferedFile, offer.fileName, kOfferedFileNode);
  ShowUtility();
  ShowPageFresh();
  ShowGroup(kOfferGroup, kOfferOk);
  SetVisible(Node(kDownloadingNode), false);
}

void ShowResult(const StopMessage& message) {
  engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: network result: %s\n",
                            std::u16string_view(features::OwnString(message.title)));
  SetText(strings::kNetUpdateResultTitle, features::OwnString(message.title), kResultTitleNode);
  SetText(strings::kNetUpdateResultText, features::OwnString(message.text), kResultTextNode);
  ShowUtility();
  ShowPageFresh();
  ShowGroup(kResultGroup, kResultOk);
}

// Shows what an operation of the session left; `wasUp` is whether a link was up before it.
void Present(const NetView& view, bool wasUp) {
  NetUpdateSession& session = Session();
  if (wasUp && !session.Link().Up()) SetInternetEntry(strings::kFlashInternetOffline);
  switch (view.group) {
    case NetGroup::Choice:
      // A tile pressed on the choice group keeps its focus; coming back, the focus is on DHCP.
      if (State().shownGroup != kChoiceGroup) ShowGroup(kChoiceGroup, kDhcpTile);
      break;
    case NetGroup::Pppoe: ShowGroup(kPppoeGroup, kAccountField); break;
    case NetGroup::FixedIp: ShowGroup(kFixedIpGroup, kFirstOctetField); break;
    case NetGroup::Offer:
      if (session.Offer()) ShowOffer(*session.Offer());
      break;
    case NetGroup::Result:
      if (view.result) {
        if (view.result->title == strings::kUpToDateTitle) SetInternetEntry(strings::kNetUpdateOnline);
        ShowResult(*view.result);
      }
      break;
  }
}

constexpr const char* kGroupNames[] = {"choice", "PPPoE", "fixed IP", "offer", "result"};

template <typename Operation>
void Run(Operation&& operation) {
  // A tile that takes the focus while a result is shown is moved there by the page, not pressed.
  if (State().presenting) return;
  NetUpdateSession& session = Session();
  const bool wasUp = session.Link().Up();
  const ConnectionKind highlighted = session.Highlighted();
  const NetView view = operation(session);
  if (session.Highlighted() != highlighted && session.Highlighted() != ConnectionKind::None)
    engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: network tile %u highlighted\n",
                              unsigned(session.Highlighted()));
  engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: network page shows its %a group\n",
                            kGroupNames[size_t(view.group)]);
  State().presenting = true;
  Present(view, wasUp);
  State().presenting = false;
}

void Activated(const PageEvent& event, NetView (*operation)(NetUpdateSession&)) {
  if (event.Is(pages::EventCode::Activate)) Run(operation);
}

void ChooseDhcp(ItemDescriptor&, const PageEvent& event) {
  Activated(event, [](NetUpdateSession& s) { return s.PressTile(ConnectionKind::Dhcp); });
}
void ChoosePppoe(ItemDescriptor&, const PageEvent& event) {
  Activated(event, [](NetUpdateSession& s) { return s.PressTile(ConnectionKind::Pppoe); });
}
void ChooseFixedIp(ItemDescriptor&, const PageEvent& event) {
  Activated(event, [](NetUpdateSession& s) { return s.PressTile(ConnectionKind::FixedIp); });
}
void NextPressed(ItemDescriptor&, const PageEvent& event) {
  Activated(event, [](NetUpdateSession& s) { return s.Next(); });
}
void BackPressed(ItemDescriptor&, const PageEvent& event) {
  Activated(event, [](NetUpdateSession& s) { return s.Back(); });
}

// "Cancel" and the result's "OK" leave for the utility page; the network page stays as it is.
void LeaveForUtility(const PageEvent& event) {
  if (!event.Is(pages::EventCode::Activate)) return;
  (void)Session().Leave();
  ShowUtility();
}
void CancelPressed(ItemDescriptor&, const PageEvent& event) { LeaveForUtility(event); }
void ResultOk(ItemDescriptor&, const PageEvent& event) { LeaveForUtility(event); }

// The fields commit their texts into the dialog stores; the session keeps what the link can take.
void AccountCommitted(ItemDescriptor&, const PageEvent&) {
  (void)Session().CommitAccountName(pages::GuiDialogStores().netLoginName);
}

void PasswordCommitted(ItemDescriptor&, const PageEvent&) {
  const engine::SecretBuffer& secret = pages::GuiDialogStores().netLoginPassword;
  const size_t characters = secret.Size() / sizeof(char16_t);
  std::u16string_view text(reinterpret_cast<const char16_t*>(secret.Data()), characters);
  if (!text.empty() && text.back() == u'\0') text.remove_suffix(1);
  (void)Session().CommitAccountPassword(text);
}

// Enter on a field commits what is typed in it.
void CommitField(NodeId node) {
  PageItem* item = Node(node);
  if (item == nullptr) return;
  if (pages::CControlBase* field = item->widget.get()) {
    toolkit::RefPtr<pages::CControlBase> hold(field);
    field->OnKey(uint32_t(engine::EngineAction::Enter));
  }
}

void ConnectPressed(ItemDescriptor&, const PageEvent& event) {
  if (!event.Is(pages::EventCode::Activate)) return;
  NetUpdateSession& session = Session();
  if (State().shownGroup == kPppoeGroup) {
    CommitField(kAccountField);
    CommitField(kPasswordField);
  } else {
    for (size_t octet = 0; octet < NetUpdateSession::kOctets; ++octet) {
      const NodeId row = NodeId(octet / kOctetsPerAddress), column = NodeId(octet % kOctetsPerAddress);
      CommitField(kFirstOctetField + 8 * row + 2 * column);
      session.CommitOctet(octet, pages::GuiDialogStores().netStaticAddress[octet]);
    }
  }
  Run([](NetUpdateSession& s) { return s.ConnectTyped(); });
}

// ---- Download and flash -------------------------------------------------------------------------

constexpr size_t kQuestionLimit = 99;

std::u16string Ascii(const char* text) {
  std::u16string wide;
  for (; text != nullptr && *text != '\0'; ++text) wide.push_back(char16_t(uint8_t(*text)));
  return wide;
}

std::u16string ImageQuestion() {
  auto flash = features::FlashUpdateLocate();
  if (!flash || (*flash)->info == nullptr) return u"Download successfully!";
  const efi::FlashInfoBlock& info = *(*flash)->info;
  engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: firmware image of %a, version %a%a\n", info.model,
                            info.versionHigh, info.versionLow);
  std::u16string text =
      WideFormat(u"%s\n%s\n  Model: %s\n  Ver. %s%s\n  Date: %s", u"Download successfully!", u"BIOS information:",
                 Ascii(info.model), Ascii(info.versionHigh), Ascii(info.versionLow), Ascii(info.date));
  if (text.size() > kQuestionLimit) text.resize(kQuestionLimit);
  return text;
}

void WriteProgress(uint32_t) { OnePass(); }

void FlashDownloaded(Bytes image) {
  using features::MessageBoxType;
  switch (StartDownloadedFlashDriver(image)) {
    case FlashStart::NotUefiBios:
      (void)features::GuiMessageBoxTokens(strings::kFlashTitle, strings::kFlashNotUefiBios,
                                          uint8_t(MessageBoxType::OkOnly), nullptr);
      return;
    case FlashStart::NotProperBios:
      (void)features::GuiMessageBoxTokenText(strings::kFlashTitle, u"Selected file is not a proper BIOS!",
                                             uint8_t(MessageBoxType::OkOnly), nullptr);
      return;
    case FlashStart::Started: break;
  }
  uint8_t answer = 1;
  (void)features::GuiMessageBoxTokenText(strings::kFlashConfirmUpdate, ImageQuestion(), uint8_t(MessageBoxType::YesNo),
                                         &answer);
  if (answer != uint8_t(features::DialogAnswer::Ok)) return;
  ShowUtility();
  OnePass();
  std::string message;
  if (features::JxFlashWriteImage(image, message, WriteProgress)) {
    engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: downloaded firmware image written\n");
    features::JxFlashAfterWrite();
    return;
  }
  (void)features::GuiMessageBoxTexts(u"BIOS update failed!", Ascii(message.c_str()), uint8_t(MessageBoxType::OkOnly),
                                     nullptr);
  OnePass();
}

void DownloadAndFlash(ItemDescriptor&, const PageEvent& event) {
  if (!event.Is(pages::EventCode::Activate)) return;
  NetUpdateSession& session = Session();
  if (!session.Offer()) return;
  const UpdateOffer offer = *session.Offer();
  PageItem* downloading = Node(kDownloadingNode);
  SetVisible(downloading, true);
  Rebuild(downloading);
  OnePass();
  Result<Bytes> image = [&] {
    DownloadProgressBox progress;
    (void)progress.Show(true, u"VORN Network", u"Downloading file from the internet...");
    Result<Bytes> downloaded = DownloadOffer(session.Link(), session.Server(), offer);
    (void)progress.Show(false, u"VORN Network", u"Downloading file from the internet...");
    return downloaded;
  }();
  if (!image) {
    engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: the offered file was not downloaded (%r)\n",
                              image.status());
    Run([](NetUpdateSession& s) { return s.Stop(UpdateStop::DownloadFailed); });
    return;
  }
  engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: downloaded %u bytes\n", unsigned(image->size()));
  FlashDownloaded(*image);
  ShowUtility();
}

// ---- Building -----------------------------------------------------------------------------------

std::vector<pages::ElementRole> AllRoles() {
  static constexpr auto kFixedRoles = Roles();
  std::vector<pages::ElementRole> roles(kFixedRoles.begin(), kFixedRoles.end());
  for (uint32_t octet = 0; octet < NetUpdateSession::kOctets; ++octet) {
    const uint32_t row = octet / kOctetsPerAddress, column = octet % kOctetsPerAddress;
    roles.push_back({kFirstGridElement + 8 * row + 1 + 2 * column, SubKind{kFirstOctetRole + octet}});
  }
  return roles;
}

bool BuildPage() {
  NetworkPageState& state = State();
  state.roles = AllRoles();
  if (!state.page.Build(
          {.entries = kNetworkPage, .attributes = kNetworkLook, .roles = state.roles, .rootSubKind = kNetworkRoot}))
    return false;
  PageItem& root = *state.page.Root();
  pages::PageItemWalk(root, [](PageItem& node) {
    const ItemDescriptor* descriptor = node.descriptor;
    if (descriptor == nullptr) return;
    const auto kind = uint32_t(descriptor->subKind);
    if (descriptor->payload != nullptr && descriptor->payload->callback) node.wantsCallback = true;
    if (descriptor->subKind == kAccountRole || descriptor->subKind == kPasswordRole) {
      node.wantsCallback = true;
      node.valueKind = pages::ValueKind::TextLimits;
    }
    if (kind >= kFirstOctetRole && kind < kFirstOctetRole + NetUpdateSession::kOctets) {
      node.wantsCallback = true;
      node.valueKind = pages::ValueKind::DialogNumber;
    }
    node.RaiseUpdate(pages::PendingUpdate::Value);
  });
  root.wantsCallback = true;
  return true;
}

}  // namespace

void NetUpdateOpenPage() {
  if (!EnableNetworkStackAsked()) return;
  // The page opens with an empty account; the typed addresses stay.
  pages::GuiDialogStores().netLoginName.clear();
  pages::GuiDialogStores().netLoginPassword = engine::SecretBuffer();
  if (!BuildPage()) return;
  // Nothing of an earlier visit is highlighted: the focus the page opens with is a first press.
  (void)Session().Leave();
  ShowPageFresh();
  engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: network update page shown\n");
  Run([](NetUpdateSession& s) { return s.Open(); });
}

pages::PageItem* NetUpdatePageTree() { return State().page.Root(); }
pages::NodeId NetUpdateShownGroup() { return State().shownGroup; }

void NetUpdatePageRelease() {
  NetworkPageState& state = State();
  state.page.Release();
  state.shownGroup = kChoiceGroup;
}

}  // namespace vorn::net
