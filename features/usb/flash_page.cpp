#include "features/usb/flash_page.h"

#include <array>
#include <cstring>

#include "core/hii/hii_protocols.h"
#include "core/hii/hii_strings.h"
#include "core/trace/trace.h"
#include "features/board/board_info.h"
#include "features/board/hii_text.h"
#include "features/dialogs/confirm_box.h"
#include "features/dialogs/dialog_look.h"
#include "features/dialogs/dialog_tree.h"
#include "features/usb/flash_update.h"
#include "features/usb/usb_browser.h"
#include "pages/events/dialog_stores.h"
#include "pages/events/event_roles.h"
#include "pages/front/gui_state.h"
#include "pages/tree/page_walks.h"
#include "platform/base/format.h"
#include "platform/hw/hardware.h"
#include "platform/services/firmware.h"
#include "platform/services/variables.h"
#include "platform/uefi/protocols/console.h"
#include "platform/uefi/protocols/picture_provider.h"
#include "platform/uefi/protocols/setup_services.h"
#include "platform/uefi/setup_variables.h"
#include "resources/picture_ids.h"
#include "resources/string_tokens.h"
#include "toolkit/app/application.h"

namespace vorn::features {
namespace {

using namespace usb_page;

// ---- Outside facts ------------------------------------------------------------------------------

constexpr const efi::Guid& kEnterUpdateGuid = efi::kUpdateRequestVariableGuid;
constexpr const efi::Char16* kEnterUpdateName = efi::kUpdateRequestVariableName;
constexpr uint32_t kEnterUpdateAttributes =
    efi::variable_attribute::kNonVolatile | efi::variable_attribute::kBootServiceAccess;
using efi::kBoardItemControlName;
constexpr const efi::Guid& kBoardItemControlGuid = efi::kBoardItemControlGuid;
constexpr size_t kHideMarkByte = 9;
constexpr size_t kInternetAllowedByte = 24;
constexpr const efi::Char16* kSetupName = efi::kSetupVariableName;
constexpr const efi::Guid& kSetupGuid = efi::kSetupVariableGuid;
// Bitlocker in use (stored "Setup") and its notice already confirmed (cached "Setup").
constexpr size_t kBitlockerByte = 13;
constexpr size_t kBitlockerNoticeDoneByte = 18;

// The running firmware's version and date, as this build shows them.
constexpr char kRunningVersionHigh[] = "40";
constexpr char kRunningVersionLow[] = "23";
constexpr char16_t kRunningDate[] = u"08/20/2018";

constexpr uint64_t kResetDelay100ns = 50'000'000;  // 5 seconds
constexpr uint16_t kPostCodePort = 0x80;
constexpr uint8_t kPostCodeResetFailed = 0x55;
// The current path: a directory whose path would be longer is not entered.
constexpr size_t kMaxPathChars = 349;

// ---- The page -----------------------------------------------------------------------------------

enum PageElement : ElementId {
  kRootElement = 700416,
  kMarkElement = 700418,
  kInternetFrame = 700429,
  kInternetEntry = 700430,
  kInternetSeparator = 700431,
  kDriveList = 700437,
  kFileList = 700438,
  kInfoFrame = 700439,
  kHelpFrame = 700445,
  kStatusElement = 700449,
  kBarElement = 700450,
  kExitButton = 700452,
  kMethodRoot = 700453,
  kMethodDivider = 700462,
  kMethodInternet = 700463,
  kMethodStorage = 700461,
  kMethodNextButton = 700464,
};

constexpr SubKind kFlashRoot{0x41006};
constexpr SubKind kBarRole{0x10121};

void RootKey(ItemDescriptor&, const PageEvent& event);
void DriveChosen(ItemDescriptor& descriptor, const PageEvent& event);
void FileChosen(ItemDescriptor& descriptor, const PageEvent& event);
void ExitButton(ItemDescriptor&, const PageEvent& event);
void InternetEntry(ItemDescriptor&, const PageEvent& event);
void MethodStorage(ItemDescriptor&, const PageEvent& event);
void MethodInternet(ItemDescriptor&, const PageEvent& event);
void MethodNext(ItemDescriptor&, const PageEvent& event);

constexpr TemplateEntry kFlashPage[] = {
    Node(kRootElement, 0, 702464, NodeKind::PageContainer, RootKey),
    Picture(700417, kRootElement, 702465),
    Picture(kMarkElement, kRootElement, 702466),
    Picture(700419, kRootElement, 702467),
    Text(700420, kRootElement, 702468, strings::kFlashUtilityTitle),
    Picture(700421, kRootElement, 702469),
    Text(700422, kRootElement, 702470, strings::kFlashHeading),
    Text(700423, kRootElement, 702471, strings::kFlashRunningModel),
    Text(700424, kRootElement, 702472, strings::kFlashRunningVersion),
    Text(700425, kRootElement, 702473, strings::kFlashRunningDate),
    Text(700426, kRootElement, 702474, strings::kFlashFilePath),
    Text(700427, kRootElement, 702475, strings::kFlashDriveHeading),
    Text(700428, kRootElement, 702476, strings::kFlashFolderHeading),
    Frame(kInternetFrame, kRootElement, 702477),
    Pressable(kInternetEntry, kInternetFrame, 702478, strings::kFlashInternetEntry, InternetEntry),
    Separator(kInternetSeparator, kRootElement, 702479),
    Frame(700432, kRootElement, 702480),
    Picture(700433, 700432, 702481),
    Text(700434, 700432, 702482, strings::kFlashStorageDevices),
    Frame(700435, kRootElement, 702483),
    Frame(700436, kRootElement, 702484),
    List(kDriveList, 700435, 702485, DriveChosen),
    List(kFileList, 700436, 702486, FileChosen),
    Frame(kInfoFrame, kRootElement, 702487),
    Picture(700440, kInfoFrame, 702488),
    Text(700441, kInfoFrame, 702489, strings::kFlashFileHeading),
    Text(700442, kInfoFrame, 702490, strings::kFlashImageModel),
    Text(700443, kInfoFrame, 702491, strings::kFlashImageVersion),
    Text(700444, kInfoFrame, 702492, strings::kFlashImageDate),
    Frame(kHelpFrame, kRootElement, 702493),
    Picture(700446, kHelpFrame, 702494),
    Text(700447, kHelpFrame, 702495, strings::kFlashHelpHeading),
    Text(700448, kHelpFrame, 702496, strings::kFlashHelpKeys),
    Text(kStatusElement, kRootElement, 702497, strings::kFlashStatus),
    Valued(kBarElement, kRootElement, 702498, NodeKind::ProgressBar, ValueType::Signed64),
    Frame(700451, kRootElement, 702499),
    Pressable(kExitButton, 700451, 702500, strings::kFlashExit, ExitButton),
};

constexpr pages::ElementRole kFlashRoles[] = {
    {kInternetEntry, pages::role::kHoverReportingElement},
    {kDriveList, pages::role::kChoiceList, pages::CallbackWord::Choice},
    {kFileList, pages::role::kChoiceList, pages::CallbackWord::Choice},
    {kBarElement, kBarRole},
    {kExitButton, pages::role::kButton},
};

constexpr TemplateEntry kMethodPage[] = {
    FocusRoot(kMethodRoot, 702501),
    Picture(700455, kMethodRoot, 702503),
    Frame(700456, kMethodRoot, 702504),
    Text(700457, 700456, 702505, strings::kMethodTitle),
    Text(700458, 700456, 702506, strings::kMethodQuestion),
    Separator(700459, 700456, 702507),
    Frame(700460, 700456, 702508),
    Pressable(kMethodStorage, 700460, 702509, strings::kMethodStorage, MethodStorage),
    Picture(kMethodDivider, 700460, 702510),
    Pressable(kMethodInternet, 700460, 702511, strings::kMethodInternet, MethodInternet),
    Pressable(kMethodNextButton, 700456, 702512, strings::kMethodNext, MethodNext),
};

constexpr pages::ElementRole kMethodRoles[] = {
    {kMethodStorage, pages::role::kButton},
    {kMethodInternet, pages::role::kButton},
    {kMethodNextButton, pages::role::kButton},
};

constexpr efi::Guid kPictures = efi::kGuiPictureFileGuid;
constexpr uint32_t kSeparatorColour = 0xFF777777;
// Behind the backdrop picture, so that the page hides the one it was opened from.
constexpr uint32_t kPageColour = 0xFF0B0E13;

constexpr std::array<AttributeEntry, 6> StatePictures(pages::NodeId node, uint16_t normal, uint16_t hovered,
                                                      uint16_t focused) {
  return {{{node, Attr::NormalPictureFile, kPictures},
           {node, Attr::NormalPicture, normal},
           {node, Attr::HoverPictureFile, kPictures},
           {node, Attr::HoverPicture, hovered},
           {node, Attr::FocusedPictureFile, kPictures},
           {node, Attr::FocusedPicture, focused}}};
}
constexpr auto kFlashLook =
    Join(Box(702464, 0, 0, 1024, 768), One(702464, Attr::BackgroundColour, kPageColour), Box(702465, 0, 0, 1024, 768),
         PictureOf(702465, pictures::kUtilityBackground), Box(702466, 19, 15, 67, 14),
         PictureOf(702466, pictures::kHeaderMark), Box(702467, 105, 14, 360, 19),
         PictureOf(702467, pictures::kHeaderTitle), Label(702468, 47, 70), Box(702469, 47, 108, 17, 17),
         PictureOf(702469, pictures::kUtilityIcon), Label(702470, 69, 110), Label(702471, 105, 135),
         Label(702472, 400, 135), Label(702473, 818, 135), Label(702474, 47, 175), Label(702475, 80, 206),
         Label(702476, 315, 206), Box(702477, 90, 230, 230, 20), Box(702478, 0, 0, 150, 20),
         StatePictures(702478, pictures::kInternetEntry, pictures::kInternetEntry + 1, pictures::kInternetEntry + 1),
         std::array<AttributeEntry, 4>{{{702478, Attr::FontSize, 13},
                                        {702478, Attr::Font, pages::kGuiFontA},
                                        {702478, Attr::TextColour, kWhite},
                                        {702478, Attr::LabelAlign, 1}}},
         Box(702479, 90, 258, 180, 4), One(702479, Attr::TextColour, kSeparatorColour), Box(702480, 90, 265, 230, 20),
         Box(702481, 0, 5, 18, 18), PictureOf(702481, pictures::kUtilityInfoIcon), Place(702482, 23, 5, 200),
         WhiteText(702482, 14), One(702482, Attr::Font, pages::kGuiFontC), Box(702483, 90, 290, 230, 180),
         Box(702484, 320, 230, 680, 310), Box(702485, 10, 0, 180, 300), ListLook(702485), Box(702486, 0, 0, 660, 300),
         ListLook(702486), Box(702487, 42, 487, 940, 83), Box(702488, 20, 11, 17, 17),
         PictureOf(702488, pictures::kUtilityIcon), Label(702489, 43, 13), Label(702490, 63, 38),
         Label(702491, 358, 38), Label(702492, 728, 38), Box(702493, 40, 585, 940, 105), Box(702494, 4, 5, 26, 26),
         PictureOf(702494, pictures::kHelpIcon), Join(Place(702495, 35, 9, 900), WhiteText(702495, 15)),
         Join(Place(702496, 35, 34, 900), WhiteText(702496, 14)), Label(702497, 100, 620),
         Box(702498, 100, 640, 770, 20), Box(702499, 885, 714, 120, 35),
         Join(Box(702500, 0, 0, 120, 35), ButtonColours(702500),
              std::array<AttributeEntry, 2>{{{702500, Attr::FontSize, 16}, {702500, Attr::Font, pages::kGuiFontA}}}));

constexpr auto kMethodLook = Join(
    Box(702501, 0, 0, 1024, 768), One(702501, Attr::NavigationMode, 8), Box(702503, 0, 229, 1024, 340),
    One(702503, Attr::BackgroundColour, kPanelColour), Box(702504, 256, 229, 512, 340),
    Join(Place(702505, 20, 10, 472), WhiteText(702505, 16), One(702505, Attr::TextColour, kCyan)),
    Join(Place(702506, 20, 44, 472), WhiteText(702506, 16)), Box(702507, 20, 74, 472, 34),
    One(702507, Attr::TextColour, kSeparatorColour), Box(702508, 0, 118, 512, 150),
    Join(Box(702509, 60, 10, 150, 84), WhiteText(702509, 14), One(702509, Attr::LabelAlign, 1),
         StatePictures(702509, pictures::kMethodStorage, pictures::kMethodStorage + 1, pictures::kMethodStorage + 2)),
    Box(702510, 255, 5, 4, 115), One(702510, Attr::BackgroundColour, kSeparatorColour),
    Join(
        Box(702511, 340, 10, 150, 84), WhiteText(702511, 14), One(702511, Attr::LabelAlign, 1),
        StatePictures(702511, pictures::kMethodInternet, pictures::kMethodInternet + 1, pictures::kMethodInternet + 2)),
    Button(702512, 380, 300, 130, 35));

// ---- State --------------------------------------------------------------------------------------

enum class UpdateMethod : uint8_t { None, Storage, Internet };

struct FlashPageState {
  DialogTree page;
  DialogTree method;
  std::vector<TemplateEntry> entries;  // the template with the board's removals
  std::vector<TemplateEntry> methodEntries;
  bool usbReady = false;  // JxFlashUsbReady
  bool hideMark = false;
  bool internetAllowed = false;  // JxInternetAllowed
  usb_page::FolderBrowser folder{u".cap", u".CAP", kMaxPathChars};
  PageItem* returnPage = nullptr;
  const ItemDescriptor* returnFocus = nullptr;
  UpdateMethod method_ = UpdateMethod::None;
  fw::EventHandle resetTimer;
  void (*halt)() = nullptr;
};

FlashPageState& State() {
  static FlashPageState& state = *new FlashPageState;  // released by the front end, never at exit
  return state;
}

JxFlashNetLinks gNetLinks;

void Tell(efi::StringId title, efi::StringId text) {
  (void)GuiMessageBoxTokens(title, text, uint8_t(MessageBoxType::OkOnly), nullptr);
}

void OnePass() {
  if (!toolkit::CApplication::Exists()) return;
  pages::GuiState& gui = pages::Gui();
  const bool single = gui.dialogSinglePass;
  gui.dialogSinglePass = true;
  toolkit::CApplication::Instance().RunModalLoop();
  gui.dialogSinglePass = single;
}

void ShowPage(const ItemDescriptor* focus) { pages::PageItemShow(State().page.Root(), focus); }

void Refresh(ElementId element) {
  if (PageItem* node = Element(State().page, element)) {
    node->RaiseUpdate(pages::PendingUpdate::Label);
    pages::PageItemApplyUpdates(*node);
  }
}

std::optional<uint8_t> VariableByte(const efi::Char16* name, const efi::Guid& guid, size_t offset) {
  auto value = fw::VariableReadAlloc(name, guid);
  if (!value || value->size <= offset) return std::nullopt;
  return value->data.get()[offset];
}

uint32_t BootMode() { return HobBootMode().value_or(0); }

// ---- The bar and the status line -----------------------------------------------------------------

void BarShow(bool shown) {
  PageItem* bar = Element(State().page, kBarElement);
  toolkit::CView* view = bar != nullptr ? bar->View() : nullptr;
  if (view == nullptr) return;
  view->SetVisible(shown);
  if (shown)
    view->BringToFront();
  else
    view->SendToBack();
}

void BarSet(uint32_t done) {
  pages::GuiDialogStores().progressPercent = done;
  if (PageItem* bar = Element(State().page, kBarElement)) {
    bar->RaiseUpdate(pages::PendingUpdate::Value);
    pages::PageItemApplyUpdates(*bar);
  }
  OnePass();
}

void ShowBusy() {
  Say(strings::kFlashStatus, Own(strings::kFlashProcessing));
  Refresh(kStatusElement);
  if (PageItem* help = Element(State().page, kHelpFrame)) pages::PageItemDropWidgets(*help);
  BarSet(0);
  BarShow(true);
  OnePass();
}

// ---- Texts of the page ----------------------------------------------------------------------------

void SetPathLine(std::u16string_view shownPath) {
  Say(strings::kFlashFilePath, Own(strings::kFlashFilePathLabel) + std::u16string(shownPath));
}

void ShowBiosInfo() {
  auto flash = FlashUpdateLocate();
  if (!flash || (*flash)->info == nullptr) return;
  Say(strings::kFlashRunningModel, WideFormat(u"%s %s", std::u16string(u"Model: "), Ascii((*flash)->info->model)));
  Say(strings::kFlashRunningVersion,
      WideFormat(u"%s %s%s", std::u16string(u"Version: "), Ascii(kRunningVersionHigh), Ascii(kRunningVersionLow)));
  Say(strings::kFlashRunningDate, WideFormat(u"%s%s", std::u16string(u"Date: "), kRunningDate));
}

struct ImageInfo {
  std::u16string model, versionHigh, versionLow, date;
};

std::optional<ImageInfo> InstalledImageInfo() {
  auto flash = FlashUpdateLocate();
  if (!flash || (*flash)->info == nullptr) return std::nullopt;
  const efi::FlashInfoBlock& info = *(*flash)->info;
  return ImageInfo{Ascii(info.model), Ascii(info.versionHigh), Ascii(info.versionLow), Ascii(info.date)};
}

void ShowImageInfo() {
  const auto info = InstalledImageInfo();
  if (!info) return;
  Say(strings::kFlashImageModel, std::u16string(u"Model: ") + info->model);
  Say(strings::kFlashImageVersion, std::u16string(u"Version: ") + info->versionHigh + info->versionLow);
  Say(strings::kFlashImageDate, std::u16string(u"Date: ") + info->date);
  if (PageItem* panel = Element(State().page, kInfoFrame)) {
    pages::PageItemWalk(*panel, [](PageItem& node) { node.RaiseUpdate(pages::PendingUpdate::Label); });
    pages::PageItemApplyUpdates(*panel);
  }
}

// ---- Lists --------------------------------------------------------------------------------------

// Lists the current folder into the file list; a folder that cannot be listed shows nothing.
void ListFiles() {
  FlashPageState& state = State();
  if (!state.folder.List()) state.folder.Forget();
  PageItem* list = Element(state.page, kFileList);
  GiveLines(list, state.folder.Lines());
  if (list == nullptr || !list->widget) return;
  engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: flash utility lists %s, %u entries\n",
                            std::u16string_view(state.folder.Path()), unsigned(state.folder.Listing().size()));
  SetPathLine(state.folder.Path());
  Refresh(700426);
  pages::PageItemApplyUpdates(*state.page.Root());
  ShowPage(list->descriptor);
  BarShow(false);
}

// ---- Leaving ------------------------------------------------------------------------------------

void ColdReset() { fw::Runtime().ResetSystem(efi::ResetType::Cold, efi::status::kSuccess, 0, nullptr); }

void Leave() {
  FlashPageState& state = State();
  if (!Ask(strings::kFlashTitle, strings::kFlashLeaveQuestion)) {
    ShowPage(nullptr);
    return;
  }
  pages::Gui().mainPage = state.returnPage;
  pages::Gui().mainFocus = state.returnFocus;
  pages::PageItemShow(state.returnPage, state.returnFocus);
  if (BootMode() == boot_mode::kRecovery) {
    ColdReset();
    return;
  }
  state.method_ = UpdateMethod::None;
}

void RootKey(ItemDescriptor&, const PageEvent& event) {
  if (event.Is(pages::EventCode::Cancel)) Leave();
}

void ExitButton(ItemDescriptor&, const PageEvent& event) {
  if (event.Is(pages::EventCode::Activate)) Leave();
}

// ---- Choosing -----------------------------------------------------------------------------------

void DriveChosen(ItemDescriptor&, const PageEvent& event) {
  const auto request = ListRequestOf(event);
  if (!request) return;
  const UsbVolumeList& volumes = UsbVolumes();
  switch (request->kind) {
    case ListRequest::Kind::Fill: GiveLines(Element(State().page, kDriveList), volumes.labels, false); return;
    case ListRequest::Kind::Cancel: Leave(); return;
    case ListRequest::Kind::Row:
      if (request->row >= volumes.Count()) return;
      State().folder.SetPath(volumes.names[request->row]);
      ListFiles();
      return;
  }
}

// Asks about Bitlocker when the stored settings say it is on and the notice was not confirmed in
// the cached ones. Without the setup services (flash and recovery boots) there is no cache to ask.
bool BitlockerNoticeAccepted() {
  if (VariableByte(kSetupName, kSetupGuid, kBitlockerByte) != 1) return true;
  auto services = fw::LocateProtocol<efi::SetupServicesProtocol>(efi::kSetupServicesProtocolGuid);
  if (!services || (*services)->FindVariable == nullptr) return true;
  void* data = nullptr;
  uintptr_t size = 0;
  if (efi::IsError((*services)->FindVariable(kSetupName, &kSetupGuid, &data, &size)) || data == nullptr ||
      size <= kBitlockerNoticeDoneByte)
    return true;
  if (static_cast<const uint8_t*>(data)[kBitlockerNoticeDoneByte] != 0) return true;
  return Ask(strings::kFlashNoticeTitle, strings::kFlashBitlockerNotice);
}

void WriteChosen(Bytes image) {
  const auto info = InstalledImageInfo().value_or(ImageInfo{});
  ShowPage(nullptr);
  OnePass();
  SetPathLine(WideFormat(u"%s%s-VORN-%s%s.CAP", State().folder.Path(), info.model, info.versionHigh, info.versionLow));
  Refresh(700426);
  ShowBusy();
  std::string message;
  if (JxFlashWriteImage(image, message, BarSet)) {
    engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: firmware image written\n");
    JxFlashAfterWrite();
    return;
  }
  engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: firmware write refused\n");
  (void)GuiMessageBoxTexts(u"BIOS update failed!", Ascii(message.c_str()), uint8_t(MessageBoxType::OkOnly), nullptr);
  OnePass();
}

void FlashFile(const std::u16string& fullName) {
  if (!BitlockerNoticeAccepted()) return;
  if (!Ask(strings::kFlashTitle, strings::kFlashReadFileQuestion)) return;
  FilePtr file = UsbFileOpen(UsbVolumes(), fullName, kUsbOpenRead);
  if (file == nullptr) return;
  auto data = UsbFileReadAll(file.get());
  if (!data || data->size == 0) {
    Tell(strings::kFlashTitle, strings::kFlashReadingFailed);
    return;
  }
  file.reset();
  const Bytes image = data->bytes();
  if (!JxFlashStartImageDriver(image)) {
    engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: no flash driver in the image\n");
    Tell(strings::kFlashTitle, strings::kFlashNotUefiBios);
    return;
  }
  auto flash = FlashUpdateLocate();
  if (!flash || !JxFlashCheckImage(**flash, image)) {
    engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: the flash driver refused the image\n");
    (void)GuiMessageBoxTokenText(strings::kFlashTitle, u"Selected file is not a proper BIOS!",
                                 uint8_t(MessageBoxType::OkOnly), nullptr);
    return;
  }
  ShowImageInfo();
  const auto info = InstalledImageInfo().value_or(ImageInfo{});
  engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: firmware image of %s, version %s%s\n",
                            std::u16string_view(info.model), std::u16string_view(info.versionHigh),
                            std::u16string_view(info.versionLow));
  const std::u16string question = WideFormat(u"%s\n  Model: %s\n  Ver. %s%s\n  Date: %s", u"BIOS information:",
                                             info.model, info.versionHigh, info.versionLow, info.date);
  uint8_t answer = 1;
  (void)GuiMessageBoxTokenText(strings::kFlashConfirmUpdate, question, uint8_t(MessageBoxType::YesNo), &answer);
  if (answer != uint8_t(DialogAnswer::Ok)) return;
  WriteChosen(image);
}

