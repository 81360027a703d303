#include "features/modes/front_page.h"

#include <algorithm>
#include <string>

#include "core/boot/boot_device.h"
#include "core/boot/boot_now.h"
#include "core/boot/boot_options.h"
#include "core/hii/hii_protocols.h"
#include "core/post/boot_flow.h"
#include "core/trace/trace.h"
#include "core/variables/var_cache_state.h"
#include "features/board/pointer_overlay.h"
#include "features/dialogs/dialog_look.h"
#include "features/dialogs/dialog_tree.h"
#include "features/exit/exit_actions.h"
#include "features/modes/advanced_mode.h"
#include "features/modes/boot_priority.h"
#include "features/modes/change_log.h"
#include "pages/events/boot_scope.h"
#include "pages/events/dialog_stores.h"
#include "pages/events/event_roles.h"
#include "pages/front/front_links.h"
#include "pages/front/gui_state.h"
#include "pages/tree/node_data.h"
#include "pages/tree/page_template.h"
#include "pages/tree/page_walks.h"
#include "platform/base/format.h"
#include "platform/services/variables.h"
#include "resources/picture_ids.h"
#include "resources/string_tokens.h"
#include "toolkit/app/application.h"

namespace vorn::features {
namespace {

constexpr uint32_t kLayoutAttributes = efi::variable_attribute::kNonVolatile |
                                       efi::variable_attribute::kBootServiceAccess |
                                       efi::variable_attribute::kRuntimeAccess;
// The shell of the firmware volume, tried before a "shell.efi" on any volume.
constexpr const efi::Guid& kShellFile = vorn::engine::kDefaultBootFileGuid;
constexpr uint32_t kTitleColour = 0xFFF08040;
constexpr uint32_t kFooterColour = 0xFF404040;

// ---- Front page ----------------------------------------------------------------------------------

void FpPanelSetup(ItemDescriptor&, const PageEvent&);
void FpPanelContinue(ItemDescriptor&, const PageEvent&);
void FpPanelShell(ItemDescriptor&, const PageEvent&);
void FpPanelBootOrder(ItemDescriptor&, const PageEvent&);
void FpPanelBbsMenu(ItemDescriptor&, const PageEvent&);
void FpBootOrderBack(ItemDescriptor&, const PageEvent&);
void FpBbsMenuBack(ItemDescriptor&, const PageEvent&);
void FpPanelsReordered(ItemDescriptor&, const PageEvent&);
void FpBootOrderDragged(ItemDescriptor&, const PageEvent&);

constexpr pages::ElementId kPanelArea = 42;
constexpr NodeId kPanelAreaNode = 258;

constexpr TemplateEntry kFront[] = {
    {.element = 40, .node = 256, .kind = NodeKind::PageContainer},
    {.element = 41, .parent = 40, .node = 257, .kind = NodeKind::PictureBox},
    {.element = kPanelArea,
     .parent = 40,
     .node = kPanelAreaNode,
     .kind = NodeKind::Reorder,
     .callback = FpPanelsReordered},
    {.element = 43,
     .parent = 40,
     .node = 259,
     .kind = NodeKind::Text,
     .valueType = ValueType::Text,
     .token = strings::kFrontPageFooter},
    {.element = 44,
     .parent = 40,
     .node = 260,
     .kind = NodeKind::Text,
     .valueType = ValueType::Text,
     .token = strings::kFrontPageStart},
    {.element = 45, .parent = kPanelArea, .node = 261, .kind = NodeKind::Submenu, .callback = FpPanelSetup},
    {.element = 46, .parent = kPanelArea, .node = 262, .kind = NodeKind::Submenu, .callback = FpPanelContinue},
    {.element = 47, .parent = kPanelArea, .node = 263, .kind = NodeKind::Submenu, .callback = FpPanelShell},
    {.element = 48, .parent = kPanelArea, .node = 264, .kind = NodeKind::Submenu, .callback = FpPanelBootOrder},
    {.element = 49, .parent = kPanelArea, .node = 265, .kind = NodeKind::Submenu, .callback = FpPanelBbsMenu},
};
constexpr pages::ElementRole kFrontRoles[] = {
    {40, SubKind{0x10037}},
    {kPanelArea, pages::role::kPanelOrder, pages::CallbackWord::FollowUp},
    {43, SubKind{0x10030}},
    {44, SubKind{0x10030}},
    {45, SubKind{0x10032}, pages::CallbackWord::FollowUp},
    {46, SubKind{0x10033}, pages::CallbackWord::FollowUp},
    {47, SubKind{0x10034}, pages::CallbackWord::FollowUp},
    {48, SubKind{0x10035}, pages::CallbackWord::FollowUp},
    {49, SubKind{0x10036}, pages::CallbackWord::FollowUp},
};

constexpr efi::Guid G(uint32_t a, uint16_t b, uint16_t c, std::array<uint8_t, 8> d) {
  return {a, b, c, {d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]}};
}
constexpr std::array<AttributeEntry, 5> PanelPictures(NodeId node, efi::Guid normal, efi::Guid hover,
                                                      efi::Guid focused) {
  return {{{node, Attr::Width, 195},
           {node, Attr::Height, 122},
           {node, Attr::NormalImageFile, normal},
           {node, Attr::HoverImageFile, hover},
           {node, Attr::FocusedImageFile, focused}}};
}
constexpr std::array<AttributeEntry, 1> One(NodeId node, Attr id, pages::AttrValue value) {
  return {{{node, id, value}}};
}

// The footer's grey text: the first font, its height following the text.
constexpr std::array<AttributeEntry, 4> FooterText(NodeId node) {
  return {{{node, Attr::AutoHeight, 1},
           {node, Attr::FontSize, 14},
           {node, Attr::Font, pages::kGuiFontA},
           {node, Attr::TextColour, kFooterColour}}};
}

constexpr auto kFrontLook = Join(
    Box(256, 0, 0, 1024, 768), Box(257, 0, 0, 1024, 768), One(257, Attr::NormalImageFile, pictures::kFrontBackground),
    Box(kPanelAreaNode, 90, 105, 844, 508), One(kPanelAreaNode, Attr::Extra0, 1), One(kPanelAreaNode, Attr{341}, 100),
    One(kPanelAreaNode, Attr::MarginX, 10), One(kPanelAreaNode, Attr::MarginY, 10), Place(259, 90, 705, 400),
    FooterText(259), Place(260, 90, 50, 120), WhiteText(260, 50),
    PanelPictures(261, G(0x5DA03A14, 0x28E4, 0x49CF, {0x88, 0x5B, 0xAB, 0x58, 0x9A, 0x47, 0x77, 0x03}),
                  G(0x772A1AAD, 0xBA92, 0x4045, {0x83, 0x27, 0xD9, 0x21, 0xF4, 0x21, 0xC4, 0x7E}),
                  G(0x48B11B5B, 0x6A7E, 0x418D, {0xB4, 0x85, 0x5F, 0x3B, 0x8B, 0x56, 0xB6, 0x31})),
    PanelPictures(262, G(0x00103A21, 0x16AC, 0x4509, {0xAB, 0x00, 0x2F, 0xF7, 0x33, 0x25, 0x83, 0x36}),
                  G(0xA76585AA, 0x5398, 0x45C5, {0x88, 0x9F, 0xD0, 0x40, 0x3C, 0x6D, 0x22, 0xE1}),
                  G(0xD421F340, 0x251B, 0x40FA, {0xAD, 0xCA, 0x62, 0x5F, 0x6D, 0xD2, 0x18, 0xFB})),
    PanelPictures(263, G(0x773E94C8, 0xBF6D, 0x4540, {0x9A, 0xCC, 0xBA, 0x0D, 0x0D, 0x33, 0x71, 0x47}),
                  G(0x773E94C8, 0xBF6D, 0x4540, {0x9A, 0xCC, 0xBA, 0x0D, 0x0D, 0x33, 0x71, 0x48}),
                  G(0x6DC3AE5F, 0x8F3E, 0x415B, {0xAA, 0xFD, 0x17, 0x03, 0x05, 0x0D, 0xE8, 0x3C})),
    PanelPictures(264, G(0xCD2231EE, 0x5C07, 0x4330, {0x90, 0x7D, 0x05, 0x07, 0x9B, 0x37, 0x88, 0x1D}),
                  G(0x746B962B, 0xF24E, 0x481E, {0xA5, 0x9F, 0x2D, 0x1A, 0x9A, 0xBD, 0xDE, 0x1A}),
                  G(0x53E1DEDC, 0xF358, 0x48B0, {0xA0, 0x2B, 0xF5, 0x24, 0xBA, 0x52, 0xD4, 0x06})),
    PanelPictures(265, G(0x85F5CB65, 0xB6F9, 0x4A91, {0xA5, 0xC7, 0xCC, 0xBD, 0xB3, 0x46, 0x2E, 0xD2}),
                  G(0x1AC4A665, 0xF4BF, 0x4E79, {0xB1, 0x14, 0xFD, 0xE2, 0x87, 0x12, 0x6E, 0xC7}),
                  G(0xF5ECDB16, 0x53C8, 0x4365, {0xAF, 0x79, 0x83, 0xAC, 0xB7, 0xB6, 0x8E, 0x4E})));

// ---- Boot-order page and boot-device menu ---------------------------------------------------------

constexpr efi::Guid kBackNormal = pictures::kBootBackNormal;
constexpr efi::Guid kBackHover = pictures::kBootBackHovered;
constexpr efi::Guid kBackFocused = G(0x8A081F95, 0x5CD2, 0x4E2B, {0xBE, 0x09, 0xC6, 0xC5, 0x7E, 0xE0, 0x95, 0xCF});

constexpr NodeId kBootListNode = 65542;
constexpr NodeId kBbsListNode = 22;
constexpr NodeId kBbsEntryNode = 23;
// The boot list rows' node ids by icon index.
constexpr NodeId kBootItemNodes[boot_icon::kCount] = {4127, 65547, 65543, 65546, 4130, 65544, 65545, 4128, 4129, 4132};

constexpr TemplateEntry kBootOrder[] = {
    {.element = 50, .node = 65536, .kind = NodeKind::PageContainer},
    {.element = 51, .parent = 50, .node = 65537, .kind = NodeKind::PictureBox},
    {.element = 52, .parent = 50, .node = 65538, .kind = NodeKind::Submenu, .callback = FpBootOrderBack},
    {.element = 53,
     .parent = 50,
     .node = 65539,
     .kind = NodeKind::Text,
     .valueType = ValueType::Text,
     .token = strings::kFrontPageBoot},
    {.element = 54, .parent = 50, .node = 65540, .kind = NodeKind::VerticalList},
    {.element = 55,
     .parent = 54,
     .node = 65541,
     .kind = NodeKind::Submenu,
     .valueType = ValueType::Text,
     .token = strings::kFrontPageBootOrder},
    {.element = 56, .parent = 50, .node = kBootListNode, .kind = NodeKind::Reorder, .callback = FpBootOrderDragged},
};
constexpr pages::ElementRole kBootOrderRoles[] = {
    {50, pages::role::kBootOrderPopup},
    {52, SubKind{0x10051}, pages::CallbackWord::FollowUp},
    {53, SubKind{0x10030}},
    {54, SubKind{0x10052}},
    {55, SubKind{0x10030}},
    {56, pages::role::kBootOrderList, pages::CallbackWord::FollowUp},
};

constexpr TemplateEntry kBbs[] = {
    {.element = 57, .node = 16, .kind = NodeKind::PageContainer},
    {.element = 58, .parent = 57, .node = 17, .kind = NodeKind::PictureBox},
    {.element = 59, .parent = 57, .node = 18, .kind = NodeKind::Submenu, .callback = FpBbsMenuBack},
    {.element = 60,
     .parent = 57,
     .node = 19,
     .kind = NodeKind::Text,
     .valueType = ValueType::Text,
     .token = strings::kFrontPageBbsMenu},
    {.element = 61, .parent = 57, .node = kBbsListNode, .kind = NodeKind::VerticalList},
};
constexpr pages::ElementRole kBbsRoles[] = {
    {57, pages::role::kBootDeviceMenu},
    {59, SubKind{0x10070}, pages::CallbackWord::FollowUp},
    {60, SubKind{0x10030}},
    {61, SubKind{0x10072}},
};

constexpr std::array<AttributeEntry, 7> BackButton(NodeId node) {
  return Join(Box(node, 40, 80, 48, 48), std::array<AttributeEntry, 3>{{{node, Attr::NormalImageFile, kBackNormal},
                                                                        {node, Attr::HoverImageFile, kBackHover},
                                                                        {node, Attr::FocusedImageFile, kBackFocused}}});
}
// Wide enough for "BBS Menu" at this size on one line (120 wraps it in two).
constexpr auto Title(NodeId node) {
  return Join(Place(node, 100, 80, 400), WhiteText(node, 40), One(node, Attr::TextColour, kTitleColour));
}
// The side list's one item: the page's name, as wide as the list.
constexpr std::array<AttributeEntry, 7> SideItem(NodeId node) {
  return {{{node, Attr::Width, 320},
           {node, Attr::Height, 40},
           {node, Attr::MarginX, 40},  // the text in line with the back button, off the screen's edge
           {node, Attr::Font, pages::kGuiFontA},
           {node, Attr::FontSize, 20},
           {node, Attr::TextColour, kWhite},
           {node, Attr::FocusedTextColour, kCyan}}};
}
constexpr std::array<AttributeEntry, 7> Row(NodeId node) {
  return {{{node, Attr::Width, 560},
           {node, Attr::Height, 40},
           {node, Attr::Font, pages::kGuiFontA},
           {node, Attr::FontSize, 18},
           {node, Attr::TextColour, kWhite},
           {node, Attr::FocusedTextColour, kCyan},
           {node, Attr::BackgroundColour, 0xFF1C242E}}};
}

constexpr auto kBootOrderLook =
    Join(Box(65536, 0, 0, 1024, 768), Box(65537, 0, 0, 1024, 768),
         One(65537, Attr::NormalImageFile, pictures::kBootBackground), BackButton(65538), Title(65539),
         Box(65540, 0, 140, 320, 568), SideItem(65541), Box(kBootListNode, 340, 130, 580, 568), Row(4127), Row(65547),
         Row(65543), Row(65546), Row(4130), Row(65544), Row(65545), Row(4128), Row(4129), Row(4132));
constexpr auto kBbsLook =
    Join(Box(16, 0, 0, 1024, 768), Box(17, 0, 0, 1024, 768), One(17, Attr::NormalImageFile, pictures::kBootBackground),
         BackButton(18), Title(19), Box(kBbsListNode, 340, 130, 580, 568), Row(kBbsEntryNode));

// ---- Helpers -------------------------------------------------------------------------------------

// The panels' template indices in display order, as the trace lines give them.
std::string LayoutText() {
  std::string text;
  for (const uint16_t index : pages::GuiDialogStores().fpLayout) {
    if (!text.empty()) text += ' ';
    text += std::to_string(index);
  }
  return text;
}
bool IsActivation(const PageEvent& event) { return event.Is(pages::EventCode::Activate); }

std::vector<uint16_t> PanelIndices() {
  std::vector<uint16_t> panels;
  for (size_t i = 0; i < std::size(kFront); ++i)
    if (kFront[i].parent == kPanelArea) panels.push_back(uint16_t(i));
  return panels;
}

pages::PageItemPtr OrderedItem(NodeKind kind, NodeId node, SubKind subKind, uint16_t tag, std::u16string name) {
  auto item = std::make_unique<PageItem>();
  auto descriptor = std::make_unique<ItemDescriptor>();
  descriptor->subKind = subKind;
  descriptor->payload = std::make_unique<pages::ElementPayload>();
  descriptor->payload->extra = pages::OrderItemPayload{.tag = tag, .name = std::move(name)};
  item->Own(std::move(descriptor));
  item->nodeKind = kind;
  item->nodeId = node;
  item->valueType = ValueType::Text;
  item->valueKind = pages::ValueKind::TextLimits;
  item->wantsCallback = true;
  item->pendingUpdate = pages::PendingUpdate::Value;
  return item;
}

std::vector<uint16_t> StoredBootOrder() {
  std::vector<uint16_t> order;
  const auto stored = fw::VariableReadAlloc(u"BootOrder", efi::kGlobalVariableGuid);
  if (!stored) return order;
  ByteReader in(stored->bytes());
  while (in.Remaining() >= sizeof(uint16_t)) order.push_back(*in.U16());
  return order;
}

std::u16string OptionName(uint16_t number) {
  if (const engine::BootOptionRecord* option = engine::BootOptionFind(number))
    return engine::BootOptionDisplayName(*option);
  return WideFormat(u"Boot%04X", number);
}

void FillBootOrderList(PageItem& root) {
  PageItem* list = pages::PageItemFindById(root, kBootListNode);
  if (list == nullptr) return;
  pages::PageItemDropWidgets(*list);
  list->children.clear();
  const std::vector<uint16_t> order = StoredBootOrder();
  for (const uint16_t number : order) {
    const engine::BootOptionRecord* option = engine::BootOptionFind(number);
    const uint8_t icon = option != nullptr ? BootOptionIconIndex(*option) : boot_icon::kHardDisk;
    pages::PageItemAppendChild(
        *list, OrderedItem(NodeKind::Submenu, kBootItemNodes[icon], SubKind{0x10054}, number, OptionName(number)));
  }
  pages::GuiDialogStores().pendingBootOrder = order;
}

// ---- Handlers ------------------------------------------------------------------------------------

void FpPanelSetup(ItemDescriptor&, const PageEvent& event) {
  if (!IsActivation(event)) return;
  if (auto* show = pages::FrontLinks().screensShow) show(adv_form::kStart);
}
void FpPanelContinue(ItemDescriptor&, const PageEvent& event) {
  if (!IsActivation(event)) return;
  pages::Gui().quitRequested = true;
  if (toolkit::CApplication::Exists()) toolkit::CApplication::Instance().RequestQuit();
}
void FpPanelShell(ItemDescriptor&, const PageEvent& event) {
  if (!IsActivation(event)) return;
  // The shell draws over the screen; whether it started or not, the screen comes back as it was.
  const pages::BootScope screenKept;
  if (efi::IsError(engine::BootFvFileByGuid(kShellFile))) (void)engine::BootFilePathOnAnyVolume(u"shell.efi");
}
void FpPanelBootOrder(ItemDescriptor&, const PageEvent& event) {
  if (IsActivation(event)) FpShowBootOrderPopup();
}
void FpPanelBbsMenu(ItemDescriptor&, const PageEvent& event) {
  if (IsActivation(event)) FpShowBbsMenu();
}
void Confirm(pages::ConfirmKind kind) {
  if (auto* open = pages::FrontLinks().confirmBoxOpen)
    open({strings::kSaveAndExit, strings::kSaveAndExitQuestion}, kind);
}
void FpBootOrderBack(ItemDescriptor&, const PageEvent& event) {
  if (IsActivation(event)) Confirm(pages::ConfirmKind::BootOrderSaveAndExit);
}
void FpBbsMenuBack(ItemDescriptor&, const PageEvent& event) {
  if (IsActivation(event)) Confirm(pages::ConfirmKind::BootMenuSaveAndExit);
}
// The panel area has stored the dropped order already; the next save writes it.
void FpPanelsReordered(ItemDescriptor&, const PageEvent& event) {
  if (event.order.empty()) return;
  engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: front page panels in order %a\n",
                            LayoutText().c_str());
}
// The boot list has stored the dropped order as the pending boot order; kind 15 writes it.
void FpBootOrderDragged(ItemDescriptor&, const PageEvent& event) {
  if (event.order.empty()) return;
  std::string text;
  for (const uint16_t number : pages::GuiDialogStores().pendingBootOrder)
    text += AsciiFormat(text.empty() ? "%04X" : " %04X", unsigned(number));
  engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: boot order dragged to %a\n", text.c_str());
}

}  // namespace

