#include "features/usb/oc_profile_page.h"

#include <array>
#include <optional>

#include "core/hii/hii_protocols.h"
#include "core/hii/hii_strings.h"
#include "core/trace/trace.h"
#include "core/variables/board_item_control.h"
#include "features/board/hii_text.h"
#include "features/dialogs/confirm_box.h"
#include "features/dialogs/dialog_look.h"
#include "features/dialogs/dialog_tree.h"
#include "features/dialogs/text_entry.h"
#include "features/usb/oc_profile_settings.h"
#include "features/usb/usb_browser.h"
#include "pages/events/event_roles.h"
#include "pages/front/gui_state.h"
#include "pages/tree/page_walks.h"
#include "pages/widgets/controls/list_box_control.h"
#include "platform/base/format.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/console.h"
#include "platform/uefi/protocols/picture_provider.h"
#include "resources/picture_ids.h"
#include "resources/string_tokens.h"
#include "toolkit/app/application.h"

namespace vorn::features {
namespace {

using namespace usb_page;

// ---- Outside facts ------------------------------------------------------------------------------

// What the page says of the running firmware.
constexpr char kModel[] = "TARNE B100Q-L";
constexpr char kVersionHigh[] = "40";
constexpr char kVersionLow[] = "23";
constexpr char16_t kDate[] = u"08/20/2018";

constexpr char16_t kProfileFilter[] = u".cmo";
constexpr char16_t kProfileFilterUpper[] = u".CMO";
constexpr char16_t kProfileExtension[] = u".CMO";
constexpr char16_t kSettingsSuffix[] = u"_setting.txt";
// The current folder: a folder whose path would be longer is not entered.
constexpr size_t kMaxPathChars = 255;
constexpr size_t kMaxNameChars = 20;
constexpr size_t kMaxSavedLineChars = 99;

// The codec's answers to a load.
constexpr int64_t kProfileLoaded = 0;
constexpr int64_t kProfileDamaged = -1;
constexpr int64_t kProfileOtherPlatform = -2;
constexpr int64_t kProfileOtherCpuFamily = -3;
constexpr uintptr_t kCodecLoad = 0;
constexpr uintptr_t kCodecSave = 1;

// ---- The page -----------------------------------------------------------------------------------

enum PageElement : ElementId {
  kRootElement = 700416,
  kHeaderMark = 700419,
  kPathElement = 700426,
  kDriveFrame = 700429,
  kFolderFrame = 700430,
  kDriveList = 700431,
  kFileList = 700432,
  kHelpFrame = 700433,
  kButtonFrame = 700437,
  kExitButton = 700438,
};

constexpr SubKind kProfileRoot{0x41007};

void RootKey(ItemDescriptor&, const PageEvent& event);
void DriveChosen(ItemDescriptor&, const PageEvent& event);
void FileChosen(ItemDescriptor&, const PageEvent& event);
void ExitButton(ItemDescriptor&, const PageEvent& event);

constexpr TemplateEntry kProfilePage[] = {
    Node(kRootElement, 0, 702464, NodeKind::PageContainer, RootKey),
    Picture(700417, kRootElement, 702465),
    Picture(kHeaderMark, kRootElement, 702467),
    Picture(700420, kRootElement, 702468),
    Text(700418, kRootElement, 702466, strings::kOcProfileDescription),
    Picture(700421, kRootElement, 702469),
    Text(700422, kRootElement, 702470, strings::kOcProfileHeading),
    Text(700423, kRootElement, 702471, strings::kOcProfileModel),
    Text(700424, kRootElement, 702472, strings::kOcProfileVersion),
    Text(700425, kRootElement, 702473, strings::kOcProfileDate),
    Text(kPathElement, kRootElement, 702474, strings::kOcProfileFilePath),
    Text(700427, kRootElement, 702475, strings::kOcProfileDriveHeading),
    Text(700428, kRootElement, 702476, strings::kOcProfileFolderHeading),
    Frame(kDriveFrame, kRootElement, 702477),
    Frame(kFolderFrame, kRootElement, 702478),
    List(kDriveList, kDriveFrame, 702479, DriveChosen),
    List(kFileList, kFolderFrame, 702480, FileChosen),
    Frame(kHelpFrame, kRootElement, 702481),
    Picture(700434, kHelpFrame, 702482),
    Text(700435, kHelpFrame, 702483, strings::kOcProfileHelpHeading),
    Text(700436, kHelpFrame, 702484, strings::kOcProfileHelpKeys),
    Frame(kButtonFrame, kRootElement, 702485),
    Pressable(kExitButton, kButtonFrame, 702486, strings::kOcProfileExit, ExitButton),
};

constexpr pages::ElementRole kProfileRoles[] = {
    {kDriveList, pages::role::kChoiceList, pages::CallbackWord::Choice},
    {kFileList, pages::role::kChoiceList, pages::CallbackWord::Choice},
    {kExitButton, pages::role::kButton},
};

constexpr uint32_t kPageColour = 0xFF0B0E13;
// The key-navigation mode of a page whose lists take the arrows and the root the other keys.
constexpr int32_t kRootNavigation = 5;
constexpr int32_t kListHeight = 300;

// The two lists: the shared look of the USB pages' lists, their rows sized to the content.
constexpr auto ProfileListLook(NodeId node) {
  return Join(ListLook(node), std::array<AttributeEntry, 5>{{{node, pages::kListAutoHeight, 1},
                                                             {node, Attr::MarginX, 0},
                                                             {node, Attr::Extra7, 0},
                                                             {node, Attr::Extra0 + 1, 240},
                                                             {node, kEditLabelX, 0}}});
}

// The folder frame holds a list 660 wide and 300 high, and both frames are as high as their
// lists, so that no row is cut off.
constexpr auto kProfileLook =
    Join(Box(702464, 0, 0, 1024, 768), One(702464, Attr::BackgroundColour, kPageColour),
         One(702464, Attr::NavigationMode, kRootNavigation), Box(702465, 0, 0, 1024, 768),
         PictureOf(702465, pictures::kUtilityBackground), Box(702467, 19, 15, 67, 14),
         PictureOf(702467, pictures::kHeaderMark), Box(702468, 105, 14, 360, 19),
         PictureOf(702468, pictures::kHeaderTitle), Label(702466, 47, 70), Box(702469, 47, 108, 17, 17),
         PictureOf(702469, pictures::kUtilityIcon), Label(702470, 69, 110), Label(702471, 105, 135),
         Label(702472, 365, 135), Label(702473, 818, 135), Label(702474, 47, 175), Label(702475, 80, 206),
         Label(702476, 315, 206), Box(702477, 90, 230, 230, kListHeight), Box(702478, 320, 230, 660, kListHeight),
         Box(702479, 0, 0, 180, kListHeight), ProfileListLook(702479), Box(702480, 0, 0, 660, kListHeight),
         ProfileListLook(702480), Box(702481, 40, 585, 940, 105), Box(702482, 4, 5, 26, 26),
         PictureOf(702482, pictures::kHelpIcon), Join(Place(702483, 35, 9, 900), WhiteText(702483, 15)),
         Join(Place(702484, 35, 34, 900), WhiteText(702484, 14)), Box(702485, 860, 30, 120, 35),
         Join(Box(702486, 0, 0, 120, 35), ButtonColours(702486),
              std::array<AttributeEntry, 2>{{{702486, Attr::FontSize, 16}, {702486, Attr::Font, pages::kGuiFontA}}}));

// ---- State --------------------------------------------------------------------------------------

struct ProfilePageState {
  DialogTree page;
  std::vector<TemplateEntry> entries;  // the template with the board's removals
  usb_page::FolderBrowser folder{kProfileFilter, kProfileFilterUpper, kMaxPathChars};
  efi::OcProfileCallback codec = nullptr;
  bool leaving = false;
};

ProfilePageState& State() {
  static ProfilePageState& state = *new ProfilePageState;  // released by the front end, never at exit
  return state;
}

PageItem* Element(ElementId element) { return usb_page::Element(State().page, element); }

void Tell(efi::StringId text) {
  (void)GuiMessageBoxTokens(strings::kOcProfileTitle, text, uint8_t(MessageBoxType::OkOnly), nullptr);
}

void TellText(efi::StringId title, std::u16string_view text) {
  (void)GuiMessageBoxTokenText(title, text, uint8_t(MessageBoxType::OkOnly), nullptr);
}

void ShowPage(const ItemDescriptor* focus) { pages::PageItemShow(State().page.Root(), focus); }
void ShowFileList() { ShowPage(ShownDescriptor(Element(kFileList))); }

// Ends the page's loop: the user left, or a drive refused a file.
void Leave() {
  State().leaving = true;
  if (toolkit::CApplication::Exists()) toolkit::CApplication::Instance().SetModalDone(true);
}

// ---- Texts of the page ----------------------------------------------------------------------------

void SetPathLine() { Say(strings::kOcProfileFilePath, Own(strings::kOcProfileFilePathLabel) + State().folder.Path()); }

void SetIdentityLines() {
  SetPathLine();
  Say(strings::kOcProfileModel, WideFormat(u"%s %s", Own(strings::kOcProfileModelLabel), Ascii(kModel)));
  Say(strings::kOcProfileVersion,
      WideFormat(u"%s %s%s", Own(strings::kOcProfileVersionLabel), Ascii(kVersionHigh), Ascii(kVersionLow)));
  Say(strings::kOcProfileDate, WideFormat(u"%s%s", Own(strings::kOcProfileDateLabel), kDate));
}

// ---- Lists --------------------------------------------------------------------------------------

// Lists the current folder into the file list; a failed listing keeps the lines shown.
void RefreshFiles() {
  ProfilePageState& state = State();
  if (!state.folder.List()) return;
  PageItem* list = Element(kFileList);
  GiveLines(list, state.folder.Lines());
  if (list == nullptr || !list->widget) return;
  engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: profile page lists %s, %u entries\n",
                            std::u16string_view(state.folder.Path()), unsigned(state.folder.Listing().size()));
  SetPathLine();
  if (PageItem* line = Element(kPathElement)) line->RaiseUpdate(pages::PendingUpdate::Label);
  pages::PageItemApplyUpdates(*state.page.Root());
  ShowFileList();
}

// ---- Leaving ------------------------------------------------------------------------------------

void ConfirmExit() {
  if (Ask(strings::kOcProfileExitQuestion, strings::kOcProfileEmpty)) {
    Leave();
    return;
  }
  ShowPage(nullptr);
}

void ExitButton(ItemDescriptor&, const PageEvent& event) {
  if (event.Is(pages::EventCode::Activate)) ConfirmExit();
}

// ---- Loading ------------------------------------------------------------------------------------

void ReportLoad(int64_t result) {
  switch (result) {
    case kProfileLoaded: Tell(strings::kOcProfileLoaded); return;
    case kProfileDamaged:
      TellText(strings::kOcProfileTitle, u"O.C. Profile failed to load the profile. \n(File has been damaged)");
      return;
    case kProfileOtherPlatform:
      TellText(strings::kOcProfileTitle, u"O.C. Profile failed to load the profile. \n(File is not for this platform)");
      return;
    case kProfileOtherCpuFamily:
      TellText(strings::kOcProfileTitle,
               u"O.C. Profile failed to load the profile. \n(File is not for this CPU family)");
      return;
    default: Tell(strings::kOcProfileLoadFailed); return;
  }
}

void LoadProfile(const std::u16string& fullName) {
  if (!Ask(strings::kOcProfileTitle, strings::kOcProfileLoadQuestion)) return;
  FilePtr file = UsbFileOpen(UsbVolumes(), fullName, kUsbOpenRead);
  if (file == nullptr) {
    Leave();
    return;
  }
  auto data = UsbFileReadAll(file.get());
  file.reset();
  if (!data || data->size == 0) {
    Tell(strings::kOcProfileReadFailed);
    return;
  }
  const efi::OcProfileCallback codec = State().codec;
  uintptr_t size = data->size;
  void* bytes = data->data.get();
  const int64_t result = codec != nullptr ? codec(kCodecLoad, &size, &bytes) : kProfileDamaged - 1;
  engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: profile %s loaded with result %d\n",
                            std::u16string_view(fullName), int(result));
  ReportLoad(result);
}

