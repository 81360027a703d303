// The engine's own popups for the POST services: a message box, a box with the caller's buttons
// and hot keys, a progress box, a timed information box, a menu and a text-entry box. They are
// drawn into the text screen from the engine's text-mode dialogs. PostPopupsLink makes them the
// POST services' popups; the graphical front end puts its own in their place while it runs.
#pragma once

#include <cstdint>

#include "platform/uefi/protocols/post_records.h"

namespace vorn::engine {

void PostPopupsLink();
// Closes what is still open (timed boxes, progress boxes) at teardown.
void PostPopupsRelease();

efi::Status PostMessageBoxRun(const efi::Char16* title, const efi::Char16* message, uint8_t type, uint8_t* answer);
efi::Status PostCustomMessageBoxRun(const efi::Char16* title, const efi::Char16* message, const efi::Char16* legend,
                                    uint32_t style, uint8_t type, const efi::StringId* buttons, uint16_t buttonCount,
                                    const efi::PostHotKey* hotKeys, uint16_t hotKeyCount, uint8_t* answer,
                                    efi::PostHotKey* key);

efi::Status PostProgressBoxRun(uintptr_t operation, const efi::Char16* title, const efi::Char16* message,
                               const efi::Char16* legend, uintptr_t percent, void** box, efi::PostHotKey* key);
efi::Status PostTimedInfoBoxRun(const efi::Char16* title, const efi::Char16* message, uintptr_t seconds,
                                efi::Event* event);
efi::Status PostMenuRun(efi::HiiHandle handle, efi::StringId title, efi::StringId help, efi::PostMenuItem* items,
                        uint16_t count, uint16_t* selection);
efi::Status PostTextEntryRun(efi::HiiHandle handle, efi::StringId title, efi::TextEntryField* fields, uint16_t count,
                             efi::TextEntryValidate validate);

// The number of timed boxes on the screen (tests).
size_t PostTimedBoxesOpen();

}  // namespace vorn::engine
