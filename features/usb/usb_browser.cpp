#include "features/usb/usb_browser.h"

#include "core/hii/hii_protocols.h"
#include "core/hii/hii_strings.h"
#include "features/board/hii_text.h"
#include "features/dialogs/confirm_box.h"
#include "pages/tree/page_walks.h"
#include "platform/base/format.h"

namespace vorn::features::usb_page {
namespace {

constexpr uint64_t kFillRequest = ~uint64_t{0};
constexpr uint64_t kCancelRequest = ~uint64_t{1};
constexpr char16_t kParentFolder[] = u"..";

std::u16string EntryLine(const UsbDirEntry& entry) {
  const efi::Time& t = entry.modified;
  const std::u16string time = WideFormat(u"%02d/%02d/%d %02d:%02d", t.month, t.day, t.year, t.hour, t.minute);
  if (entry.isDirectory) return WideFormat(u"%s          %s        %s", time, u"<DIR>", entry.name);
  return WideFormat(u"%s     %10d        %s", time, entry.size, entry.name);
}

}  // namespace

pages::PageItem* Element(const DialogTree& tree, pages::ElementId element) {
  if (tree.Root() == nullptr) return nullptr;
  return pages::PageItemFind(*tree.Root(),
                             [element](const pages::PageItem& node) { return node.elementId == element; });
}

const pages::ItemDescriptor* ShownDescriptor(const pages::PageItem* node) {
  return node != nullptr && node->widget ? node->descriptor : nullptr;
}

void Say(efi::StringId token, std::u16string_view text) {
  (void)HiiSetStringText(engine::EnginePackage(), token, text);
}

std::u16string Own(efi::StringId token) {
  return engine::HiiStringGet(engine::EnginePackage(), token).value_or(std::u16string());
}

std::u16string Ascii(const char* text) {
  std::u16string wide;
  for (; text != nullptr && *text != '\0'; ++text) wide.push_back(char16_t(uint8_t(*text)));
  return wide;
}

bool Ask(efi::StringId title, efi::StringId text) {
  uint8_t answer = 1;
  (void)GuiMessageBoxTokens(title, text, uint8_t(MessageBoxType::YesNo), &answer);
  return answer == uint8_t(DialogAnswer::Ok);
}

void PrepareLists(pages::PageItem& root) {
  root.wantsCallback = true;
  pages::PageItemWalk(root, [](pages::PageItem& node) {
    if (node.descriptor != nullptr && node.descriptor->payload != nullptr && node.descriptor->payload->callback)
      node.wantsCallback = true;
    if (node.nodeKind != pages::NodeKind::ListBox) return;
    node.wantsCallback = true;
    node.valueKind = pages::ValueKind::Options;
    // A list without a payload has no lines to take.
    if (node.descriptor == nullptr || node.descriptor->payload == nullptr) return;
    node.descriptor->payload->extra = pages::OptionListPayload{};
  });
}

void GiveLines(pages::PageItem* list, std::vector<std::u16string> lines, bool rebuild) {
  if (list == nullptr || list->descriptor == nullptr || list->descriptor->payload == nullptr) return;
  auto* payload = list->descriptor->payload->As<pages::OptionListPayload>();
  if (payload == nullptr) return;
  payload->optionTexts = std::move(lines);
  payload->currentIndex = 0;
  if (rebuild) list->RaiseUpdate(pages::PendingUpdate::Rebuild);
}

std::optional<ListRequest> ListRequestOf(const pages::PageEvent& event) {
  const uint64_t* index = std::get_if<uint64_t>(&event.value);
  if (index == nullptr) return std::nullopt;
  if (*index == kFillRequest) return ListRequest{ListRequest::Kind::Fill};
  if (*index == kCancelRequest) return ListRequest{ListRequest::Kind::Cancel};
  return ListRequest{ListRequest::Kind::Row, *index};
}

bool FolderBrowser::List() {
  auto listing = UsbListDirectory(UsbVolumes(), path_, filter_, upperFilter_);
  if (!listing) return false;
  listing_ = std::move(*listing);
  return true;
}

std::vector<std::u16string> FolderBrowser::Lines() const {
  std::vector<std::u16string> lines;
  lines.reserve(listing_.size());
  for (const UsbDirEntry& entry : listing_) lines.push_back(EntryLine(entry));
  return lines;
}

bool FolderBrowser::Enter(const UsbDirEntry& entry) {
  if (entry.name == kParentFolder) {
    const size_t cut = path_.size() >= 2 ? path_.rfind(u'\\', path_.size() - 2) : std::u16string::npos;
    if (cut != std::u16string::npos) path_.resize(cut + 1);
    return true;
  }
  if (!entry.isDirectory) return false;
  if (path_.size() + entry.name.size() + 1 <= maxPathChars_) path_ += entry.name + u"\\";
  return true;
}

}  // namespace vorn::features::usb_page