// ---- Saving -------------------------------------------------------------------------------------

// A name the user typed, or nothing when it is empty or would leave the current folder.
std::optional<std::u16string> AskName(efi::StringId prompt) {
  std::u16string name;
  TextEntryDialogShow(engine::EnginePackage(), strings::kOcProfileTitle, prompt, name, kMaxNameChars);
  if (name.empty() || name.find_first_of(u"\\/:") != std::u16string::npos) return std::nullopt;
  return name;
}

void ReportSaved(const std::u16string& fullName) {
  std::u16string text = WideFormat(u"BIOS settings saved: %s", fullName);
  if (text.size() > kMaxSavedLineChars) text.resize(kMaxSavedLineChars);
  TellText(strings::kOcProfileSaved, text);
}

// Creates or replaces the file and writes `data` whole: whether every byte was written, or nothing
// when the drive cannot create files, which ends the page.
std::optional<bool> WriteNewFile(const std::u16string& fullName, Bytes data) {
  FilePtr file = UsbFileOpen(UsbVolumes(), fullName, kUsbOpenCreate);
  if (file == nullptr) {
    (void)GuiMessageBoxTexts(u"OC Profile", u"USB flash drive with NTFS format is not supported.",
                             uint8_t(MessageBoxType::OkOnly), nullptr);
    Leave();
    return std::nullopt;
  }
  return UsbFileWrite(file.get(), data).ok();
}