void FileChosen(ItemDescriptor&, const PageEvent& event) {
  FlashPageState& state = State();
  if (UsbVolumes().Count() == 0) (void)UsbVolumesScan();
  const auto request = ListRequestOf(event);
  if (!request) return;
  switch (request->kind) {
    case ListRequest::Kind::Fill: GiveLines(Element(state.page, kFileList), state.folder.Lines(), false); return;
    case ListRequest::Kind::Cancel: Leave(); return;
    case ListRequest::Kind::Row: break;
  }
  const UsbDirEntry* chosen = state.folder.EntryAt(request->row);
  if (chosen == nullptr) return;
  const UsbDirEntry entry = *chosen;
  if (state.folder.Enter(entry)) {
    ListFiles();
    return;
  }
  FlashFile(state.folder.Path() + entry.name);
  // Back on the list, so that the next file is a key away.
  ShowPage(ShownDescriptor(Element(state.page, kFileList)));
}

// ---- The method page ----------------------------------------------------------------------------

void ShowUtilityFromMethod() {
  if (PageItem* method = State().method.Root()) pages::PageItemDropWidgets(*method);
  PageItem* drives = Element(State().page, kDriveList);
  ShowPage(ShownDescriptor(drives));
}

void InternetEntry(ItemDescriptor&, const PageEvent& event) {
  if (event.Is(pages::EventCode::Activate) && gNetLinks.openPage != nullptr) gNetLinks.openPage();
}

