// What the POST flow asks of the engine parts built around it: the setup display, the setup
// passwords, the language list and the POST popups. Each part puts its operations in here when the
// engine starts; until one does, the default stands for a board without it: entering setup fails
// because there is no setup display, there are no passwords, and the popups are not available.
#pragma once

#include <cstdint>

#include "platform/uefi/protocols/post_records.h"

namespace vorn::engine {

// The status of entering setup while no setup display is linked in.
inline constexpr efi::Status kNoSetupDisplay = efi::status::kNotFound;
// The display of a board without one: it says so in the trace and fails.
efi::Status NoSetupDisplay();

struct PostFlowLinks {
  // ---- Setup -----------------------------------------------------------------------------------
  // Runs the setup display until the user leaves it.
  efi::Status (*formDisplayRun)() = NoSetupDisplay;
  // Fills the version numbers and the year into the title and version lines.
  void (*versionStringsFormat)() = [] {};
  // Bit 0: a user password is installed; bit 1: an administrator password.
  uint32_t (*setupPasswordsInstalled)() = [] { return 0u; };
  // Builds the engine's language list from the platform's language codes.
  void (*languageListBuild)() = [] {};

  // ---- POST popups -----------------------------------------------------------------------------
  efi::Status (*messageBoxRun)(const efi::Char16* title, const efi::Char16* message, uint8_t type, uint8_t* answer) =
      [](const efi::Char16*, const efi::Char16*, uint8_t, uint8_t*) { return efi::status::kUnsupported; };
  efi::Status (*timedInfoBoxRun)(const efi::Char16* title, const efi::Char16* message, uintptr_t seconds,
                                 efi::Event* event) = [](const efi::Char16*, const efi::Char16*, uintptr_t,
                                                         efi::Event*) { return efi::status::kUnsupported; };
  efi::Status (*menuRun)(efi::HiiHandle handle, efi::StringId title, efi::StringId help, efi::PostMenuItem* items,
                         uint16_t count, uint16_t* selection) = [](efi::HiiHandle, efi::StringId, efi::StringId,
                                                                   efi::PostMenuItem*, uint16_t,
                                                                   uint16_t*) { return efi::status::kUnsupported; };
  efi::Status (*customMessageBoxRun)(const efi::Char16* title, const efi::Char16* message, const efi::Char16* legend,
                                     uint32_t style, uint8_t type, const efi::StringId* buttons, uint16_t buttonCount,
                                     const efi::PostHotKey* hotKeys, uint16_t hotKeyCount, uint8_t* answer,
                                     efi::PostHotKey* key) =
      [](const efi::Char16*, const efi::Char16*, const efi::Char16*, uint32_t, uint8_t, const efi::StringId*, uint16_t,
         const efi::PostHotKey*, uint16_t, uint8_t*, efi::PostHotKey*) { return efi::status::kUnsupported; };
  efi::Status (*progressBoxRun)(uintptr_t operation, const efi::Char16* title, const efi::Char16* message,
                                const efi::Char16* legend, uintptr_t percent, void** box, efi::PostHotKey* key) =
      [](uintptr_t, const efi::Char16*, const efi::Char16*, const efi::Char16*, uintptr_t, void**, efi::PostHotKey*) {
        return efi::status::kUnsupported;
      };
  efi::Status (*textEntryRun)(efi::HiiHandle handle, efi::StringId title, efi::TextEntryField* fields, uint16_t count,
                              efi::TextEntryValidate validate) = [](efi::HiiHandle, efi::StringId, efi::TextEntryField*,
                                                                    uint16_t, efi::TextEntryValidate) {
    return efi::status::kUnsupported;
  };
};

// The engine's one set; parts replace the members they own.
PostFlowLinks& EnginePostLinks();

}  // namespace vorn::engine