// The codec's data is had before any file is touched, so a refusing codec leaves an old profile
// of that name as it was; the file is then written whole, cut to the new length.
void SaveProfile() {
  const auto name = AskName(strings::kOcProfileSaveQuestion);
  if (!name) return;
  const std::u16string fullName = State().folder.Path() + *name + kProfileExtension;
  uintptr_t size = 0;
  void* data = nullptr;
  const efi::OcProfileCallback codec = State().codec;
  if (codec != nullptr) (void)codec(kCodecSave, &size, &data);
  if (data == nullptr || size == 0) {
    Tell(strings::kOcProfileSaveFailed);
    return;
  }
  const auto written = WriteNewFile(fullName, Bytes(static_cast<const uint8_t*>(data), size));
  if (!written) return;
  engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: profile %s %a\n", std::u16string_view(fullName),
                            *written ? "saved" : "not written");
  if (*written)
    ReportSaved(fullName);
  else
    Tell(strings::kOcProfileSaveFailed);
}

// The readable list of every setting beside the profiles. With no question to list there is
// nothing to write, and nothing is said.
void SaveSettingsList() {
  const auto name = AskName(strings::kOcProfileSettingsQuestion);
  if (!name) return;
  const std::vector<uint8_t> text = OcProfileSettingsText();
  if (text.empty()) return;
  const std::u16string fullName = State().folder.Path() + *name + kSettingsSuffix;
  const auto written = WriteNewFile(fullName, Bytes(text.data(), text.size()));
  if (!written) return;
  engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: settings list %s %a\n",
                            std::u16string_view(fullName), *written ? "saved" : "not written");
  if (*written)
    ReportSaved(fullName);
  else
    Tell(strings::kOcProfileSaveFailed);
}