std::vector<uint16_t> FpLayoutFromStored(Bytes stored, std::span<const uint16_t> panels) {
  std::vector<uint16_t> layout;
  ByteReader in(stored);
  while (layout.size() < panels.size()) {
    const auto read = in.U16();
    if (!read) break;
    const uint16_t index = *read;
    const bool panel = std::find(panels.begin(), panels.end(), index) != panels.end();
    if (panel && std::find(layout.begin(), layout.end(), index) == layout.end()) layout.push_back(index);
  }
  for (const uint16_t panel : panels)
    if (std::find(layout.begin(), layout.end(), panel) == layout.end()) layout.push_back(panel);
  return layout;
}

FrontPageState& FrontPage() {
  static FrontPageState& state = *new FrontPageState;
  return state;
}

void FpBuildFrontPage() {
  FrontPageState& state = FrontPage();
  const std::vector<uint16_t> panels = PanelIndices();
  const auto stored = fw::VariableReadAlloc(kFrontPageLayoutName.data(), kFrontPageLayoutGuid);
  std::vector<uint16_t>& layout = pages::GuiDialogStores().fpLayout;
  layout = FpLayoutFromStored(stored ? stored->bytes() : Bytes(), panels);

  // The panels enter the reorder container in layout order.
  std::vector<TemplateEntry> entries;
  for (const TemplateEntry& entry : kFront)
    if (entry.parent != kPanelArea) entries.push_back(entry);
  for (const uint16_t index : layout) entries.push_back(kFront[index]);
  auto root = pages::PageTemplateBuild({.entries = entries, .attributes = kFrontLook, .roles = kFrontRoles});
  if (!root) return;
  if (PageItem* area = pages::PageItemFindById(**root, kPanelAreaNode)) {
    for (size_t i = 0; i < area->children.size() && i < layout.size(); ++i)
      area->children[i]->descriptor->payload->extra = pages::OrderItemPayload{.tag = layout[i]};
  }
  state.frontPage = std::move(*root);
  state.layoutLoaded = true;
}

