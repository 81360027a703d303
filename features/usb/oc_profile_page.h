// The overclocking profile page: a drive list and a folder browser for ".CMO" files on USB drives.
// Choosing a file hands its contents to the board's profile codec, which applies them to the
// current settings; F2 asks for a name and writes what the codec makes of the current settings
// into a new file, and Ctrl+F2 writes the readable list of every setting beside it. The setup
// services run it on a board driver's behalf, in one modal loop.
#pragma once

#include <string>
#include <vector>

#include "features/usb/usb_files.h"
#include "pages/tree/page_item.h"
#include "platform/uefi/protocols/setup_services.h"

namespace vorn::features {

// Shows the page over the one shown before and runs it until the user leaves or a drive refuses
// a file; then shows the earlier page again. EFI_LOAD_ERROR when the page could not be shown.
efi::Status OcProfileRun(efi::OcProfileCallback codec);

pages::PageItem* OcProfileTree();
// What the file list shows, row for row, and the folder it lists.
const std::vector<UsbDirEntry>& OcProfileListing();
const std::u16string& OcProfilePath();
void OcProfileRelease();

}  // namespace vorn::features