void MethodStorage(ItemDescriptor&, const PageEvent& event) {
  if (!event.Is(pages::EventCode::Activate)) return;
  FlashPageState& state = State();
  if (state.method_ != UpdateMethod::Storage) {
    state.method_ = UpdateMethod::Storage;
    engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: update from storage marked\n");
    return;
  }
  state.method_ = UpdateMethod::None;
  ShowUtilityFromMethod();
}

void MethodInternet(ItemDescriptor&, const PageEvent& event) {
  if (!event.Is(pages::EventCode::Activate)) return;
  FlashPageState& state = State();
  // The network is brought up only on the second press, once the choice is made.
  const bool chosen = state.method_ == UpdateMethod::Internet;
  if (!chosen || gNetLinks.enableNetworkStack == nullptr || !gNetLinks.enableNetworkStack()) {
    state.method_ = UpdateMethod::Internet;
    engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: update from the internet marked\n");
    return;
  }
  state.method_ = UpdateMethod::None;
  if (gNetLinks.openPage != nullptr) gNetLinks.openPage();
}

void MethodNext(ItemDescriptor& descriptor, const PageEvent& event) {
  if (!event.Is(pages::EventCode::Activate)) return;
  switch (State().method_) {
    case UpdateMethod::Storage: MethodStorage(descriptor, event); break;
    case UpdateMethod::Internet: MethodInternet(descriptor, event); break;
    case UpdateMethod::None: break;
  }
}

