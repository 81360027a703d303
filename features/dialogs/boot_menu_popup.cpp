/*
 * Lists the boot entries in a dialog and boots the one chosen. BootMenuOpen builds the tree from
 * the constant tables, fills the list through ListOfEntries and then shows and fits the dialog.
 * ListOfEntries also records the entry number behind each row in the shared state, which
 * OnListEvent needs to turn a chosen row back into an entry. When a boot returns, or the user
 * cancels, the main page is shown again.
 */
#include "features/dialogs/boot_menu_popup.h"

#include "core/boot/boot_now.h"
#include "core/boot/boot_options.h"
#include "core/post/graphics_output.h"
#include "core/trace/trace.h"
#include "features/dialogs/confirm_box.h"
#include "features/dialogs/dialog_fit.h"
#include "features/dialogs/dialog_look.h"
#include "features/dialogs/dialog_tree.h"
#include "features/dialogs/own_strings.h"
#include "pages/events/event_roles.h"
#include "pages/front/gui_pointer.h"
#include "pages/front/gui_state.h"
#include "pages/tree/page_walks.h"
#include "resources/string_tokens.h"
#include "toolkit/compositor/screen_surface.h"

namespace vorn::features {
namespace {

constexpr uint32_t kSeparatorColour = 0xFF777777;

// Element ids link the template to its parents and to the role table, while the node ids below
// link it to the look table; an item that has both needs them kept in step.
enum Element : pages::ElementId {
  kRootElement = 40960,
  kFrameElement = 40963,
  kTitleElement = 40964,
  kListElement = 40967,
  kCancelElement = 40968,
};
enum Node : NodeId {
  kRootNode = 40969,
  kBackdropNode = 40970,
  kPanelNode = 40971,
  kFrameNode = 40972,
  kTitleNode = 40973,
  kSeparatorNode = 40974,
  kListNode = 40976,
  kCancelNode = 40977,
};

void OnListEvent(ItemDescriptor& descriptor, const PageEvent& event);
void OnCancel(ItemDescriptor& descriptor, const PageEvent& event);

// Cancel hangs from the root and not from the frame, so its look gives a position in the whole
// design area and fitting the dialog has to move it separately.
constexpr TemplateEntry kPopup[] = {
    FocusRoot(kRootElement, kRootNode),
    Picture(40961, kRootElement, kBackdropNode),
    Picture(40962, kRootElement, kPanelNode),
    Row(kFrameElement, kRootElement, kFrameNode),
    Text(kTitleElement, kFrameElement, kTitleNode, strings::kBootMenuPopupTitle),
    Separator(40965, kFrameElement, kSeparatorNode),
    List(kListElement, kFrameElement, kListNode, OnListEvent),
    Pressable(kCancelElement, kRootElement, kCancelNode, strings::kButtonCancel, OnCancel),
};

constexpr pages::ElementRole kRoles[] = {
    {kTitleElement, pages::role::kTemplateText},
    {kListElement, pages::role::kDialogList, pages::CallbackWord::Choice},
    {kCancelElement, pages::role::kTemplateText, pages::CallbackWord::FollowUp},
};

// The look table and FitListDialog both work from this height and must agree on it.
constexpr int32_t kListHeight = 300;

constexpr auto kLook =
    Join(Box(kRootNode, 0, 0, kDesignWidth, 786), Backdrop(kBackdropNode), Panel(kPanelNode, 229, 410),
         Box(kFrameNode, 256, 239, 512, 340), Place(kTitleNode, 0, 0, 512), WhiteText(kTitleNode, 18),
         std::array<AttributeEntry, 3>{{{kSeparatorNode, Attr::Width, 512},
                                        {kSeparatorNode, Attr::Height, 10},
                                        {kSeparatorNode, Attr::TextColour, kSeparatorColour}}},
         Box(kListNode, 0, 0, 512, kListHeight), DialogListStyle(kListNode, kListHeight),
         std::array<AttributeEntry, 1>{{{kListNode, Attr::Focusable, 1}}}, Box(kCancelNode, 638, 594, 130, 35),
         ButtonColours(kCancelNode));

struct BootMenuState {
  DialogTree tree;
  // Indexed by row. With entries 0 to 3 and entry 1 disabled it holds 0, 2, 3, so row 1 stands for
  // entry 2.
  std::vector<uint16_t> rowEntries;
};
BootMenuState& State() {
  static BootMenuState& state = *new BootMenuState;
  return state;
}

void ShowMain() { pages::PageItemShow(pages::Gui().mainPage, pages::Gui().mainFocus); }

// The rows: every enabled, named boot-now entry in entry order, each remembering its entry.
pages::OptionListPayload ListOfEntries() {
  pages::OptionListPayload list;
  std::vector<uint16_t>& rows = State().rowEntries;
  // Emptied first, since the state outlives the popup and rows from an earlier opening would shift
  // the numbering.
  rows.clear();
  const uint16_t count = engine::BootNowEntryCount();
  for (uint16_t entry = 0; entry < count; ++entry) {
    if (engine::BootNowEntryIsDisabled(entry, false, engine::DisabledMode::ActiveBit)) continue;
    std::optional<std::u16string> name = engine::BootNowEntryName(entry, false);
    if (!name) continue;
    list.optionTexts.push_back(std::move(*name));
    // Pushed together with the text and only after both checks, so that a row number fits both
    // vectors.
    rows.push_back(entry);
  }
  return list;
}

// Boots the entry with the pointer hidden, then gives the screen back as the compositor holds it.
void BootEntry(uint16_t entry) {
  toolkit::CScreenSurface& surface = toolkit::CScreenSurface::Instance();
  // The size is taken before the boot, because what is booted may leave the display in another
  // mode.
  const uint32_t width = surface.ScreenWidth();
  const uint32_t height = surface.ScreenHeight();
  pages::GuiPointerHide();
  engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: boot menu popup boots entry %u\n",
                            unsigned(entry));
  const efi::Status booted = engine::BootNowEntryBoot(entry, true);
  engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: boot menu popup back from entry %u (%r)\n",
                            unsigned(entry), booted);
  pages::GuiPointerShow();
  // The mode is set back before the flush, so that the surface is drawn at the size it was made
  // for. A size of zero means there is no mode to return to.
  if (width != 0 && height != 0) engine::GopSetNearestMode(width, height);
  surface.FlushAll();
}

