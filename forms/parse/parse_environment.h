// What a parse of one form set works in: the tables it appends to and what the parse manager
// knows that decides how pages are placed.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "forms/records/form_tables.h"
#include "platform/uefi/protocols/hii.h"

namespace vorn::engine {

class RefreshEvents;

// A Form Browser2 SendForm call: the package lists it shows and the form set it names, if any.
struct SendFormRun {
  std::span<const efi::HiiHandle> handles;
  std::optional<efi::Guid> formSet;
};

struct ParseEnvironment {
  ParsedTables& tables;
  RefreshEvents& refreshEvents;
  // One GUID per page of the setup data: the form sets the compiled setup data knows.
  std::span<const efi::Guid> setupDataFormSets;
  const SendFormRun* sendForm = nullptr;  // null outside a SendForm run
  uint16_t otherFormSetsPage = 0;         // the front end's page of other drivers' form sets; 0 until known
  uint32_t rootEntries = 0;               // entries the root page has been given so far
  // A form set that was removed and comes back under this handle: its pages take their old places.
  efi::HiiHandle returningHandle = nullptr;
  bool variableLimitShown = false;

  bool IsSetupDataFormSet(const efi::Guid& guid) const {
    for (const efi::Guid& g : setupDataFormSets)
      if (g == guid) return true;
    return false;
  }
  // The page index the next appended page gets (1 when only the root page exists).
  uint16_t NextPageIndex() const { return uint16_t(tables.PageCount() == 0 ? 1 : tables.PageCount()); }
};

}  // namespace vorn::engine