// ---- Building -----------------------------------------------------------------------------------

bool BuildPage() {
  FlashPageState& state = State();
  std::vector<ElementId> removed;
  if (!state.internetAllowed) removed.insert(removed.end(), {kInternetFrame, kInternetEntry, kInternetSeparator});
  if (state.hideMark) removed.push_back(kMarkElement);
  if (!state.usbReady) removed.insert(removed.end(), {kDriveList, kFileList});
  state.entries = pages::TemplateRemoveElements(kFlashPage, removed);
  if (!state.page.Build(
          {.entries = state.entries, .attributes = kFlashLook, .roles = kFlashRoles, .rootSubKind = kFlashRoot}))
    return false;
  PrepareLists(*state.page.Root());
  if (state.internetAllowed) Say(strings::kFlashInternetEntry, Own(strings::kFlashInternetOffline));
  return true;
}

bool BuildMethodPage() {
  FlashPageState& state = State();
  std::vector<ElementId> removed;
  if (!state.internetAllowed) removed.insert(removed.end(), {kMethodDivider, kMethodInternet});
  state.methodEntries = pages::TemplateRemoveElements(kMethodPage, removed);
  if (!state.method.Build({.entries = state.methodEntries, .attributes = kMethodLook, .roles = kMethodRoles}))
    return false;
  PrepareLists(*state.method.Root());
  return true;
}

