#include "features/dialogs/progress_box.h"

#include <algorithm>
#include <string>

#include "features/dialogs/dialog_look.h"
#include "features/dialogs/dialog_tree.h"
#include "features/dialogs/own_strings.h"
#include "pages/events/dialog_stores.h"
#include "pages/events/event_roles.h"
#include "pages/front/gui_pointer.h"
#include "pages/front/gui_state.h"
#include "pages/tree/page_walks.h"
#include "platform/services/firmware.h"
#include "resources/string_tokens.h"
#include "toolkit/app/application.h"

namespace vorn::features {
namespace {

constexpr SubKind kProgressRoot{0x10120};
constexpr SubKind kProgressBar{0x10121};
constexpr uint32_t kFullBar = 100;
constexpr uintptr_t kLastShownPercent = 99;
constexpr uint8_t kMostDots = 3;

enum Element : pages::ElementId { kTitleElement = 72, kMessageElement = 73, kPercentElement = 74, kBarElement = 75 };
enum Node : NodeId {
  kRootNode = 4096,
  kBackdropNode = 4097,
  kPanelNode = 4098,
  kTitleNode = 4099,
  kMessageNode = 4100,
  kPercentNode = 4101,
  kBarNode = 4102,
};

constexpr TemplateEntry kProgressDialog[] = {
    Frame(69, 0, kRootNode),
    Picture(70, 69, kBackdropNode),
    Picture(71, 69, kPanelNode),
    Text(kTitleElement, 69, kTitleNode),
    Text(kMessageElement, 69, kMessageNode),
    Text(kPercentElement, 69, kPercentNode),
    Valued(kBarElement, 69, kBarNode, NodeKind::ProgressBar, ValueType::Signed64),
};

constexpr pages::ElementRole kRoles[] = {
    {kTitleElement, pages::role::kTemplateText},
    {kMessageElement, pages::role::kTemplateText},
    {kPercentElement, pages::role::kTemplateText},
    {kBarElement, kProgressBar},
};

constexpr auto kProgressDialogLook =
    Join(Box(kRootNode, 0, 0, kDesignWidth, kDesignHeight), Backdrop(kBackdropNode), Panel(kPanelNode, 229, 350),
         Place(kTitleNode, 225, 254, 600), WhiteText(kTitleNode, 18), Place(kMessageNode, 225, 304, 600),
         WhiteText(kMessageNode, 14), Place(kPercentNode, 300, 404, 400), WhiteText(kPercentNode, 14),
         Box(kBarNode, 300, 450, 400, 30));

struct ProgressState {
  DialogTree tree;
  efi::StringId percentString = 0;  // one string for every update's percentage text
  uint8_t dots = 0;
};

ProgressState& Progress() {
  static ProgressState& state = *new ProgressState;  // released by the front end, never at exit
  return state;
}

PageItem* ElementOf(pages::ElementId element) {
  PageItem* root = Progress().tree.Root();
  if (root == nullptr) return nullptr;
  for (const pages::PageItemPtr& child : root->children) {
    if (child->elementId == element) return child.get();
  }
  return nullptr;
}

// Title, message and percentage text; the root must be the progress box's.
void Fill(efi::StringId title, efi::StringId message, efi::StringId percent) {
  PageItem* root = Progress().tree.Root();
  if (root == nullptr || root->descriptor == nullptr || root->descriptor->subKind != kProgressRoot) return;
  for (const auto& [element, token] :
       {std::pair{kTitleElement, title}, std::pair{kMessageElement, message}, std::pair{kPercentElement, percent}}) {
    PageItem* node = ElementOf(element);
    if (node == nullptr || node->descriptor->payload == nullptr) continue;
    node->descriptor->payload->token = token;
    node->RaiseUpdate(pages::PendingUpdate::Label);
  }
}

void SetBar(uintptr_t percentage) {
  pages::GuiDialogStores().progressPercent = uint32_t(std::min<uintptr_t>(percentage, kFullBar));
  if (PageItem* bar = ElementOf(kBarElement)) bar->RaiseUpdate(pages::PendingUpdate::Value);
}

void ShowMain() { pages::PageItemShow(pages::Gui().mainPage, pages::Gui().mainFocus); }

efi::Status Close() {
  pages::GuiPointerShow();
  pages::Gui().dialogActive = false;
  ShowMain();
  return efi::status::kSuccess;
}

void DrawOnePass() {
  pages::PageItemShow(Progress().tree.Root(), nullptr);
  if (!toolkit::CApplication::Exists()) return;
  toolkit::CApplication& app = toolkit::CApplication::Instance();
  app.ClearPointerPressed();
  app.RunModalLoop();
}

}  // namespace

std::u16string ProgressText(uintptr_t percentage, uint8_t& dots) {
  std::u16string text = OwnString(strings::kProgressLabel);
  const std::string digits = std::to_string(percentage < kLastShownPercent ? percentage : kLastShownPercent);
  text.append(digits.begin(), digits.end());
  text += u'%';
  if (percentage >= kFullBar) {
    text.append(dots, u'.');
    dots = dots == kMostDots ? 0 : uint8_t(dots + 1);
  }
  return text;
}

bool BuildProgressDialogTree() {
  return Progress().tree.Build(
      {.entries = kProgressDialog, .attributes = kProgressDialogLook, .roles = kRoles, .rootSubKind = kProgressRoot});
}

PageItem* ProgressDialogTree() { return Progress().tree.Root(); }
void ProgressDialogRelease() { Progress().tree.Release(); }

efi::Status ProgressBox(uintptr_t operation, std::u16string_view title, std::u16string_view message,
                        uintptr_t percentage, void* result) {
  pages::GuiState& gui = pages::Gui();
  gui.dialogActive = true;
  const auto op = ProgressOperation(operation);
  if (op == ProgressOperation::Close) return Close();
  if (op != ProgressOperation::Open && op != ProgressOperation::Update) {
    gui.dialogActive = false;
    return efi::status::kSuccess;
  }
  if (Progress().tree.Root() == nullptr && !BuildProgressDialogTree()) {
    gui.dialogActive = false;
    return efi::status::kOutOfResources;
  }
  const efi::StringId titleToken = OwnStringSet(strings::kProgressBoxTitle, title);
  const efi::StringId messageToken = OwnStringSet(strings::kProgressBoxMessage, message);
  if (op == ProgressOperation::Open) {
    Progress().dots = 0;
    Fill(titleToken, messageToken, 0);
    SetBar(percentage);
    pages::GuiPointerHide();
  } else {
    if (result == nullptr) {
      gui.dialogActive = false;
      return efi::status::kUnsupported;
    }
    SetBar(percentage);
    ProgressState& progress = Progress();
    progress.percentString = OwnStringSet(progress.percentString, ProgressText(percentage, progress.dots));
    Fill(titleToken, messageToken, progress.percentString);
  }
  DrawOnePass();
  gui.dialogActive = false;
  return efi::status::kSuccess;
}

efi::Status EFIAPI ProgressBoxCallback(uintptr_t operation, const efi::Char16* title, const efi::Char16* message,
                                       const efi::Char16*, uintptr_t percentage, void** box, efi::PostHotKey*) {
  if (fw::System().conOut == nullptr) return efi::status::kNotReady;
  pages::GuiState& gui = pages::Gui();
  const bool singlePass = gui.dialogSinglePass;
  gui.dialogSinglePass = true;
  const efi::Status status =
      ProgressBox(operation, title != nullptr ? title : u"", message != nullptr ? message : u"", percentage, box);
  gui.dialogSinglePass = singlePass;
  return status;
}

}  // namespace vorn::features