void FpLayoutSave() {
  FrontPageState& state = FrontPage();
  std::vector<uint16_t>& layout = pages::GuiDialogStores().fpLayout;
  if (!state.layoutLoaded || layout.empty()) return;
  const Bytes bytes(reinterpret_cast<const uint8_t*>(layout.data()), layout.size() * sizeof(uint16_t));
  const Result<void> written =
      fw::VariableWrite(kFrontPageLayoutName.data(), kFrontPageLayoutGuid, kLayoutAttributes, bytes);
  if (!written)
    engine::TraceDebugMessage(engine::trace_level::kError, "Vorn setup: the front page layout was not saved (%r)\n",
                              written.status());
}

void FpBuildBootOrderPopup() {
  auto root = pages::PageTemplateBuild({.entries = kBootOrder, .attributes = kBootOrderLook, .roles = kBootOrderRoles});
  if (!root) return;
  (*root)->wantsCallback = true;
  FillBootOrderList(**root);
  pages::PageItemApplyAttributeTable(**root, kBootOrderLook);
  FrontPage().bootOrderPopup = std::move(*root);
}

void FpBuildBbsMenu() {
  auto root = pages::PageTemplateBuild({.entries = kBbs, .attributes = kBbsLook, .roles = kBbsRoles});
  if (!root) return;
  (*root)->wantsCallback = true;  // Escape asks to go back, as on the boot-order page
  if (PageItem* list = pages::PageItemFindById(**root, kBbsListNode)) {
    const uint16_t count = engine::BootNowEntryCount();
    for (uint16_t entry = 0; entry < count; ++entry) {
      std::optional<std::u16string> name = engine::BootNowEntryName(entry, false);
      if (!name) continue;
      // The page event callback boots an entry of this role when it is activated.
      auto item = OrderedItem(NodeKind::Submenu, kBbsEntryNode, pages::role::kBootDeviceEntry, entry, std::move(*name));
      pages::PageItemAppendChild(*list, std::move(item));
    }
  }
  pages::PageItemApplyAttributeTable(**root, kBbsLook);
  FrontPage().bbsMenu = std::move(*root);
}

