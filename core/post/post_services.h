// The POST services the engine offers the platform's other drivers and its own later stages: slot 0
// runs the POST wait and the boot, the others print POST messages, show popups, draw a progress
// bar and report the POST status. When another driver installs the POST override, the popups are
// handed to it. The graphical front end writes some slots of the installed table while it runs;
// the engine's own functions stay reachable through PostServicesDefaults().
#pragma once

#include <cstdint>

#include "platform/base/result.h"
#include "platform/uefi/protocols/graphics_output.h"
#include "platform/uefi/protocols/post_override.h"
#include "platform/uefi/protocols/post_services.h"

namespace vorn::engine {

// A bar of `steps` equal steps that POST code fills one step at a time, drawn only while the
// quiet-boot logo is on the screen.
struct ProgressBarState {
  uint32_t x = 0;
  uint32_t y = 0;
  uint32_t width = 0;  // a whole number of steps
  uint32_t height = 0;
  uint32_t step = 0;
  uint32_t filled = 0;
  efi::BltPixel background{};
  efi::BltPixel frame{};
  efi::BltPixel fill{};
  bool postScreenReady = false;  // the logo is drawn; steps taken before are drawn at once
  bool setUp = false;
};

struct PostServicesState {
  efi::PostServicesProtocol table{};  // the installed table
  efi::Handle handle = nullptr;       // the boot-logo invalidation sits on it too
  bool messagesOn = true;             // other drivers' POST messages are printed; off while setup runs
  efi::PostOverrideProtocol* override = nullptr;
  uint32_t overrideFlags = 0;  // its fourth byte is the override's state
  uint64_t languageCount = 0;  // handed to the override with the language list
  ProgressBarState progress;
};
PostServicesState& EnginePostServices();

// The engine's own functions for every slot.
const efi::PostServicesProtocol& PostServicesDefaults();

// Installs the POST services on a new handle.
Result<void> PostServicesInstall();
void PostServicesUninstall();
// Uninstalls and starts the state afresh (between host tests' machines).
void PostServicesReset();

// The progress bar's first steps wait for the quiet-boot logo; it has been drawn.
void ProgressBarPostScreenReady();

// Ends this boot's boot-flow request: the code and "BootFlow" become 0 and the POST flow's
// nesting is left. The variable write's status.
efi::Status BootFlowReset();

// The platform's POST override, when one is installed: found once, and told the engine's values
// again on every call, so that each use sees them fresh.
Result<efi::PostOverrideProtocol*> PostOverrideLocate();

// The slots, as the engine calls them directly.
efi::Status EFIAPI PostPrintMessage(const efi::Char16* text);
efi::Status EFIAPI PostPrintMessageEx(const efi::Char16* text, uintptr_t option);
efi::Status EFIAPI PostDrawTextImage(const efi::Char16* text, uintptr_t x, uintptr_t y, uintptr_t alignment,
                                     uint32_t foreground, uint32_t background);
efi::Status EFIAPI PostShowMessageBox(const efi::Char16* title, const efi::Char16* message, uint8_t type,
                                      uint8_t* answer);
efi::Status EFIAPI PostLeaveQuietBoot();
efi::Status EFIAPI PostSetCursor(uintptr_t column, uintptr_t row);
efi::Status EFIAPI PostGetCursor(uintptr_t* column, uintptr_t* row);
efi::Status EFIAPI PostProgressBarSetup(uintptr_t x, uintptr_t y, uintptr_t width, uintptr_t height, uintptr_t steps);
efi::Status EFIAPI PostProgressBarDraw();
uintptr_t EFIAPI PostQueryState(uintptr_t a, uintptr_t b, uintptr_t c, uintptr_t d);
efi::Status EFIAPI PostShowTimedInfoBox(const efi::Char16* title, const efi::Char16* message, uintptr_t seconds,
                                        efi::Event* event);
efi::Status EFIAPI PostSetTextAttribute(uint8_t attribute);
efi::Status EFIAPI PostShowMenu(efi::HiiHandle handle, efi::StringId title, efi::StringId help,
                                efi::PostMenuItem* items, uint16_t count, uint16_t* selection);
efi::Status EFIAPI PostShowCustomMessageBox(const efi::Char16* title, const efi::Char16* message,
                                            const efi::Char16* legend, uint32_t style, uint8_t type,
                                            const efi::StringId* buttons, uint16_t buttonCount,
                                            const efi::PostHotKey* hotKeys, uint16_t hotKeyCount, uint8_t* answer,
                                            efi::PostHotKey* key);
efi::Status EFIAPI PostShowProgressBox(uintptr_t operation, const efi::Char16* title, const efi::Char16* message,
                                       const efi::Char16* legend, uintptr_t percent, void** box, efi::PostHotKey* key);
efi::Status EFIAPI PostGetTextAttribute(uint8_t* attribute);
efi::Status EFIAPI PostShowTextEntry(efi::HiiHandle handle, efi::StringId title, efi::TextEntryField* fields,
                                     uint16_t count, efi::TextEntryValidate validate);

}  // namespace vorn::engine
