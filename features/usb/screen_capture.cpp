#include "features/usb/screen_capture.h"

#include <cstring>
#include <vector>

#include "core/trace/trace.h"
#include "features/dialogs/confirm_box.h"
#include "features/dialogs/dialog_look.h"
#include "features/dialogs/dialog_tree.h"
#include "features/usb/capture_bmp.h"
#include "features/usb/usb_files.h"
#include "pages/events/event_roles.h"
#include "pages/front/gui_state.h"
#include "pages/tree/page_walks.h"
#include "platform/base/format.h"
#include "platform/services/firmware.h"
#include "resources/string_tokens.h"
#include "toolkit/app/application.h"
#include "toolkit/compositor/window_manager.h"

namespace vorn::features {
namespace {

constexpr SubKind kChooserRoot{0x41008};
constexpr uint64_t kFillRequest = ~uint64_t{0};
constexpr uint64_t kCancelRequest = ~uint64_t{1};
constexpr uint32_t kSeparatorColour = 0xFF777777;
constexpr int32_t kListHeight = 300;
constexpr uint32_t kYearBase = 2000;

void ChooserKey(ItemDescriptor&, const PageEvent& event);
void DriveChosen(ItemDescriptor&, const PageEvent& event);
void ChooserClose(ItemDescriptor&, const PageEvent& event);

enum Node : NodeId {
  kRootNode = 40970,
  kBackdropNode = 40971,
  kPanelNode = 40972,
  kBodyNode = 40973,
  kTitleNode = 40974,
  kSeparatorNode = 40976,
  kListNode = 40977,
  kCancelNode = 40979,
};
enum Element : pages::ElementId { kListElement = 40967, kCancelElement = 40969 };

constexpr TemplateEntry kChooser[] = {
    FocusRoot(40960, kRootNode, ChooserKey),
    Picture(40961, 40960, kBackdropNode),
    Picture(40961, 40960, kPanelNode),
    Row(40963, 40960, kBodyNode),
    Text(40964, 40963, kTitleNode, strings::kCaptureChooseDrive),
    Separator(40966, 40963, kSeparatorNode),
    List(kListElement, 40963, kListNode, DriveChosen),
    Pressable(kCancelElement, 40960, kCancelNode, strings::kButtonCancel, ChooserClose),
};
constexpr pages::ElementRole kRoles[] = {
    {kListElement, pages::role::kChoiceList, pages::CallbackWord::Choice},
    {kCancelElement, pages::role::kButton},
};

constexpr auto kChooserLook =
    Join(Box(kRootNode, 0, 0, 1024, 786), Backdrop(kBackdropNode), Panel(kPanelNode, 229, 410),
         Box(kBodyNode, 256, 239, 512, 340), Place(kTitleNode, 0, 0, 512), WhiteText(kTitleNode, 18),
         std::array<AttributeEntry, 3>{{{kSeparatorNode, Attr::Width, 512},
                                        {kSeparatorNode, Attr::Height, 10},
                                        {kSeparatorNode, Attr::TextColour, kSeparatorColour}}},
         Box(kListNode, 0, 0, 512, kListHeight), DialogListStyle(kListNode, kListHeight),
         Button(kCancelNode, 638, 594, 130, 35));

// The page and dialog state F12 found, put back when the capture ends.
struct Interrupted {
  PageItem* page = nullptr;
  const ItemDescriptor* focus = nullptr;
  bool dialogActive = false;
  pages::DialogAnswer dialogResult = pages::DialogAnswer::Ok;
  bool confirmBox = false;  // the page was the message box, which a capture message reuses
  ConfirmBoxContents box;
};

struct CaptureState {
  DialogTree chooser;
  std::vector<uint32_t> pixels;  // the frame, top row first
  uint32_t width = 0;
  uint32_t height = 0;
  // Its own volume list: the flash page's stays as it is.
  UsbVolumeList volumes;
  Interrupted interrupted;
  bool busy = false;  // CaptureBusy: a message of the capture is shown
};

CaptureState& State() {
  static CaptureState& state = *new CaptureState;  // released by the front end, never at exit
  return state;
}

bool CopyFrame() {
  if (!toolkit::CWindowManager::Exists()) return false;
  const toolkit::CWindowManager::Frame frame = toolkit::CWindowManager::Instance().ComposedFrame();
  if (frame.pixels == nullptr || frame.rowBytes == 0) return false;
  CaptureState& state = State();
  state.width = frame.rowBytes / sizeof(uint32_t);
  state.height = frame.rows;
  state.pixels.assign(frame.pixels, frame.pixels + size_t(state.width) * state.height);
  return true;
}

void Remember() {
  Interrupted& saved = State().interrupted;
  const pages::GuiState& gui = pages::Gui();
  saved.page = pages::GuiShownPage();
  saved.focus = gui.mainFocus;
  saved.dialogActive = gui.dialogActive;
  saved.dialogResult = gui.dialogResult;
  saved.confirmBox = saved.page != nullptr && saved.page == ConfirmBoxTree();
  if (saved.confirmBox) saved.box = ConfirmBoxSave();
}

// Back to where F12 was pressed: the dialog open then shows its own texts again and waits on.
void ReturnToInterrupted() {
  CaptureState& state = State();
  Interrupted& saved = state.interrupted;
  pages::GuiState& gui = pages::Gui();
  if (saved.confirmBox) {
    ConfirmBoxRestore(saved.box);
    saved.page = ConfirmBoxTree();
  }
  gui.dialogActive = saved.dialogActive;
  gui.dialogResult = saved.dialogResult;
  // A message of the capture ended a nested loop; the loop of the dialog it interrupted runs on.
  if (saved.dialogActive && toolkit::CApplication::Exists()) toolkit::CApplication::Instance().SetModalDone(false);
  if (state.chooser.Root() != nullptr) pages::PageItemDropWidgets(*state.chooser.Root());
  pages::PageItemShow(saved.page, saved.confirmBox ? nullptr : saved.focus);
}

void Message(std::u16string_view title, std::u16string_view text) {
  (void)GuiMessageBoxTexts(title, text, uint8_t(MessageBoxType::OkOnly), nullptr);
}

std::u16string FileStamp(const efi::Time& now) {
  return WideFormat(u"%02d%02d%02d%02d%02d%02d.BMP", now.year - kYearBase, now.month, now.day, now.hour, now.minute,
                    now.second);
}

void WriteTo(size_t usbPosition) {
  CaptureState& state = State();
  const UsbVolumeList& volumes = state.volumes;
  if (usbPosition >= volumes.UsbCount()) return;
  efi::Time now{};
  (void)fw::Runtime().GetTime(&now, nullptr);
  const std::u16string& volume = volumes.names[volumes.usbIndex[usbPosition]];
  const std::u16string stamp = FileStamp(now);
  FilePtr file = UsbFileOpen(volumes, volume + stamp, kUsbOpenCreate);
  if (file == nullptr) {
    engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: screen capture file not made\n");
    Message(u"Screen Capture Failed", u"USB flash drive with NTFS format is not supported.");
    return;
  }
  const CapturedFrame frame{
      .pixels = Bytes(reinterpret_cast<const uint8_t*>(state.pixels.data()), state.pixels.size() * sizeof(uint32_t)),
      .width = state.width,
      .height = state.height};
  const auto written = CaptureWriteBmp(file.get(), frame);
  file.reset();
  if (!written) {
    engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: screen capture not written\n");
    Message(u"Screen Capture Failed", u"USB flash drive is out of resources.");
    return;
  }
  engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: screen capture saved as %s%s\n",
                            std::u16string_view(volume), std::u16string_view(stamp));
  (void)GuiMessageBoxTokenText(strings::kCaptureSaved, WideFormat(u"%s %s%s", u"Image saved in", volume, stamp),
                               uint8_t(MessageBoxType::OkOnly), nullptr);
}

void Finish() {
  State().volumes = UsbVolumeList{};
  ReturnToInterrupted();
}

void GiveDrives(PageItem* list) {
  if (list == nullptr || list->descriptor == nullptr || list->descriptor->payload == nullptr) return;
  if (auto* payload = list->descriptor->payload->As<pages::OptionListPayload>()) {
    payload->optionTexts = State().volumes.usbLabels;
    payload->currentIndex = 0;
  }
}

void DriveChosen(ItemDescriptor& descriptor, const PageEvent& event) {
  const uint64_t* index = std::get_if<uint64_t>(&event.value);
  if (index == nullptr) return;
  if (*index == kFillRequest) {
    GiveDrives(pages::PageItemFindByDescriptor(&descriptor, *State().chooser.Root()));
    return;
  }
  // Mended: F12 over the capture's own notice began a second capture, which took that notice for
  // the page to go back to; the notice's loop had ended by then, and setup was left with its hot
  // keys off for good. The notices of a capture are as busy as its missing-drive message.
  if (*index != kCancelRequest) {
    State().busy = true;
    WriteTo(size_t(*index));
    State().busy = false;
  }
  Finish();
}

void ChooserKey(ItemDescriptor&, const PageEvent& event) {
  if (event.Is(pages::EventCode::Cancel)) Finish();
}

void ChooserClose(ItemDescriptor&, const PageEvent& event) {
  if (event.Is(pages::EventCode::Activate)) Finish();
}

bool BuildChooser() {
  DialogTree& tree = State().chooser;
  if (!tree.Build({.entries = kChooser, .attributes = kChooserLook, .roles = kRoles, .rootSubKind = kChooserRoot}))
    return false;
  pages::PageItemWalk(*tree.Root(), [](PageItem& node) {
    node.wantsCallback = true;
    if (node.nodeKind != NodeKind::ListBox) return;
    node.valueKind = pages::ValueKind::Options;
    node.descriptor->payload->extra = pages::OptionListPayload{};
  });
  return true;
}

void NoDrive() {
  CaptureState& state = State();
  state.busy = true;
  (void)GuiMessageBoxTokens(strings::kCaptureFailed, strings::kCaptureNoDrive, uint8_t(MessageBoxType::OkOnly),
                            nullptr);
  ReturnToInterrupted();
  state.busy = false;
}

}  // namespace