// The launcher and its two pages read their texts again at each show, in the language then chosen.
void FpShowFrontPage() {
  PageItem* root = FrontPage().frontPage.get();
  if (root == nullptr) return;
  pages::Gui().mainPage = root;
  pages::Gui().mainFocus = root->descriptor;
  pages::PageItemRefreshTexts(*root);
  pages::PageItemShow(root, nullptr);
  // The panel area reports a drop by its panels' tags.
  if (PageItem* area = pages::PageItemFindById(*root, kPanelAreaNode)) ReorderTagsApply(*area);
  engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: front page shown, panels in order %a\n",
                            LayoutText().c_str());
}
// The list is read again at each show: the dashboard shares the pending order and sizes it to its
// own list.
void FpShowBootOrderPopup() {
  PageItem* root = FrontPage().bootOrderPopup.get();
  if (root == nullptr) return;
  FillBootOrderList(*root);
  pages::PageItemApplyAttributeTable(*root, kBootOrderLook);
  pages::PageItemRefreshTexts(*root);
  pages::PageItemShow(root, nullptr);
  if (PageItem* list = pages::PageItemFindById(*root, kBootListNode)) ReorderTagsApply(*list);
  engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: boot order page shown with %u options\n",
                            unsigned(pages::GuiDialogStores().pendingBootOrder.size()));
}
void FpShowBbsMenu() {
  PageItem* root = FrontPage().bbsMenu.get();
  if (root == nullptr) return;
  pages::PageItemRefreshTexts(*root);
  pages::PageItemShow(root, nullptr);
  const PageItem* list = pages::PageItemFindById(*root, kBbsListNode);
  engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: boot device menu shown with %u entries\n",
                            unsigned(list != nullptr ? list->children.size() : 0));
}

void GuiLeaveCleanup() {
  PointerOverlayHide();
  // A language chosen on the pages left without saving is not kept.
  const engine::VarCacheEntry& entry = engine::EngineVariables().keptLanguage;
  std::string code;
  for (const uint8_t byte : entry.View()) {
    if (byte == 0) break;
    code.push_back(char(byte));
  }
  if (!code.empty() && code != engine::CachedPlatformLanguage()) {
    engine::SetCachedPlatformLanguage(code);
    pages::RefreshOpenPages();
  }
  ChangeLogReleaseTexts();
}

void FrontPageRelease() {
  FrontPageState& state = FrontPage();
  for (pages::PageItemPtr* tree : {&state.frontPage, &state.bootOrderPopup, &state.bbsMenu}) {
    if (*tree == nullptr) continue;
    pages::PageWalksForget(**tree);
    pages::PageItemDropWidgets(**tree);
    tree->reset();
  }
  state = FrontPageState{};
}

}  // namespace vorn::features
