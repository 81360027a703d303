// The walk over one form set's forms package: it accepts or refuses the form set, gives every
// FORM and FORM_MAP a page with its parent and title, adds the form set's entry to the root page,
// and hands each form to the question walk and each varstore to the variable table. A form set
// that comes back after a removal takes its old pages' places.
#pragma once

#include <cstdint>

#include "forms/parse/form_set_entry.h"
#include "forms/parse/parse_environment.h"

namespace vorn::engine {

// A form has more controls than a page can count past this; the page stays.
inline constexpr uint32_t kControlLimit = 0xFFFE;

// EFI_UNSUPPORTED for a package that is not a forms package, EFI_ABORTED for a form set whose
// class the engine does not show (nothing is added) or a driver-health form set that got a page
// without parent (its pages stay), EFI_OUT_OF_RESOURCES.
Result<void> FormSetParse(ParseEnvironment& env, FormSetEntry& entry);

// The index of the form-set record with these three values, appended when absent.
Result<uint16_t> FormSetTableFind(ParsedTables& tables, const efi::Guid& guid, uint16_t formSetClass,
                                  uint16_t subclass);

}  // namespace vorn::engine
