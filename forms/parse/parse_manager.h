// The form-set parse manager. The engine's tables start as the compiled setup data; when setup or
// a SendForm call begins, HiiParseAll lists the package lists that carry forms, keeps the setup
// data's pages of every form set whose compiled copy still matches its live forms, parses the
// others and puts the new tables in place (Forms() shows them). While setup runs, form sets are
// added, updated and removed through the package notification queue (package_queue.h);
// HiiParseRelease returns to the setup data's own tables.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "forms/parse/form_set_entry.h"
#include "forms/parse/parse_environment.h"
#include "platform/base/result.h"
#include "platform/uefi/protocols/hii.h"
#include "platform/uefi/setup_variables.h"

namespace vorn::engine {

// The variable that mirrors how many form sets were parsed while setup runs.
inline constexpr const efi::Guid& kDynamicPageCountGuid = efi::kDynamicPageCountStoreGuid;
inline constexpr char16_t kDynamicPageCountName[] = u"DynamicPageCount";

// The full build. During a SendForm run only the package lists it names are parsed. A failing
// notification registration or handle listing returns before any table changes.
Result<void> HiiParseAll(const SendFormRun* sendForm = nullptr);
// Frees the parsed tables and returns to the setup data's own; unregisters the notifications.
void HiiParseRelease();
// Closes the events of the questions that refresh on another driver's signal; the forms stay.
void RefreshEventsClose();
bool FormsParsed();

// ---- Changes while setup runs ---------------------------------------------------------------

// A package list with forms arrived; its forms are read from the database now.
Result<void> DynamicFormSetAdd(efi::HiiHandle handle);
// A package list's forms went away: its pages are marked removed (absent from every walk) and its
// controls freed; its entry stays, known, so that the forms may come back under the same handle.
Result<void> DynamicFormSetRemove(efi::HiiHandle handle);
// The forms of a known package list came back or changed: parsed again into their old pages.
Result<void> DynamicFormSetUpdate(efi::HiiHandle handle);
// Finishes the changes drivers made during a callback: pages of removed form sets become plain
// absent pages. EFI_UNSUPPORTED before the first parse.
Result<void> DynamicPagesCommit();
// Parses one more form set into the live tables.
Result<void> FormSetParseOne(FormSetEntry& entry);

// Whether a package list is one the manager knows (it has an entry).
bool FormSetHandleKnown(efi::HiiHandle handle);
// The title and help tokens of a known package list's (first) form set; EFI_INVALID_PARAMETER
// for a package list the manager does not know.
struct FormSetTokens {
  efi::StringId title;
  efi::StringId help;
};
Result<FormSetTokens> FormSetTokensByHandle(efi::HiiHandle handle);
// The number of form sets parsed while setup runs.
uint64_t DynamicPageCount();
// The front end's page that holds other drivers' form sets.
void SetOtherFormSetsPage(uint16_t pageIndex);
// A removed package list expected back: its forms, when they come, take their old pages.
void ExpectFormSetBack(efi::HiiHandle handle);
// The package list expected back, while one is.
std::optional<efi::HiiHandle> ExpectedBack();

// ---- Package copies ----------------------------------------------------------------------------

// The first forms package of a package list, checked, with its form set's class and subclass;
// EFI_NOT_FOUND when the list has no forms package, the package does not start with a FORM_SET,
// or it is malformed.
Result<FormSetEntry> HiiExportFormsPackage(efi::HiiHandle handle);
// Class and subclass from the FORM_SET's GUID opcodes.
void FormSetGetClass(FormSetEntry& entry);

// The entries of the package lists found, for the engine's lookups by form set.
std::span<FormSetEntry* const> FormSetEntries();

}  // namespace vorn::engine