efi::Status ClearUpdateRequest() {
  const uint8_t cleared = 0;
  const Result<void> written =
      fw::VariableWrite(kEnterUpdateName, kEnterUpdateGuid, kEnterUpdateAttributes, Bytes(&cleared, 1));
  return written ? efi::status::kSuccess : written.status();
}

void HaltForever() {
  for (;;) hw::Current().Out8(kPostCodePort, kPostCodeResetFailed);
}

void EFIAPI ResetTimerFired(efi::Event, void*) { ColdReset(); }

void ResetConsoleInput(bool extended) {
  if (efi::SimpleTextInputProtocol* input = fw::System().conIn) input->Reset(input, extended);
}

void NotifyPlatform() {
  if (auto notify = fw::LocateProtocol<efi::FlashNotifyProtocol>(efi::kFlashNotifyProtocolGuid))
    (*notify)->Notify(*notify, kFlashToolName);
}

}  // namespace

JxFlashNetLinks& JxFlashNet() { return gNetLinks; }

bool JxFlashBootMode() {
  const uint32_t mode = BootMode();
  return mode == boot_mode::kFlashUpdate || mode == boot_mode::kRecovery;
}

void JxFlashSetHalt(void (*halt)()) { State().halt = halt; }

void JxFlashAfterWrite() {
  FlashPageState& state = State();
  if (auto timer =
          fw::CreateTimer(efi::TimerDelay::Relative, kResetDelay100ns, ResetTimerFired, nullptr, efi::tpl::kNotify))
    state.resetTimer = std::move(*timer);
  NotifyPlatform();
  ResetConsoleInput(true);
  (void)GuiMessageBoxTokens(strings::kFlashNoTitle, strings::kFlashUpdated, uint8_t(MessageBoxType::OkOnly), nullptr);
  ColdReset();
  (state.halt != nullptr ? state.halt : HaltForever)();
}

