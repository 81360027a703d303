// "VO Dazer 3", the firmware update utility: a full-screen page with the running firmware's
// identity, a drive list and a browser for ".CAP" files, the chosen image's identity, a status
// line with a bar, and the method page that asks for storage or internet first when the board
// offers both. Choosing a file reads it, starts and asks the flash driver inside it, and writes it.
// At a flash-update boot the capsule left in memory is written without asking.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "features/usb/usb_files.h"
#include "pages/tree/page_item.h"

namespace vorn::features {

// The internet update lives in a higher layer; the driver fills these in.
struct JxFlashNetLinks {
  bool (*enableNetworkStack)() = nullptr;  // NetUpdate_EnableNetworkStack
  void (*openPage)() = nullptr;            // NetUpdate_OpenPage
};
JxFlashNetLinks& JxFlashNet();

// Starts the utility (setup action 0x27, or the front end's start for an update).
efi::Status JxFlashRun();
// The boot-time flash: at a flash-update boot writes the capsule found in memory and resets;
// otherwise, or when the capsule is missing or refused, returns (after "Update failed!").
void JxFlashAutoUpdate();
// True at a flash-update or recovery boot: the front end then starts the utility.
bool JxFlashBootMode();

// The after-write sequence every caller of a successful write runs: a 5-second reset timer, the
// notice, then the reset. It does not return on a machine; the halt is replaceable for tests.
void JxFlashAfterWrite();
void JxFlashSetHalt(void (*halt)());

pages::PageItem* JxFlashPageTree();
pages::PageItem* UpdateMethodTree();
// What the page's file list shows (the entries the row indexes name) and the folder it lists.
const std::vector<UsbDirEntry>& JxFlashListing();
const std::u16string& JxFlashPath();
void JxFlashRelease();

}  // namespace vorn::features