bool CtrlHeld(uint32_t shiftState) {
  return (shiftState & (efi::shift_state::kLeftControl | efi::shift_state::kRightControl)) != 0;
}

void RootKey(ItemDescriptor&, const PageEvent& event) {
  if (event.Is(pages::EventCode::Cancel)) {
    ConfirmExit();
    return;
  }
  if (!toolkit::CApplication::Exists()) return;
  const efi::KeyCodeRecord* key = toolkit::CApplication::Instance().PendingKey();
  if (key == nullptr) return;
  if (key->key.scanCode != efi::scan::kF2) return;
  if (event.handled != nullptr) *event.handled = true;
  if (CtrlHeld(key->shiftState))
    SaveSettingsList();
  else
    SaveProfile();
  if (State().leaving) return;
  RefreshFiles();
  ShowFileList();
}

// ---- Choosing -----------------------------------------------------------------------------------

void DriveChosen(ItemDescriptor&, const PageEvent& event) {
  const auto request = ListRequestOf(event);
  if (!request) return;
  const UsbVolumeList& volumes = UsbVolumes();
  switch (request->kind) {
    case ListRequest::Kind::Fill: GiveLines(Element(kDriveList), volumes.usbNames, false); return;
    case ListRequest::Kind::Cancel: ConfirmExit(); return;
    case ListRequest::Kind::Row:
      if (request->row >= volumes.UsbCount()) return;
      State().folder.SetPath(volumes.usbNames[request->row]);
      RefreshFiles();
      return;
  }
}

