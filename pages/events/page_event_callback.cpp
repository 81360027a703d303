#include "pages/events/page_event_callback.h"

#include <algorithm>
#include <span>

#include "core/boot/boot_now.h"
#include "core/setup_data/records.h"
#include "core/trace/trace.h"
#include "forms/browser/form_browser.h"
#include "forms/logic/driver_callback.h"
#include "forms/records/form_tables.h"
#include "forms/values/question_values.h"
#include "pages/bridge/engine_rows.h"
#include "pages/events/boot_scope.h"
#include "pages/events/dialog_stores.h"
#include "pages/events/engine_commit.h"
#include "pages/events/event_roles.h"
#include "pages/events/special_action.h"
#include "pages/front/front_links.h"
#include "pages/front/gui_state.h"
#include "pages/hotkeys/hot_keys.h"
#include "pages/tree/node_data.h"
#include "pages/tree/page_walks.h"
#include "pages/widgets/control_base.h"
#include "platform/uefi/protocols/console.h"
#include "resources/string_tokens.h"
#include "toolkit/app/application.h"

namespace vorn::pages {
namespace {

using engine::ControlRecord;
using engine::EngineControlType;

bool Among(SubKind kind, std::span<const SubKind> kinds) {
  return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}
bool Within(SubKind kind, SubKind first, SubKind last) { return kind >= first && kind <= last; }

bool IsEngineItem(const ItemDescriptor& d) { return d.itemClass == ItemClass::EngineControl && d.control != nullptr; }
bool IsElement(const ItemDescriptor& d) { return d.itemClass == ItemClass::TemplateElement && d.payload != nullptr; }

// The payload's words; a null word calls nothing.
void Call(ElementHandler handler, ItemDescriptor& descriptor, const PageEvent& event) {
  if (handler != nullptr) handler(descriptor, event);
}
void CallbackWord(ItemDescriptor& d, const PageEvent& event) {
  if (IsElement(d)) Call(d.payload->callback, d, event);
}
void FollowUpWord(ItemDescriptor& d, const PageEvent& event) {
  if (IsElement(d)) Call(d.payload->followUp, d, event);
}
void ChoiceWord(ItemDescriptor& d, const PageEvent& event) {
  if (IsElement(d)) Call(d.payload->choice, d, event);
}

uint64_t NumberOf(const PageEvent& event) {
  const uint64_t* number = std::get_if<uint64_t>(&event.value);
  return number != nullptr ? *number : 0;
}

void ShowMain() { PageItemShow(Gui().mainPage, Gui().mainFocus); }

void SetModalDone() {
  if (toolkit::CApplication::Exists()) toolkit::CApplication::Instance().SetModalDone(true);
}

// The list the Advanced mode shows, or the main page when there is no Advanced mode.
PageItem* CurrentList() {
  if (auto* list = FrontLinks().advCurrentList) {
    if (PageItem* current = list()) return current;
  }
  return Gui().mainPage;
}

// The rows are re-evaluated too, so that the rows that depend on the value hide or grey at once.
void RefreshList(PageItem* list) {
  if (list == nullptr) return;
  PageItemRefreshRows(*list, false);
  PageItemRefreshTexts(*list);
  PageItemApplyUpdates(*list);
}

// A failed write or driver callback: the row shows again what the engine holds.
void ShowHeldValue(const ItemDescriptor& descriptor) {
  if (Gui().mainPage == nullptr) return;
  if (PageItem* node = PageItemFindByDescriptor(&descriptor, *Gui().mainPage)) node->RaiseUpdate(PendingUpdate::Label);
}

void AdvShowPage(uint16_t page) {
  if (auto* show = FrontLinks().advShowPage) show(page);
}

// ---- Engine rows --------------------------------------------------------------------------------

void OpenSubmenu(ControlRecord& control, ItemDescriptor& descriptor) {
  const bool takenOver = GuiSpecialAction(control, descriptor);
  if (control.refPageIndex == engine::kNotARefPage) return;
  engine::CallbackSaveOldValue(nullptr);
  if ((control.flags & engine::control_flag::kInteractive) == 0) {
    if (!takenOver) AdvShowPage(control.refPageIndex);
    return;
  }
  if (auto* prepare = FrontLinks().popupListPrepare) prepare(descriptor);
  const Result<void> answer =
      engine::ControlInvokeCallback(control, control.questionId, efi::browser_action::kChanging);
  const bool refused = !answer && answer.status() != status::kUnsupported;
  AdvShowPage(refused ? control.pageIndex : control.refPageIndex);
}

void CommitDateOrTime(ControlRecord& control, const ItemDescriptor& descriptor, const PageEvent& event) {
  if (const efi::Time* edited = std::get_if<efi::Time>(&event.value)) {
    if (!CommitDateTime(control, *edited)) {
      ShowHeldValue(descriptor);
      return;
    }
  }
  RefreshAfterChange();
}

void CommitChoice(ControlRecord& control, ItemDescriptor& descriptor, const PageEvent& event) {
  // The options the row shows, or the question's own when the row has not read them yet.
  if (descriptor.options == nullptr || descriptor.options->entries.empty()) OptionListBuild(descriptor);
  const auto effects = CommitOneOf(control, *descriptor.options, uint32_t(NumberOf(event)));
  if (!effects) {
    ShowHeldValue(descriptor);
    return;
  }
  if (effects->optionDeleted) AdvShowPage(uint16_t(engine::EngineCurrentPageIndex()));
  if (effects->languageChanged) {
    RefreshOpenPages();
    if (Gui().mainPage != nullptr) PageItemApplyUpdates(*Gui().mainPage);
    return;
  }
  RefreshList(CurrentList());
}

void CommitOther(ControlRecord& control, const ItemDescriptor& descriptor, const PageEvent& event) {
  Result<void> committed = Ok();
  if (const auto* text = std::get_if<std::u16string_view>(&event.value))
    committed = CommitText(control, *text);
  else
    committed = CommitNumber(control, NumberOf(event));
  if (!committed) {
    ShowHeldValue(descriptor);
    return;
  }
  if ((control.flags & engine::control_flag::kInteractive) != 0 && Gui().mainPage != nullptr) {
    if (PageItem* node = PageItemFindByDescriptor(&descriptor, *Gui().mainPage)) PageItemMarkEditValues(*node);
  }
  // The live read-back boxes wait while the rows show the written value.
  Gui().valueCommitInProgress = true;
  RefreshAfterChange();
  Gui().valueCommitInProgress = false;
}

void ActivateEngineItem(ItemDescriptor& descriptor, const PageEvent& event) {
  if (descriptor.subKind == SubKind::None) return;
  ControlRecord& control = *descriptor.control;
  switch (control.Type()) {
    case EngineControlType::Submenu: OpenSubmenu(control, descriptor); return;
    case EngineControlType::Date:
    case EngineControlType::Time: CommitDateOrTime(control, descriptor, event); return;
    case EngineControlType::OneOf: CommitChoice(control, descriptor, event); return;
    case EngineControlType::Checkbox:
    case EngineControlType::SwitchCheckbox:
      if (!CommitCheckBox(control, uint8_t(NumberOf(event)))) {
        ShowHeldValue(descriptor);
        return;
      }
      RefreshList(CurrentList());
      return;
    case EngineControlType::Password:
      if (auto* open = FrontLinks().passwordDialogOpen) open(descriptor);
      return;
    case EngineControlType::Action:
      (void)engine::ActionRouteQuestionConfig(&control);
      if ((control.flags & engine::control_flag::kInteractive) != 0) {
        engine::CallbackSaveOldValue(nullptr);
        (void)engine::ControlInvokeCallback(control, control.questionId, efi::browser_action::kChanging);
      }
      return;
    default: CommitOther(control, descriptor, event); return;
  }
}

// ---- Template elements --------------------------------------------------------------------------

template <typename Store>
bool StoreText(Store& store, size_t limit, const PageEvent& event) {
  const auto* text = std::get_if<std::u16string_view>(&event.value);
  if (text == nullptr) return false;
  store.assign(text->substr(0, std::min(text->size(), limit)));
  return true;
}

void StoreSecret(engine::SecretBuffer& store, const PageEvent& event) {
  const auto* text = std::get_if<std::u16string_view>(&event.value);
  if (text == nullptr) return;
  const size_t bytes = (text->size() + 1) * sizeof(char16_t);
  auto fresh = engine::SecretBuffer::Zeroed(bytes);
  if (!fresh) return;
  std::copy_n(reinterpret_cast<const uint8_t*>(text->data()), text->size() * sizeof(char16_t), fresh->Data());
  store = std::move(*fresh);
}

// An order list commits the whole new order. A reorder container reports its children's tags;
// older senders put them in a text. The store only ever takes a rearrangement of what it holds:
// a report that is short, too long or names an entry twice or one it does not hold is refused,
// so that a boot order saved from it keeps every option exactly once.
void StoreOrder(std::vector<uint16_t>& store, const PageEvent& event) {
  std::vector<uint16_t> reported;
  if (!event.order.empty()) {
    reported.assign(event.order.begin(), event.order.end());
  } else if (const auto* text = std::get_if<std::u16string_view>(&event.value)) {
    reported.assign(text->begin(), text->end());
  } else {
    return;
  }
  if (reported.size() != store.size() || !std::is_permutation(reported.begin(), reported.end(), store.begin())) {
    engine::TraceDebugMessage(engine::trace_level::kError, "Vorn setup: an order of %u entries over %u refused\n",
                              unsigned(reported.size()), unsigned(store.size()));
    return;
  }
  store = std::move(reported);
}

void RefreshShown() {
  if (PageItem* shown = GuiShownPage()) {
    PageItemRefreshTexts(*shown);
    PageItemApplyUpdates(*shown);
  }
}

// An entry of the boot-device menu boots its boot-now entry, a legacy device moved to the front of
// its group; the screen and the main page come back when the boot returns.
void BootDeviceEntryBoot(ItemDescriptor& descriptor) {
  const auto* entry = descriptor.payload->As<OrderItemPayload>();
  if (entry == nullptr) return;
  engine::EngineBootMenuSelection().entry = entry->tag;
  const BootScope screenKept;
  static_cast<void>(engine::BootNowEntryBoot(entry->tag, true));
}

void ActivateElement(ItemDescriptor& descriptor, const PageEvent& event) {
  const SubKind kind = descriptor.subKind;
  DialogStores& stores = GuiDialogStores();
  if (Among(kind, role::kButtonsOnActivate) || kind == role::kFocusReportingButton ||
      kind == role::kHoverReportingElement) {
    CallbackWord(descriptor, event);
  } else if (kind == SubKind::BoundElement || kind == role::kDialogList || kind == role::kChoiceList ||
             kind == role::kClosingList) {
    ChoiceWord(descriptor, event);
  } else if (kind == role::kOptionList) {
    OptionListPayload* list = descriptor.payload->As<OptionListPayload>();
    if (list == nullptr) return;
    list->currentIndex = uint16_t(std::min<uint64_t>(NumberOf(event), list->Count() ? list->Count() - 1 : 0));
    RefreshShown();
    Call(list->handler, descriptor, event);
  } else if (kind == role::kSwitch || kind == role::kHoverSwitch) {
    if (SwitchPayload* item = descriptor.payload->As<SwitchPayload>()) item->value = (NumberOf(event) & 0xFF) != 0;
    RefreshShown();
    FollowUpWord(descriptor, event);
  } else if (kind == role::kTextEntryField) {
    if (stores.textEntry != nullptr) StoreText(*stores.textEntry, stores.textEntryLimit, event);
    CallbackWord(descriptor, event);
  } else if (kind == role::kLoginName) {
    StoreText(stores.netLoginName, stores.netLoginName.max_size(), event);
    CallbackWord(descriptor, event);
  } else if (kind == role::kLoginPassword) {
    StoreSecret(stores.netLoginPassword, event);
    CallbackWord(descriptor, event);
  } else if (Within(kind, role::kFirstAddressOctet, role::kLastAddressOctet)) {
    const uint32_t octet = uint32_t(kind) - uint32_t(role::kFirstAddressOctet);
    stores.netStaticAddress[octet] = AddressOctetClamp(octet, uint16_t(NumberOf(event)));
  } else if (Within(kind, role::kYearField, role::kSecondField)) {
    DateTimeFieldCommit(EditedDialogDate(), uint32_t(kind) - uint32_t(role::kYearField), uint16_t(NumberOf(event)));
    CallbackWord(descriptor, PageEvent::Of(EventCode::Activate));
  } else if (kind == role::kPanelOrder) {
    StoreOrder(stores.fpLayout, event);
    FollowUpWord(descriptor, event);
  } else if (kind == role::kBootOrderList) {
    StoreOrder(stores.pendingBootOrder, event);
    FollowUpWord(descriptor, event);
  } else if (kind == role::kBootDeviceEntry) {
    BootDeviceEntryBoot(descriptor);
    FollowUpWord(descriptor, event);
  } else {
    FollowUpWord(descriptor, event);
  }
}

// ---- Cancel, ticks and the rest ------------------------------------------------------------------

void Confirm(const ConfirmRecord& record, ConfirmKind kind) {
  if (auto* open = FrontLinks().confirmBoxOpen) open(record, kind);
}
constexpr ConfirmRecord kSaveAndExit{strings::kSaveAndExit, strings::kSaveAndExitQuestion};
constexpr ConfirmRecord kExitWithoutSaving{strings::kExitWithoutSaving, strings::kExitWithoutSavingQuestion};

// Leaving the top page: setup's own run goes back to the front page; a form another driver sent
// ends, since its caller waits for it.
ConfirmKind TopPageLeaveKind() {
  return engine::EngineFormBrowser().sendFormHandles.empty() ? ConfirmKind::BackExitWithoutSaving
                                                             : ConfirmKind::ExitWithoutSaving;
}

// Escape on the Advanced frame: back to the parent page, or asked whether to quit at the top.
void BackFromAdvancedPage() {
  PageItem* list = CurrentList();
  const engine::PageRecord* page = nullptr;
  if (list != nullptr && list->descriptor != nullptr) page = engine::Forms().Page(list->descriptor->pageIndex);
  const uint16_t parent = page != nullptr ? page->parentIndex : 0;
  if (parent == 0) {
    if (auto* dismiss = FrontLinks().popupListDismiss) dismiss();
    if (Gui().dialogActive) SetModalDone();
    ShowMain();
  }
  if (auto* favourites = FrontLinks().advFavouritesBack; favourites != nullptr && favourites()) return;
  if (parent > 1)
    AdvShowPage(parent);
  else
    Confirm(kExitWithoutSaving, TopPageLeaveKind());
}

void Cancel(ItemDescriptor& descriptor) {
  if (IsEngineItem(descriptor) && descriptor.subKind != SubKind::None) {
    const EngineControlType type = descriptor.control->Type();
    if (type == EngineControlType::Date || type == EngineControlType::Time) RefreshAfterChange();
  }
  const SubKind kind = descriptor.subKind;
  if (Among(kind, role::kCancelTakingElements)) {
    CallbackWord(descriptor, PageEvent::Of(EventCode::Cancel));
  } else if (kind == role::kChoiceList) {
    PageEvent cancelled = PageEvent::Of(EventCode::Cancel);
    cancelled.value = uint64_t(int64_t{-2});
    ChoiceWord(descriptor, cancelled);
  } else if (kind == role::kBootOrderPopup) {
    Confirm(kSaveAndExit, ConfirmKind::BootOrderSaveAndExit);
  } else if (kind == role::kBootDeviceMenu) {
    Confirm(kSaveAndExit, ConfirmKind::BootMenuSaveAndExit);
  } else if (kind == role::kAdvancedFrame) {
    BackFromAdvancedPage();
  } else if (kind == role::kTextEntryRoot || kind == role::kPopupListRoot || kind == SubKind::TemplateRoot ||
             kind == role::kDashboardRoot || kind == role::kDialogList || kind == role::kClosingList) {
    if (Gui().dialogActive)
      SetModalDone();
    else
      ShowMain();
  } else if (auto* shown = FrontLinks().popupListShown; shown != nullptr && shown()) {
    if (auto* dismiss = FrontLinks().popupListDismiss) dismiss();
    SetModalDone();
    ShowMain();
  }
}

void Tick(ItemDescriptor& descriptor, const PageEvent& event) {
  if (event.detail == kEditEnds) Gui().liveRefreshAllowed = true;
  if (event.detail == kEditBegins) Gui().liveRefreshAllowed = false;
  PageItem* shown = GuiShownPage();
  const FrontEndLinks& links = FrontLinks();
  if (shown != nullptr && links.advRoot != nullptr && shown == links.advRoot()) {
    if (descriptor.subKind == role::kAdvancedFrame && Gui().mainPage != nullptr && Gui().liveRefreshAllowed) {
      if (PageItem* list = CurrentList(); list != nullptr && PeriodicRefresh(*list))
        PageItemApplyUpdates(*Gui().mainPage);
    } else if (IsElement(descriptor) && descriptor.subKind == role::kAdvancedInfoPanel && links.advInfoTick) {
      links.advInfoTick(descriptor);
    }
  } else if (shown != nullptr && links.jxRoot != nullptr && shown == links.jxRoot()) {
    const bool panel =
        descriptor.subKind == role::kAdvancedInfoPanel || descriptor.subKind == role::kDashboardInfoPanel;
    if (IsElement(descriptor) && panel && links.jxModeInfoTick) links.jxModeInfoTick(descriptor);
  } else if (Within(descriptor.subKind, role::kYearField, role::kSecondField)) {
    CallbackWord(descriptor, event);
  }
}

// A click on a row's prompt focuses the row's value.
void FocusRowValue(ItemDescriptor& descriptor) {
  if (!IsEngineItem(descriptor) || Gui().mainPage == nullptr) return;
  PageItem* node = PageItemFindByDescriptor(&descriptor, *Gui().mainPage);
  if (node == nullptr || node->parent == nullptr || node->parent->descriptor == nullptr) return;
  if (node->parent->descriptor->subKind != SubKind::EngineRow || node->View() == nullptr) return;
  if (!toolkit::CApplication::Exists()) return;
  toolkit::CView* view = node->View();
  if (toolkit::CView* target = view->FindFocusableForward(view))
    toolkit::CApplication::Instance().BroadcastSetFocus(target);
}

// The password dialog takes printable characters and backspace; anything else reaches it blanked.
void PasswordKey(ItemDescriptor& descriptor, const PageEvent& event) {
  auto* edit = FrontLinks().passwordDialogEditKey;
  if (edit == nullptr) return;
  constexpr char16_t kFirstPrintable = 32, kLastPrintable = 126, kBlanked = 0x2000;
  PageEvent key = event;
  const bool printable = event.character >= kFirstPrintable && event.character <= kLastPrintable;
  if (!printable && !event.Is(EventCode::Backspace)) key.character = kBlanked;
  edit(descriptor, key);
}

void UnusedKey(ItemDescriptor& descriptor, const PageEvent& event) {
  // Only an engine item has a question type to look at.
  if (IsEngineItem(descriptor) && descriptor.control->Type() == EngineControlType::Password)
    PasswordKey(descriptor, event);
  const bool takesKeys = Among(descriptor.subKind, role::kKeyTakingElements);
  if (takesKeys) CallbackWord(descriptor, event);
  if (!toolkit::CApplication::Exists()) return;
  const efi::KeyCodeRecord key = toolkit::CApplication::Instance().Key();
  const bool capture = key.key.scanCode == efi::scan::kF12;
  // Screen capture works everywhere; the other hot keys only when no dialog runs and no screen
  // that reads keys of its own has taken this one.
  if (capture || (!takesKeys && !Gui().dialogActive)) GuiHotKeyDispatch(key);
}

}  // namespace

void PageEventCallback(ItemDescriptor* descriptor, const PageEvent& event) {
  if (event.Is(EventCode::ContainerFocus)) {
    Gui().mainFocus = event.focused;
    return;
  }
  if (descriptor == nullptr) return;
  switch (EventCode(event.code)) {
    case EventCode::Left:
    case EventCode::Right: return;
    case EventCode::RowFocus:
      if (IsEngineItem(*descriptor) && descriptor->subKind == SubKind::EngineRow)
        Call(descriptor->eventCallback, *descriptor, event);
      else if (descriptor->subKind == SubKind::BoundElement)
        ChoiceWord(*descriptor, event);
      return;
    case EventCode::Activate:
      if (IsEngineItem(*descriptor))
        ActivateEngineItem(*descriptor, event);
      else if (IsElement(*descriptor))
        ActivateElement(*descriptor, event);
      return;
    case EventCode::Cancel: Cancel(*descriptor); return;
    case EventCode::Tick: Tick(*descriptor, event); return;
    case EventCode::ButtonFocusIn:
    case EventCode::ButtonFocusOut:
      if (descriptor->subKind == role::kFocusReportingButton) CallbackWord(*descriptor, event);
      return;
    case EventCode::PointerEnter:
    case EventCode::PointerLeave:
      if (descriptor->subKind == role::kHoverReportingElement) CallbackWord(*descriptor, event);
      if (descriptor->subKind == role::kHoverSwitch) FollowUpWord(*descriptor, event);
      return;
    case EventCode::EditStarted:
      if (Within(descriptor->subKind, role::kYearField, role::kSecondField)) CallbackWord(*descriptor, event);
      return;
    case EventCode::TextClick: FocusRowValue(*descriptor); return;
    default: UnusedKey(*descriptor, event); return;
  }
}

}  // namespace vorn::pages