void OnListEvent(ItemDescriptor&, const PageEvent& event) {
  // Only an event whose value is a row number is a choice; events with another kind of value are
  // ignored.
  const uint64_t* row = std::get_if<uint64_t>(&event.value);
  if (row == nullptr) return;
  const std::vector<uint16_t>& rows = State().rowEntries;
  // A row number beyond the list recorded at opening is dropped instead of being used as an index.
  if (*row >= rows.size()) return;
  BootEntry(rows[size_t(*row)]);
  // Reached only if the booted entry hands control back.
  ShowMain();
}

void OnCancel(ItemDescriptor&, const PageEvent& event) {
  // Unlike ShowMain this passes no focus item to the main page.
  if (event.Is(pages::EventCode::Activate)) pages::PageItemShow(pages::Gui().mainPage, nullptr);
}

}  // namespace

void BootMenuOpen(uint32_t) {
  // This tests the raw count, before disabled or unnamed entries are left out.
  if (engine::BootNowEntryCount() == 0) {
    (void)GuiMessageBoxTexts(OwnString(strings::kBootMenuPopupTitle), OwnString(strings::kBootMenuNoDevices),
                             uint8_t(MessageBoxType::OkOnly), nullptr);
    return;
  }
  BootMenuState& state = State();
  // When the build fails nothing is shown and the current page stays.
  if (!state.tree.Build({.entries = kPopup, .attributes = kLook, .roles = kRoles})) return;
  PageItem& root = *state.tree.Root();
  root.wantsCallback = true;
  if (PageItem* list = pages::PageItemFindById(root, kListNode)) {
    list->wantsCallback = true;
    list->valueKind = pages::ValueKind::Options;
    pages::ElementPayload& payload = *list->descriptor->payload;
    pages::OptionListPayload entries = ListOfEntries();
    // The template's handler is held in the payload's choice word; the new option list replaces
    // the payload's extra part and so needs its own copy.
    entries.handler = payload.choice;
    payload.extra = std::move(entries);
  }
  pages::PageItemShow(&root, nullptr);
  // Comes after the page is shown: the panel and frame shrink with the list, and Cancel moves up
  // to follow them.
  FitListDialog(
      root,
      {.list = kListNode, .listHeight = kListHeight, .shorten = {kPanelNode, kFrameNode}, .raise = {kCancelNode}});
  engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: boot menu popup with %u rows\n",
                            unsigned(state.rowEntries.size()));
}

const std::vector<uint16_t>& BootMenuRowEntries() { return State().rowEntries; }
PageItem* BootMenuTree() { return State().tree.Root(); }

void BootMenuRelease() {
  State().tree.Release();
  // With the rows gone, a late list event fails the range check in OnListEvent and boots nothing.
  State().rowEntries.clear();
}

}  // namespace vorn::features