void FileChosen(ItemDescriptor&, const PageEvent& event) {
  ProfilePageState& state = State();
  const auto request = ListRequestOf(event);
  if (!request) return;
  switch (request->kind) {
    case ListRequest::Kind::Fill: GiveLines(Element(kFileList), state.folder.Lines(), false); return;
    case ListRequest::Kind::Cancel: ConfirmExit(); return;
    case ListRequest::Kind::Row: break;
  }
  const UsbDirEntry* chosen = state.folder.EntryAt(request->row);
  if (chosen == nullptr) return;
  const UsbDirEntry entry = *chosen;
  if (state.folder.Enter(entry)) {
    RefreshFiles();
    return;
  }
  LoadProfile(state.folder.Path() + entry.name);
  if (!state.leaving) ShowFileList();
}

// ---- Building -----------------------------------------------------------------------------------

bool BuildPage() {
  ProfilePageState& state = State();
  std::vector<ElementId> removed;
  if (const auto items = engine::BoardItemControlRead(); items && items->boardItemGui != 0)
    removed.push_back(kHeaderMark);
  state.entries = pages::TemplateRemoveElements(kProfilePage, removed);
  if (!state.page.Build(
          {.entries = state.entries, .attributes = kProfileLook, .roles = kProfileRoles, .rootSubKind = kProfileRoot}))
    return false;
  PrepareLists(*state.page.Root());
  return true;
}

}  // namespace

efi::Status OcProfileRun(efi::OcProfileCallback codec) {
  if (!toolkit::CApplication::Exists()) return efi::status::kLoadError;
  ProfilePageState& state = State();
  if (!UsbVolumesScan().ok() || UsbVolumes().UsbCount() == 0) {
    UsbVolumesFree();  // the lists of a listing that found no USB drive
    (void)GuiMessageBoxTokens(strings::kOcProfileUnavailableTitle, strings::kOcProfileUnavailableText,
                              uint8_t(MessageBoxType::OkOnly), nullptr);
    return efi::status::kLoadError;
  }
  state.codec = codec;
  state.leaving = false;
  state.folder.SetPath(UsbVolumes().usbNames.front());
  state.folder.Forget();
  SetIdentityLines();
  if (!BuildPage()) return efi::status::kLoadError;
  RefreshFiles();
  pages::GuiState& gui = pages::Gui();
  PageItem* const returnPage = gui.mainPage;
  const ItemDescriptor* const returnFocus = gui.mainFocus;
  gui.mainPage = state.page.Root();
  gui.mainFocus = nullptr;
  ShowPage(ShownDescriptor(Element(kDriveList)));
  engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: profile page shown\n");
  // One loop for the page's whole life: a dialog's end also ends the loop's pass, and the page
  // goes on until one of its handlers leaves.
  toolkit::CApplication& app = toolkit::CApplication::Instance();
  while (!state.leaving && !app.QuitRequested()) app.RunModalLoop();
  app.SetModalDone(false);
  gui.mainPage = returnPage;
  gui.mainFocus = returnFocus;
  state.page.Release();
  pages::PageItemShow(returnPage, returnFocus);
  engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: profile page left\n");
  return efi::status::kSuccess;
}

pages::PageItem* OcProfileTree() { return State().page.Root(); }
const std::vector<UsbDirEntry>& OcProfileListing() { return State().folder.Listing(); }
const std::u16string& OcProfilePath() { return State().folder.Path(); }

void OcProfileRelease() {
  ProfilePageState& state = State();
  state.page.Release();
  state.folder.Forget();
  state.codec = nullptr;
}

}  // namespace vorn::features