void JxFlashAutoUpdate() {
  if (BootMode() != boot_mode::kFlashUpdate) return;
  const auto capsule = FindUpdateCapsule();
  bool ready = capsule && !capsule->empty() && JxFlashStartImageDriver(*capsule);
  if (ready) {
    auto flash = FlashUpdateLocate();
    ready = flash && JxFlashCheckImage(**flash, *capsule);
  }
  if (!ready) {
    (void)GuiMessageBoxTokenText(strings::kFlashNoTitle, u"Update failed!", uint8_t(MessageBoxType::OkOnly), nullptr);
    return;
  }
  std::string message;
  ShowBusy();
  // Mended: the write's own answer decides, and a refused write says so and returns.
  if (!JxFlashWriteImage(*capsule, message, BarSet)) {
    (void)GuiMessageBoxTokenText(strings::kFlashNoTitle, u"Update failed!", uint8_t(MessageBoxType::OkOnly), nullptr);
    return;
  }
  JxFlashAfterWrite();
}

efi::Status JxFlashRun() {
  FlashPageState& state = State();
  state.usbReady = UsbVolumesScan().ok() && UsbVolumes().Count() > 0;
  if (!state.usbReady) UsbVolumesFree();
  state.hideMark = VariableByte(kBoardItemControlName, kBoardItemControlGuid, kHideMarkByte).value_or(0) != 0;
  state.internetAllowed =
      VariableByte(kBoardItemControlName, kBoardItemControlGuid, kInternetAllowedByte).value_or(0) != 0;
  state.folder.SetPath(u"fs0:\\");
  SetPathLine(state.folder.Path());
  if (!BuildPage()) return ClearUpdateRequest();
  ShowBiosInfo();
  if (state.usbReady) ListFiles();
  pages::GuiState& gui = pages::Gui();
  state.returnPage = gui.mainPage;
  state.returnFocus = gui.mainFocus;
  ShowPage(nullptr);
  BarShow(false);
  gui.mainPage = state.page.Root();
  gui.mainFocus = nullptr;
  engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: flash utility shown\n");
  JxFlashAutoUpdate();
  const uint32_t mode = BootMode();
  if (state.internetAllowed && mode != boot_mode::kFlashUpdate && mode != boot_mode::kRecovery && BuildMethodPage())
    pages::PageItemShow(state.method.Root(), nullptr);
  else
    ShowPage(ShownDescriptor(Element(state.page, kDriveList)));  // the keys need somewhere to go
  return ClearUpdateRequest();
}

pages::PageItem* JxFlashPageTree() { return State().page.Root(); }
pages::PageItem* UpdateMethodTree() { return State().method.Root(); }
const std::vector<UsbDirEntry>& JxFlashListing() { return State().folder.Listing(); }
const std::u16string& JxFlashPath() { return State().folder.Path(); }

void JxFlashRelease() {
  FlashPageState& state = State();
  state.page.Release();
  state.method.Release();
  state.folder.Forget();
  state.resetTimer = fw::EventHandle();
  UsbVolumesFree();
}

}  // namespace vorn::features
