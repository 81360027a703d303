// The user's pinned questions ("Pinned Items"): the list kept in the "Pinned" variable, one record
// a question (its ordinal in the form set, the word stored before it and the form that holds it),
// the built-in defaults added the first time, and the adds and removes the favourites make. A
// cleared list is remembered ("CheckFavDelAll"), so the defaults do not come back by themselves.
#pragma once

#include <cstdint>
#include <vector>

#include "core/setup_data/records.h"
#include "pages/tree/page_item.h"
#include "platform/base/bytes.h"
#include "platform/uefi/setup_variables.h"

namespace vorn::features {

inline constexpr const efi::Guid& kPinnedGuid = efi::kSetupRecordsVariableGuid;
inline constexpr std::u16string_view kPinnedName = u"Pinned";
inline constexpr std::u16string_view kPinnedClearedName = u"CheckFavDelAll";

// One record of "Pinned", as stored.
struct PinnedRecord {
  uint16_t ordinal = 0;     // the question's opcode ordinal in its form set
  uint16_t secondWord = 0;  // the control record's word before the ordinal
  uint16_t formId = 0;      // the form of the page that holds the question
  friend bool operator==(const PinnedRecord&, const PinnedRecord&) = default;
};
inline constexpr size_t kPinnedRecordSize = 6;

// The records of a stored value: as many whole records as it holds; trailing bytes are ignored.
std::vector<PinnedRecord> PinnedRecordsParse(Bytes stored);
// The first control a record names (statements of one form can share an ordinal and word).
engine::ControlRecord* PinnedFindQuestion(const PinnedRecord& record);
bool PinnedMatches(const PinnedRecord& record, const engine::PageRecord& page, const engine::ControlRecord& control);

struct PinnedState {
  // Room beyond the loaded records for the adds of one run.
  static constexpr size_t kAddRoom = 100;
  std::vector<PinnedRecord> records;
  size_t capacity = 0;
  bool loaded = false;
  bool dirty = false;  // the favourites tab's rows are out of date
};
PinnedState& Pinned();

// Reads "Pinned" once a run (absent: an empty list).
void PinnedLoad();
// Whether the built-in list looks for its questions in the page: not in the main form, the form
// never listed, pages without controls, or the boot manager's first form while no start page was
// asked for.
bool PinnedDefaultsSearched(const engine::PageRecord& page);
// The defaults whose questions exist, when the list was never stored (or when recovering).
void PinnedAddDefaults(bool recovering);
// False when the question is pinned already or the list is full.
bool PinnedAdd(const engine::PageRecord& page, const engine::ControlRecord& control);
bool PinnedRemove(const engine::PageRecord& page, const engine::ControlRecord& control);
void PinnedDeleteAll();
void PinnedRecoverDefault();
// Gives the favourites tab's page list one row a pinned question that exists, when the list
// changed since it was last filled.
void PinnedFillRows(pages::PageItem& pageList);
// Writes the list to "Pinned" (the save on leaving).
void PinnedSave();
void PinnedRelease();

}  // namespace vorn::features