void ScreenCaptureKey() {
  CaptureState& state = State();
  if (state.busy || (state.chooser.Root() != nullptr && pages::GuiShownPage() == state.chooser.Root())) return;
  // The frame goes first, before anything of the capture is drawn.
  if (!CopyFrame()) return;
  Remember();
  // The chooser is no dialog's list: a dialog's list would end the dialog's loop with its choice.
  pages::Gui().dialogActive = false;
  state.volumes = UsbVolumeList{};
  if (!UsbVolumesBuild(state.volumes) || state.volumes.UsbCount() == 0) {
    NoDrive();
    return;
  }
  if (!BuildChooser()) return;
  // Focused on the list: an Enter meant for the chooser must not reach a dialog behind it.
  PageItem* list =
      pages::PageItemFind(*state.chooser.Root(), [](const PageItem& node) { return node.elementId == kListElement; });
  pages::PageItemShow(state.chooser.Root(), list != nullptr ? list->descriptor : nullptr);
}

pages::PageItem* CaptureChooserTree() { return State().chooser.Root(); }

void ScreenCaptureRelease() {
  CaptureState& state = State();
  state.chooser.Release();
  state.pixels = {};
  state.volumes = UsbVolumeList{};
  state.interrupted = Interrupted{};
}

}  // namespace vorn::features
