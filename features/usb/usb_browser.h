// What the flash utility and the overclocking profile page share: the looks of their full-screen
// pages, their drive and file lists (the lines, the list handlers' requests), and the folder they
// browse, with the listing the file list shows row for row.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "features/dialogs/dialog_look.h"
#include "features/dialogs/dialog_tree.h"
#include "features/usb/usb_files.h"
#include "pages/tree/page_event.h"
#include "pages/tree/page_item.h"
#include "pages/tree/page_template.h"
#include "platform/uefi/protocols/picture_provider.h"

namespace vorn::features::usb_page {

// ---- Looks ---------------------------------------------------------------------------------------

// A picture of the GUI picture file.
constexpr std::array<AttributeEntry, 2> PictureOf(NodeId node, uint16_t id) {
  return {{{node, Attr::NormalPictureFile, efi::kGuiPictureFileGuid}, {node, Attr::NormalPicture, id}}};
}
// A white text of size 14 at a place, its height following the text.
constexpr auto Label(NodeId node, int32_t x, int32_t y) {
  return Join(Place(node, x, y, kDesignWidth - x), WhiteText(node, 14));
}
constexpr std::array<AttributeEntry, 1> One(NodeId node, Attr id, pages::AttrValue value) {
  return {{{node, id, value}}};
}
// The drive and file lists: white rows of the third font, cyan when focused, nothing drawn behind.
constexpr std::array<AttributeEntry, 10> ListLook(NodeId node) {
  return {{{node, Attr::TextColour, kWhite},
           {node, Attr::FocusedTextColour, kCyan},
           {node, Attr::HoverTextColour, kCyan},
           {node, Attr::FontSize, 14},
           {node, Attr::Font, pages::kGuiFontC},
           {node, Attr::LabelAlign, 0},
           {node, Attr::BackgroundColour, 0},
           {node, Attr::DrawBackground, 0},
           {node, Attr::DrawBorder, 0},
           {node, Attr::DrawShadow, 0}}};
}

// ---- The page's nodes and texts -------------------------------------------------------------------

pages::PageItem* Element(const DialogTree& tree, pages::ElementId element);
// A node's descriptor while it has a control to focus, else null.
const pages::ItemDescriptor* ShownDescriptor(const pages::PageItem* node);
// The driver's own strings.
void Say(efi::StringId token, std::u16string_view text);
std::u16string Own(efi::StringId token);
std::u16string Ascii(const char* text);
// A Yes/No box: true for Yes.
bool Ask(efi::StringId title, efi::StringId text);

// Every node with a callback asks for it; the list boxes get their list payloads.
void PrepareLists(pages::PageItem& root);
// Gives a list box its lines, the first focused. `rebuild`: its control is made again to show
// them (not while the list asks for them itself).
void GiveLines(pages::PageItem* list, std::vector<std::u16string> lines, bool rebuild = true);

// What a list handler is asked: its lines, the user's Escape, or a chosen row.
struct ListRequest {
  enum class Kind { Fill, Cancel, Row } kind;
  uint64_t row = 0;
};
std::optional<ListRequest> ListRequestOf(const pages::PageEvent& event);

// ---- The folder browsed ---------------------------------------------------------------------------

// The current folder "fsN:\dir\...\" and its listing: subfolders and the files whose name holds
// one of the two filters. A row chosen names an entry of the listing shown, never of a fresh one,
// so that a drive that changed underneath cannot make another file be taken.
class FolderBrowser {
 public:
  FolderBrowser(std::u16string_view filter, std::u16string_view upperFilter, size_t maxPathChars)
      : filter_(filter), upperFilter_(upperFilter), maxPathChars_(maxPathChars) {}

  const std::u16string& Path() const { return path_; }
  void SetPath(std::u16string path) { path_ = std::move(path); }
  const std::vector<UsbDirEntry>& Listing() const { return listing_; }
  void Forget() { listing_.clear(); }

  // Lists the folder; false, and the listing kept, when the drive refuses.
  bool List();
  // One line an entry: its time, "<DIR>" or its size, and its name.
  std::vector<std::u16string> Lines() const;
  const UsbDirEntry* EntryAt(uint64_t row) const { return row < listing_.size() ? &listing_[row] : nullptr; }
  // Goes up for "..", or into a folder whose path stays short enough: true when the entry is a
  // folder (the folder is then listed again), false for a file.
  bool Enter(const UsbDirEntry& entry);

 private:
  std::u16string_view filter_, upperFilter_;
  size_t maxPathChars_;
  std::u16string path_;
  std::vector<UsbDirEntry> listing_;
};

}  // namespace vorn::features::usb_page
