/*
 * Builds the parsed tables from the HII database and the compiled setup data, and changes them
 * while setup runs. A full build copies the first forms package of each list, copies the compiled
 * pages and ties them to the live lists that provide them, then parses the form sets still left.
 * Controls hold addresses inside the package copies, so a copy must outlive the pages made from
 * it; removal, update and release all free the controls first. Run-time changes share one
 * ManagerState with the build: a removal empties pages but keeps their indexes, and an update lets
 * the new forms take those places.
 */
#include "forms/parse/parse_manager.h"

#include <array>
#include <cstring>
#include <new>

#include "core/hii/hii_protocols.h"
#include "core/setup_data/setup_data.h"
#include "core/trace/trace.h"
#include "core/variables/setup_variable.h"
#include "forms/expr/ifr_code.h"
#include "forms/ifr/ifr_check.h"
#include "forms/parse/device_path_text.h"
#include "forms/parse/forms_observer.h"
#include "forms/parse/forms_parser.h"
#include "forms/parse/package_queue.h"
#include "forms/parse/question_walk.h"
#include "forms/parse/refresh_events.h"
#include "forms/records/form_tables.h"
#include "forms/records/ifr_accessors.h"
#include "forms/values/question_values.h"
#include "platform/services/firmware.h"
#include "platform/uefi/setup_variables.h"

namespace vorn::engine {
namespace {

constexpr size_t kPackageHeaderSize = sizeof(efi::HiiPackageHeader);
constexpr size_t kPackageListHeaderSize = sizeof(efi::HiiPackageListHeader);
constexpr uintptr_t kTraceWarning = 0x00000002;
// A REF opcode of the engine's own, for a root entry of the setup data.
constexpr size_t kRootRefLength = sizeof(ifr::Ref);
// The same layout as a real forms package, header first and FORM_SET next, so FormSetOf works on
// the scratch entry too.
constexpr size_t kScratchFormSetOffset = kPackageHeaderSize;
constexpr size_t kScratchFirstSlot = kScratchFormSetOffset + sizeof(ifr::FormSet);
// The setup data's root page lays its entries out in rows of seven; the eighth starts after a gap.
constexpr uint32_t kRootEntriesBeforeGap = 7;

// The order matches ManagerState::notifications, which keeps the registration handle of each row
// under the same index.
constexpr efi::HiiDatabaseNotifyType kWatchedNotifications[] = {efi::hii_notify::kNewPack, efi::hii_notify::kRemovePack,
                                                                efi::hii_notify::kAddPack};

// The setup data's pages of the board's own form set that the root page offers as tabs.
struct RootEntryRow {
  efi::Guid formSet;
  efi::FormId formId;
};
constexpr const efi::Guid& kBoardFormSetGuid = efi::kBoardFormSetGuid;
constexpr RootEntryRow kRootEntryTable[] = {
    {kBoardFormSetGuid, 10003}, {kBoardFormSetGuid, 10004}, {kBoardFormSetGuid, 10009}, {kBoardFormSetGuid, 10010},
    {kBoardFormSetGuid, 10013}, {kBoardFormSetGuid, 10015}, {kBoardFormSetGuid, 10017}, {kBoardFormSetGuid, 10018},
};

// The one instance behind every function here. Null tables mean that nothing is parsed, and the
// run-time calls then leave the rest alone.
struct ManagerState {
  ParsedTables* tables = nullptr;
  // Owned. An entry stays after its list is removed, with its package emptied, so the handle is
  // still known when the forms come back.
  fw::PoolArray<FormSetEntry*> entries;  // the package lists found, in order
  FormSetEntry setupEntry;               // stands for the setup data itself
  // One GUID per setup-data page, in page order. Kept here because each ParseEnvironment only
  // views it.
  fw::PoolArray<efi::Guid> setupFormSets;
  RefreshEvents refreshEvents;
  // Carried from parse to parse: each environment starts from this value and hands back the new
  // one.
  uint32_t rootEntries = 0;
  // Counts form sets that were parsed or matched to compiled pages, not single pages.
  uint64_t dynamicPageCount = 0;

  bool reparse = false;  // a removed package list is expected back
  efi::HiiHandle pending = nullptr;

  bool showAgain = false;  // the page on screen went with its package list
  // The lost page is remembered by handle and form id, since the returning form may sit at another
  // page index.
  efi::HiiHandle showHandle = nullptr;
  efi::FormId showFormId = 0;

  std::array<efi::Handle, std::size(kWatchedNotifications)> notifications{};
  uint16_t otherFormSetsPage = 0;
  // Kept from the full build, so that a form set parsed later in the same SendForm run meets the
  // same choice of form set.
  bool inSendForm = false;
  std::optional<efi::Guid> sendFormSet;
};

ManagerState& State() {
  static ManagerState state;
  return state;
}

// ---- Package copies ---------------------------------------------------------------------------

Result<fw::PoolPtr<uint8_t>> ExportList(efi::HiiHandle handle, uintptr_t& size) {
  efi::HiiDatabaseProtocol* database = Hii().database;
  if (database == nullptr) return Fail(status::kNotReady);
  size = 0;
  // Without a buffer this call just reports the size needed.
  efi::Status exported = database->ExportPackageLists(database, handle, &size, nullptr);
  // The list may grow between the calls; one more try follows it.
  for (int attempt = 0; attempt < 2 && exported == status::kBufferTooSmall; ++attempt) {
    auto buffer = TRY(fw::PoolNew<uint8_t>(size));
    exported = database->ExportPackageLists(database, handle, &size,
                                            reinterpret_cast<efi::HiiPackageListHeader*>(buffer.get()));
    if (!efi::IsError(exported)) return buffer;
  }
  // Reached with "buffer too small" when the list outgrew both tries, or with success when the
  // size query found nothing to export, which becomes "not found".
  return Fail(efi::IsError(exported) ? exported : status::kNotFound);
}

// The first forms package of an exported list.
Result<Bytes> FirstFormsPackage(Bytes list) {
  ByteReader in(list);
  const auto header = TRY(in.Struct<efi::HiiPackageListHeader>());
  // The list's length includes its own header, and it may not reach past the bytes that were
  // exported.
  if (header.packageLength < kPackageListHeaderSize || header.packageLength > list.size())
    return Fail(status::kNotFound);
  ByteReader packages(list.subspan(kPackageListHeaderSize, header.packageLength - kPackageListHeaderSize));
  while (packages.Remaining() >= kPackageHeaderSize) {
    // Taken before the header is read, so that the returned package starts with its header.
    const Bytes rest = packages.Peek();
    const efi::HiiPackageHeader package{TRY(packages.U32())};
    if (package.Type() == efi::package_type::kEnd) break;
    // A length below the header's would make the subtraction in the skip wrap around; one past the
    // end would read outside the list. Either ends the search.
    if (package.Length() < kPackageHeaderSize || package.Length() > rest.size()) break;
    if (package.Type() == efi::package_type::kForms) return rest.first(package.Length());
    // The header has been read already: for a package of 100 bytes with its 4-byte header, 96 are
    // left to skip.
    TRY(packages.Skip(package.Length() - kPackageHeaderSize));
  }
  return Fail(status::kNotFound);
}

bool StartsWithFormSet(Bytes package) {
  return package.size() > kPackageHeaderSize && Opcode(package[kPackageHeaderSize]) == Opcode::FormSet;
}

// ---- Setup data's pages ------------------------------------------------------------------------

const SetupDataTables* SetupTables() {
  SetupData& data = EngineSetupData();
  return data.Ready() ? &data.Tables() : nullptr;
}

// The entry must hold a package. After a removal the pointer is null, so callers ask HasPackage
// first or use an entry that passed that test.
IfrOp FormSetOf(const FormSetEntry& entry) { return IfrOp(entry.package.get() + kPackageHeaderSize); }

bool FormSetHoldsForm(const FormSetEntry& entry, efi::FormId formId) {
  for (ScopeCursor cursor(FormSetOf(entry)); !cursor.Done(); cursor.Next()) {
    const IfrOp op = cursor.Current();
    // FORM and FORM_MAP both keep the form id right after the opcode header, so one offset serves
    // for the two.
    if ((op.Is(Opcode::Form) || op.Is(Opcode::FormMap)) && op.Read<uint16_t>(offsetof(ifr::Form, formId)) == formId)
      return true;
  }
  return false;
}

efi::Guid FormSetGuidOf(const FormSetEntry& entry) {
  return FormSetOf(entry).Read<efi::Guid>(offsetof(ifr::FormSet, guid));
}

// The live package list that provides a setup-data page.
FormSetEntry* FormSetEntryFind(const FormSetRecord& record, efi::FormId formId) {
  for (FormSetEntry* entry : State().entries) {
    if (!entry->HasPackage()) continue;
    // All four must match, because several lists can carry the same form-set GUID and differ in
    // class or in the forms they hold. The first match in list order wins.
    if (FormSetGuidOf(*entry) == record.guid && entry->formSetClass == record.formSetClass &&
        entry->subclass == record.subclass && FormSetHoldsForm(*entry, formId))
      return entry;
  }
  return nullptr;
}

// Also finds an entry whose forms were removed; callers that need the forms must check HasPackage.
FormSetEntry* EntryOf(efi::HiiHandle handle) {
  for (FormSetEntry* entry : State().entries)
    if (entry->handle == handle) return entry;
  return nullptr;
}

// The live forms differ from those the setup data was compiled from.
bool CompiledCopyIsStale(const SetupDataTables& setup, const FormSetEntry& entry) {
  // Compares the package length recorded at compile time with the live one: 1200 bytes against
  // 1232 means stale. Compiled pages name opcodes by offset, and those offsets do not fit a
  // package of another length. A record without a row in the package table is not taken as stale.
  const efi::Guid guid = FormSetGuidOf(entry);
  for (uint32_t i = 1; i < setup.own.formSets.Count(); ++i) {
    const FormSetRecord& r = *setup.own.formSets.At<FormSetRecord>(i);
    if (r.guid == guid && r.formSetClass == entry.formSetClass && r.subclass == entry.subclass &&
        i < setup.packageTable.size() && setup.packageTable[i].formsPackageLength != entry.packageLength)
      return true;
  }
  return false;
}

// Where each opcode of a package starts, for turning compiled offsets into addresses.
class OpcodeStarts {
 public:
  // Keeps one bit per package byte. An opcode at offset 23 sets bit 7 of byte 2; a package of 20
  // bytes gets 3 bytes, enough for offsets 0 to 23.
  Result<void> Build(Bytes package) {
    size_ = package.size();
    TRY(bits_.Reserve(size_ / 8 + 1));
    // Cannot fail, as the room was reserved just before.
    for (size_t i = 0; i < size_ / 8 + 1; ++i) (void)bits_.Append(0);
    size_t at = kPackageHeaderSize;
    while (at + sizeof(ifr::OpHeader) <= size_) {
      // The length is in the low seven bits of the second byte; the top bit marks an opcode that
      // opens a scope.
      const size_t length = package[at + 1] & ifr::kLengthMask;
      // A length of zero would keep the walk on the same byte for ever, so a bad length ends it
      // and later offsets count as no opcode.
      if (length < sizeof(ifr::OpHeader) || at + length > size_) break;
      bits_[at / 8] |= uint8_t(1u << (at % 8));
      at += length;
    }
    return Ok();
  }
  bool IsStart(uint64_t offset) const { return offset < size_ && (bits_[offset / 8] & (1u << (offset % 8))) != 0; }

 private:
  fw::PoolArray<uint8_t> bits_;
  size_t size_ = 0;
};

// A compiled offset into the form set's package as an address, or 0 when it names no opcode.
uint64_t ResolveOffset(const FormSetEntry& entry, const OpcodeStarts& starts, uint64_t offset) {
  if (offset == 0 || !starts.IsStart(offset)) return 0;
  // Points into the entry's own copy and is valid as long as that copy is.
  return uint64_t(uintptr_t(entry.package.get() + offset));
}

// ---- The build ------------------------------------------------------------------------------------

struct ProvidedSlot {
  uint64_t offset;
  efi::HiiHandle handle;
};

// One full build, used once. Its steps fill the new tables in a fixed order, and what later parses
// need is written back to the manager state at the end.
class FullBuild {
 public:
  FullBuild(ManagerState& state, ParsedTables& tables, const SendFormRun* sendForm)
      : state_(state), tables_(tables), env_{tables, state.refreshEvents, {}, sendForm, state.otherFormSetsPage, 0} {}

  Result<void> Run();

 private:
  Result<void> MakeSetupEntry();
  Result<void> OfferTopPages();
  Result<void> CopySetupRecords();
  Result<void> CopySetupPages();
  Result<void> CopySetupPage(uint32_t index);
  Result<void> CopyControls(const PageRecord& source, Page& page, const FormSetEntry* entry, efi::HiiHandle handle);
  Result<void> AddRootEntryFor(const Page& page);
  Result<void> ParseTheRest();
  uint64_t NextSlot(efi::StringId prompt, efi::StringId help);

  ManagerState& state_;
  ParsedTables& tables_;
  ParseEnvironment env_;
  // Null while the setup data is not ready. Run's steps check it before they reach the functions
  // that read through it.
  const SetupDataTables* setup_ = SetupTables();
  size_t nextSlot_ = kScratchFirstSlot;
  fw::PoolArray<ProvidedSlot> provided_;
  uint32_t parsedCount_ = 0;
};

// Writes a REF into the next free slot and returns its offset in the scratch package. 0 means the
// package is full; no slot has that offset, as the first one comes after the header and the
// FORM_SET.
uint64_t FullBuild::NextSlot(efi::StringId prompt, efi::StringId help) {
  FormSetEntry& scratch = state_.setupEntry;
  if (nextSlot_ + kRootRefLength > scratch.packageSize) return 0;
  uint8_t* at = scratch.package.get() + nextSlot_;
  at[0] = uint8_t(Opcode::Ref);
  at[1] = uint8_t(kRootRefLength);
  // Copied as bytes because opcodes are packed and the field may lie at an odd address.
  std::memcpy(at + ifr::kPromptOffset, &prompt, sizeof prompt);
  std::memcpy(at + ifr::kHelpOffset, &help, sizeof help);
  const uint64_t offset = nextSlot_;
  nextSlot_ += kRootRefLength;
  return offset;
}

// A package of the engine's own for the setup data: a FORM_SET of its GUID and room for one REF a
// page, which the root page's entries point at.
Result<void> FullBuild::MakeSetupEntry() {
  const uint32_t pages = setup_ != nullptr ? setup_->own.pages.Count() : 0;
  // With three compiled pages there is room for three REFs after the FORM_SET, and with no setup
  // data for none.
  const size_t size = kScratchFirstSlot + size_t{pages} * kRootRefLength;
  FormSetEntry& entry = state_.setupEntry;
  entry = FormSetEntry{};
  entry.package = TRY(fw::PoolNew<uint8_t>(size));
  entry.packageSize = size;
  uint8_t* formSet = entry.package.get() + kScratchFormSetOffset;
  formSet[0] = uint8_t(Opcode::FormSet);
  formSet[1] = uint8_t(sizeof(ifr::FormSet));
  if (setup_ != nullptr && setup_->own.firstFormSet != nullptr)
    std::memcpy(formSet + offsetof(ifr::FormSet, guid), &setup_->own.firstFormSet->guid, sizeof(efi::Guid));
  return Ok();
}

// Each top page of the setup data that a live form set provides gets a REF with that form set's
// title and help.
Result<void> FullBuild::OfferTopPages() {
  // The root page belongs to no list, so it borrows the first one's handle. Without any list the
  // handle is null, and CopyControls then copies the root controls unchanged.
  state_.setupEntry.handle = state_.entries.empty() ? nullptr : state_.entries[0]->handle;
  if (setup_ == nullptr) return Ok();
  const EngineTables& own = setup_->own;
  for (uint32_t i = 1; i < own.pages.Count(); ++i) {
    const PageRecord& page = *own.pages.At<PageRecord>(i);
    if (page.parentIndex != 0) continue;
    // Counted before the search for a live list: the compiled root page holds the entry either
    // way, and the count decides where the gap falls for entries added later.
    ++env_.rootEntries;
    const FormSetRecord* record = own.formSets.At<FormSetRecord>(page.formSetIndex);
    const FormSetEntry* live = record != nullptr ? FormSetEntryFind(*record, page.formId) : nullptr;
    if (live == nullptr) continue;
    const IfrOp formSet = FormSetOf(*live);
    const uint64_t slot = NextSlot(formSet.Read<uint16_t>(offsetof(ifr::FormSet, formSetTitle)),
                                   formSet.Read<uint16_t>(offsetof(ifr::FormSet, help)));
    TRY(provided_.Append({slot, live->handle}));
  }
  return Ok();
}

Result<void> FullBuild::CopySetupRecords() {
  if (setup_ == nullptr) return Ok();
  const EngineTables& own = setup_->own;
  // Records are copied in order from index 0, so that the variable and form-set indexes inside
  // compiled pages and controls name the same records in the new tables.
  for (uint32_t i = 0; i < own.variables.Count(); ++i)
    TRY(tables_.AppendVariable(*own.variables.At<VariableRecord>(i)));
  for (uint32_t i = 0; i < own.formSets.Count(); ++i) TRY(tables_.AppendFormSet(*own.formSets.At<FormSetRecord>(i)));
  for (uint32_t i = 0; i < own.pages.Count(); ++i) {
    const FormSetRecord* record = own.formSets.At<FormSetRecord>(own.pages.At<PageRecord>(i)->formSetIndex);
    // A page without a form-set record still gets a zero GUID, which keeps the array in step with
    // the page indexes.
    TRY(state_.setupFormSets.Append(record != nullptr ? record->guid : efi::Guid{}));
  }
  // Taken after the last append, since a growing array may move and leave an earlier view behind.
  env_.setupDataFormSets = state_.setupFormSets.Span();
  return Ok();
}

// Returns the zero GUID when the scope has no REFRESH_ID, so callers ask HasRefreshId first.
efi::Guid RefreshGroupOf(IfrOp op) {
  for (ScopeCursor cursor(op); !cursor.Done(); cursor.Next())
    if (cursor.Current().Is(Opcode::RefreshId))
      return cursor.Current().Read<efi::Guid>(offsetof(ifr::RefreshId, refreshEventGroupId));
  return {};
}

bool HasRefreshId(IfrOp op) {
  for (ScopeCursor cursor(op); !cursor.Done(); cursor.Next())
    if (cursor.Current().Is(Opcode::RefreshId)) return true;
  return false;
}

// Copies a compiled page's controls into the new tables. With a live list, compiled offsets become
// addresses in that list's package and the handle is filled in; without one the records stay as
// compiled.
Result<void> FullBuild::CopyControls(const PageRecord& source, Page& page, const FormSetEntry* entry,
                                     efi::HiiHandle handle) {
  const EngineTables& own = setup_->own;
  // The compiled root page copied onto the new root page; its entries take their handles from
  // different lists.
  const bool root = source.pageIndex == 0 && &page == tables_.PageAt(0);
  OpcodeStarts starts;
  if (handle != nullptr && entry != nullptr) TRY(starts.Build(entry->Package()));
  for (uint32_t i = 0; i < source.controlCount; ++i) {
    const auto* from = reinterpret_cast<const ControlRecord*>(own.controlBase + source.ControlOffsets()[i]);
    // A record's length varies: its value size and its number of extra defaults decide how many
    // bytes follow the fixed part.
    const size_t size = ControlRecordSize(from->valueSize, from->extraDefaultCount);
    ControlRecord* control = TRY(tables_.NewControl(size));
    std::memcpy(control, from, size);
    // Parsing a stale form set may already have appended pages, so the new page can have another
    // index than the compiled one.
    control->pageIndex = page.record.pageIndex;
    if (handle != nullptr && entry != nullptr) {
      control->hiiHandle = handle;
      const uint64_t opcodeOffset = from->opcode;
      control->opcode = ResolveOffset(*entry, starts, opcodeOffset);
      // The condition is stored relative to the control's opcode: with the opcode at 200 and a
      // condition of 40, offset 240 is looked up. If no opcode starts there, the control gets no
      // condition.
      control->condition = from->condition == 0 ? 0 : ResolveOffset(*entry, starts, opcodeOffset + from->condition);
      if (root) {
        if (!provided_.empty()) control->flags &= ~control_flag::kValid;
        for (const ProvidedSlot& slot : provided_) {
          // An entry goes to the list that gave its REF the title, in place of the handle the root
          // page borrowed.
          if (opcodeOffset == slot.offset) control->hiiHandle = slot.handle;
          if (control->Type() == EngineControlType::None) control->hiiHandle = slot.handle;
        }
      }
      const IfrOp op = ControlOpcode(*control);
      if (op && HasRefreshId(op)) {
        control->flags |= control_flag::kRefreshId;
        TRY(state_.refreshEvents.Create(*control, RefreshGroupOf(op)));
      }
      // The checkbox kind is worked out again from the live opcode instead of being taken from the
      // compiled record.
      if (op.Is(Opcode::Checkbox)) control->type = uint16_t(CheckboxControlType(op));
      // The first control with a live list to use a variable gives it its handle; later ones leave
      // it as it is.
      if (VariableRecord* variable = tables_.VariableAt(control->variableIndex);
          variable != nullptr && variable->hiiHandle == nullptr)
        variable->hiiHandle = handle;
    }
    TRY(page.Append(control));
  }
  if (source.controlCount == 0) {
    // A page without controls still holds one: a copy of the setup data's first record.
    const auto* first = reinterpret_cast<const ControlRecord*>(own.controlBase);
    const size_t size = sizeof(ControlRecord) + 2 * size_t{first->valueSize};
    ControlRecord* control = TRY(tables_.NewControl(size));
    std::memcpy(control, first, size);
    // The copy was allocated without room for extra defaults. A count left over from the source
    // would make the size worked out from the record too large when the control is freed.
    control->extraDefaultCount = 0;
    TRY(page.Append(control));
  }
  return Ok();
}

// Gives a copied page its own entry on the root page, if the table lists its form set and form id.
Result<void> FullBuild::AddRootEntryFor(const Page& page) {
  const FormSetRecord* record = tables_.FormSetAt(page.record.formSetIndex);
  if (record == nullptr) return Ok();
  bool listed = false;
  for (const RootEntryRow& row : kRootEntryTable)
    listed = listed || (row.formSet == record->guid && row.formId == page.record.formId);
  if (!listed) return Ok();
  Page* root = tables_.PageAt(0);
  // With 6 entries counted so far the new one gets one spacer, with 7 it gets two, and with 8 one
  // again.
  const uint8_t spacers = env_.rootEntries == kRootEntriesBeforeGap ? 2 : 1;
  // The spacers are one shared record, appended by pointer; nothing is allocated for them.
  for (uint8_t i = 0; i < spacers; ++i) TRY(root->Append(tables_.FirstControl()));
  ControlRecord* entry = TRY(tables_.NewControl(sizeof(ControlRecord)));
  // The title is a string of the page's own package list, so the entry needs that list's handle.
  entry->hiiHandle = page.record.hiiHandle;
  entry->type = uint16_t(EngineControlType::Submenu);
  entry->refPageIndex = page.record.pageIndex;
  entry->flags = control_flag::kValid;
  const uint64_t slot = NextSlot(page.record.titleToken, 0);
  // When the scratch package is full the entry is still added, but without an opcode.
  if (slot != 0) entry->opcode = uint64_t(uintptr_t(state_.setupEntry.package.get() + slot));
  TRY(root->Append(entry));
  ++env_.rootEntries;
  return Ok();
}

// Copies one compiled page, or parses the live form set in its place when the compiled copy is
// stale. A page that no live list provides is still appended, with a null handle.
Result<void> FullBuild::CopySetupPage(uint32_t index) {
  const EngineTables& own = setup_->own;
  const PageRecord& source = *own.pages.At<PageRecord>(index);
  FormSetEntry* entry = nullptr;
  efi::HiiHandle handle = nullptr;
  if (index == 0) {
    entry = &state_.setupEntry;
    handle = entry->handle;
  } else if (const FormSetRecord* record = own.formSets.At<FormSetRecord>(source.formSetIndex)) {
    entry = FormSetEntryFind(*record, source.formId);
    if (entry != nullptr && CompiledCopyIsStale(*setup_, *entry)) {
      // The live forms replace the compiled page.
      if (!entry->parsed) {
        auto parsed = FormSetParse(env_, *entry);
        // Just a lack of memory ends the build; a form set that the parser refuses adds nothing to
        // the count.
        if (parsed.status() == status::kOutOfResources) return parsed;
        if (parsed) ++parsedCount_;
      }
      return Ok();
    }
    if (entry != nullptr) {
      // Counted at its first page only. Setting the flag also keeps ParseTheRest from parsing the
      // same forms a second time.
      if (!entry->parsed) ++parsedCount_;
      entry->parsed = true;
      handle = entry->handle;
    }
  }
  PageRecord header = source;
  header.hiiHandle = handle;
  // The root page was appended before the copying began, so it is filled in rather than added.
  Page* page = index == 0 ? tables_.PageAt(0) : TRY(tables_.AppendPage(header));
  if (index == 0) {
    page->record = header;
    page->record.pageIndex = 0;
    // The header brought the compiled control count along; it starts again from zero because the
    // controls are appended next.
    page->record.controlCount = 0;
  }
  TRY(CopyControls(source, *page, entry, handle));
  if (index != 0) TRY(AddRootEntryFor(*page));
  return Ok();
}

Result<void> FullBuild::CopySetupPages() {
  // Must be the first page appended, as the rest of the engine finds the root at index 0. Its
  // handle was set by OfferTopPages.
  PageRecord root{};
  root.hiiHandle = state_.setupEntry.handle;
  TRY(tables_.AppendPage(root));  // the root page, index 0
  if (setup_ == nullptr || setup_->own.pages.Count() == 0) {
    // Without setup data the root page holds one placeholder record, as the setup data's would.
    ControlRecord* placeholder = TRY(tables_.NewControl(sizeof(ControlRecord)));
    placeholder->refPageIndex = kNotARefPage;
    TRY(tables_.PageAt(0)->Append(placeholder));
    return Ok();
  }
  for (uint32_t i = 0; i < setup_->own.pages.Count(); ++i) TRY(CopySetupPage(i));
  return Ok();
}

Result<void> FullBuild::ParseTheRest() {
  for (FormSetEntry* entry : state_.entries) {
    // Skips the lists that the compiled pages already stand for or that were parsed in place of a
    // stale page.
    if (entry->parsed || !entry->HasPackage()) continue;
    auto parsed = FormSetParse(env_, *entry);
    if (parsed.status() == status::kOutOfResources) return parsed;
    if (parsed) ++parsedCount_;
  }
  return Ok();
}

// The order matters: the scratch package must exist before REFs go into it, the records must be in
// the tables before pages look them up, and the live form sets come last so that compiled pages
// are placed first.
Result<void> FullBuild::Run() {
  TRY(MakeSetupEntry());
  TRY(OfferTopPages());
  TRY(CopySetupRecords());
  TRY(CopySetupPages());
  TRY(ParseTheRest());
  state_.rootEntries = env_.rootEntries;
  state_.dynamicPageCount = parsedCount_;
  return Ok();
}

// ---- Notifications and handles -------------------------------------------------------------------

Result<void> RegisterNotifications() {
  efi::HiiDatabaseProtocol* database = Hii().database;
  if (database == nullptr) return Fail(status::kNotReady);
  ManagerState& state = State();
  for (size_t i = 0; i < std::size(kWatchedNotifications); ++i) {
    // A failure here leaves the earlier registrations in place; the caller then calls
    // UnregisterNotifications.
    TRY_STATUS(database->RegisterPackageNotify(database, efi::package_type::kForms, nullptr, PackageNotifyCallback,
                                               kWatchedNotifications[i], &state.notifications[i]));
  }
  return Ok();
}

void UnregisterNotifications() {
  efi::HiiDatabaseProtocol* database = Hii().database;
  for (efi::Handle& handle : State().notifications) {
    if (handle != nullptr && database != nullptr) database->UnregisterPackageNotify(database, handle);
    // Cleared so that a second call, as from a release after a failed build, does not unregister
    // the same handle twice.
    handle = nullptr;
  }
}

Result<fw::PoolArray<efi::HiiHandle>> ListHandles(const SendFormRun* sendForm) {
  fw::PoolArray<efi::HiiHandle> handles;
  if (sendForm != nullptr) {
    for (efi::HiiHandle h : sendForm->handles) TRY(handles.Append(h));
    return handles;
  }
  // Not checked for null: HiiParseAll registers its notifications first, and that fails without a
  // database.
  efi::HiiDatabaseProtocol* database = Hii().database;
  uintptr_t size = 0;
  // Asks for lists of every package type. Those without forms are dropped later, when the export
  // of their forms package fails.
  efi::Status listed = database->ListPackageLists(database, efi::package_type::kAll, nullptr, &size, nullptr);
  // An empty database is no error; the build goes on with the setup data alone.
  if (listed == status::kNotFound) return handles;
  if (listed != status::kBufferTooSmall) return Fail(efi::IsError(listed) ? listed : status::kDeviceError);
  TRY(handles.Reserve(size / sizeof(efi::HiiHandle)));
  auto buffer = TRY(fw::PoolNew<efi::HiiHandle>(size));
  TRY_STATUS(database->ListPackageLists(database, efi::package_type::kAll, nullptr, &size, buffer.get()));
  // The second call updates the size, so the loop covers the handles it returned. The reserved
  // room keeps the appends from failing.
  for (size_t i = 0; i < size / sizeof(efi::HiiHandle); ++i) (void)handles.Append(buffer.get()[i]);
  return handles;
}

// Frees the package copies, so the tables whose controls point into them must be gone by now.
void FreeEntries(ManagerState& state) {
  for (FormSetEntry* entry : state.entries) delete entry;
  state.entries.Clear();
  state.setupEntry = FormSetEntry{};
}

// ---- Run-time changes -------------------------------------------------------------------------------

void WriteDynamicPageCount() {
  // The variable is written without the non-volatile attribute, so it does not last beyond a
  // reset.
  uint64_t count = State().dynamicPageCount;
  fw::Runtime().SetVariable(kDynamicPageCountName, &kDynamicPageCountGuid, efi::variable_attribute::kBootServiceAccess,
                            sizeof count, &count);
  NotifyFormsObservers([](FormsObserver& o) { o.VariableStored(Index(SetupVariable::DynamicPageCount)); });
}

// The first observer that reports a page wins; empty when none shows one.
std::optional<uint32_t> FrontEndPage() {
  std::optional<uint32_t> page;
  NotifyFormsObservers([&](FormsObserver& o) {
    if (!page) page = o.CurrentPage();
  });
  return page;
}

// Puts what changed in the tables in view of the rest of the engine.
Result<void> Commit(uint32_t previousVariables) {
  ParsedTables& tables = *State().tables;
  // Rebuilt before any observer is told, so that a question looked up from a callback is found in
  // the current tables.
  TRY(tables.RebuildQuestionIndex());
  if (tables.VariableCount() != previousVariables)
    NotifyFormsObservers([&](FormsObserver& o) { o.VariablesResized(tables.VariableCount()); });
  NotifyFormsObservers([](FormsObserver& o) { o.TablesCommitted(); });
  return Ok();
}

// Parses one form set into the tables on show. With `returning` set, its new pages take the places
// its old ones left.
Result<void> ParseOne(FormSetEntry& entry, bool returning) {
  ManagerState& state = State();
  ParseEnvironment env{*state.tables, state.refreshEvents,     state.setupFormSets.Span(),
                       nullptr,       state.otherFormSetsPage, state.rootEntries};
  SendFormRun run;
  if (state.inSendForm) {
    // Only the form set's GUID is passed on; the run has no handle list here.
    run.formSet = state.sendFormSet;
    env.sendForm = &run;
  }
  env.returningHandle = returning ? entry.handle : nullptr;
  const uint32_t previousVariables = state.tables->VariableCount();
  auto parsed = FormSetParse(env, entry);
  state.rootEntries = env.rootEntries;
  // Runs even when the parse failed, because a refused driver-health form set leaves its pages in
  // the tables.
  TRY(Commit(previousVariables));
  NotifyFormsObservers([](FormsObserver& o) { o.FormsRebound(); });
  return parsed;
}

// Tells the observers about a list's new variables and pages, then shows the page that was on
// screen before its list went. `previousVariables` is the count before the parse; a variable at or
// past it is new.
void DynamicPagesAttach(efi::HiiHandle handle, uint32_t previousVariables) {
  ManagerState& state = State();
  ParsedTables& tables = *state.tables;
  if (tables.VariableCount() > previousVariables)
    NotifyFormsObservers([&](FormsObserver& o) { o.VariablesAdded(previousVariables); });
  for (uint32_t i = 1; i < tables.PageCount(); ++i) {
    PageRecord& page = tables.PageAt(i)->record;
    if (page.hiiHandle != handle) continue;
    // A top page of another driver's form set gets the list page as its parent; a page that
    // already has one keeps it.
    if ((page.flags & page_flag::kOtherFormSets) != 0 && page.parentIndex == 0)
      page.parentIndex = state.otherFormSetsPage;
    NotifyFormsObservers([&](FormsObserver& o) { o.PageAttached(i, previousVariables); });
  }
  if (!state.showAgain) return;
  state.showAgain = false;
  // Shown when the form that was on screen did not come back.
  uint32_t shown = state.otherFormSetsPage;
  for (uint32_t i = 1; i < tables.PageCount() && tables.PageCount() >= 2; ++i) {
    const PageRecord& page = tables.PageAt(i)->record;
    if (page.hiiHandle == state.showHandle && page.formId == state.showFormId) {
      shown = i;
      break;
    }
  }
  NotifyFormsObservers([&](FormsObserver& o) { o.ShowPage(shown); });
}

// Removed pages do not count, as their handle was replaced by the removal marker or by null.
bool HasLivePages(efi::HiiHandle handle) {
  const ParsedTables& tables = *State().tables;
  for (uint32_t i = 1; i < tables.PageCount(); ++i)
    if (tables.PageAt(i)->record.hiiHandle == handle) return true;
  return false;
}

// The package list's forms as the database has them now.
Result<void> TakePackage(FormSetEntry& entry, efi::HiiHandle handle) {
  // On failure the entry is left untouched. On success it is replaced whole, which also resets its
  // parsed flag and its list of root entries.
  entry = TRY(HiiExportFormsPackage(handle));
  return Ok();
}

}  // namespace

// ---- Package copies -----------------------------------------------------------------------------------

Result<FormSetEntry> HiiExportFormsPackage(efi::HiiHandle handle) {
  // Copies the first forms package of a list into an entry of its own. A list without forms, or
  // with forms that fail the check, gives "not found", and callers pass over it.
  uintptr_t size = 0;
  const auto list = TRY(ExportList(handle, size));
  const Bytes package = TRY(FirstFormsPackage(Bytes(list.get(), size)));
  if (!StartsWithFormSet(package)) return Fail(status::kNotFound);
  const auto checked = IfrFormsPackageCheck(package);
  if (!checked) {
    TraceDebugMessage(kTraceWarning, "Vorn setup: skipped the malformed forms of package list %p\n", handle);
    return Fail(status::kNotFound);
  }
  FormSetEntry entry;
  entry.package = TRY(fw::PoolNew<uint8_t>(package.size(), false));
  // The exported list is freed on return, so the package needs its own copy.
  std::memcpy(entry.package.get(), package.data(), package.size());
  // The size holds what the check returned, while the length keeps the package's full size for
  // comparison with the compiled one.
  entry.packageSize = *checked;
  entry.packageLength = uint32_t(package.size());
  entry.handle = handle;
  entry.listSize = size;
  FormSetGetClass(entry);
  return entry;
}

// Class and subclass come from GUID extension opcodes inside the form set; both are 0 when it has
// none or when the package is gone.
void FormSetGetClass(FormSetEntry& entry) {
  entry.formSetClass = 0;
  entry.subclass = 0;
  if (!entry.HasPackage()) return;
  for (ScopeCursor cursor(FormSetOf(entry)); !cursor.Done(); cursor.Next()) {
    const auto extension = cursor.Current().Is(Opcode::Guid) ? cursor.Current().As<ifr::GuidExtension>() : std::nullopt;
    if (!extension) continue;
    if (extension->extendOpcode == ifr::extend_opcode::kClass) entry.formSetClass = extension->value;
    if (extension->extendOpcode == ifr::extend_opcode::kSubclass) {
      entry.subclass = extension->value;
      // The walk stops at the subclass, so a class is read only when it stands before it.
      return;
    }
  }
}

// ---- The build --------------------------------------------------------------------------------------

namespace {

// The page holding the list of other drivers' form sets is their parent, so that Escape from one
// of them goes back to it. No record names that page: it is the one whose control is the list.
void OtherFormSetsPageAttach(ParsedTables& tables) {
  constexpr uint16_t kListTemplate = 0xFFFF;
  // Reads the tables through the shared view, so they must be on show already.
  const FormsView& forms = Forms();
  std::optional<uint16_t> holder;
  for (uint32_t p = 0; p < forms.PageCount() && !holder; ++p) {
    for (uint32_t c = 0; c < forms.ControlCount(p); ++c) {
      const ControlRecord* control = forms.Control(p, c);
      const SpecialControlRecord* record = nullptr;
      if (control != nullptr && ControlGetSpecialKind(*control, &record) == kListTemplate && record != nullptr &&
          record->kind == SpecialKind::FormSets) {
        // The first match also ends the outer loop.
        holder = uint16_t(p);
        break;
      }
    }
  }
  if (!holder) return;
  const uint16_t previous = State().otherFormSetsPage;
  SetOtherFormSetsPage(*holder);
  for (uint32_t i = 1; i < tables.PageCount(); ++i) {
    PageRecord& page = tables.PageAt(i)->record;
    // Moves pages without a parent and those under the old list page. With no earlier page and a
    // holder of 12, a parent of 0 becomes 12 while a parent of 5 stays.
    if ((page.flags & page_flag::kOtherFormSets) != 0 && (page.parentIndex == 0 || page.parentIndex == previous))
      page.parentIndex = *holder;
  }
}

}  // namespace

Result<void> HiiParseAll(const SendFormRun* sendForm) {
  if (FormsParsed()) HiiParseRelease();
  ManagerState& state = State();
  // Registered before the lists are read, so that a change during the build is queued for the next
  // drain.
  if (auto registered = RegisterNotifications(); !registered) {
    UnregisterNotifications();
    return registered;
  }
  auto handles = ListHandles(sendForm);
  if (!handles) {
    UnregisterNotifications();
    return Fail(handles.status());
  }
  for (efi::HiiHandle handle : *handles) {
    auto exported = HiiExportFormsPackage(handle);
    if (!exported) continue;
    auto* entry = new (std::nothrow) FormSetEntry(std::move(*exported));
    if (entry == nullptr || !state.entries.Append(entry)) {
      delete entry;
      // Frees the entries taken so far and unregisters the notifications as well.
      HiiParseRelease();
      return Fail(status::kOutOfResources);
    }
  }

  state.inSendForm = sendForm != nullptr;
  state.sendFormSet = sendForm != nullptr ? sendForm->formSet : std::nullopt;
  auto* tables = new (std::nothrow) ParsedTables;
  if (tables == nullptr) {
    HiiParseRelease();
    return Fail(status::kOutOfResources);
  }
  // Stored before the build runs, so that a failed build is freed by HiiParseRelease like a
  // finished one.
  state.tables = tables;
  const uint32_t previousVariables = Forms().VariableCount();
  FullBuild build(state, *tables, sendForm);
  if (auto built = build.Run(); !built) {
    HiiParseRelease();
    return built;
  }
  // The view changes after the build is complete, so a failed build is never on show. The search
  // for the list page below depends on this.
  Forms().Show(tables);
  WriteDynamicPageCount();
  auto committed = Commit(previousVariables);
  if (committed) OtherFormSetsPageAttach(*tables);
  return committed;
}

void RefreshEventsClose() { State().refreshEvents.CloseAll(); }

// Undoes a full build, also one that stopped halfway. Refresh events go before the controls they
// were made for, the view before the tables, and the tables before the packages their controls
// point into.
void HiiParseRelease() {
  ManagerState& state = State();
  // Read while the parsed tables are still on show, to tell at the end whether the count changed.
  const uint32_t parsedVariables = Forms().VariableCount();
  state.refreshEvents.CloseAll();
  PackageNotifyQueueClear();
  UnregisterNotifications();
  Forms().Show(nullptr);
  delete state.tables;
  state.tables = nullptr;
  // The controls' private opcode copies go with the controls, or every setup run adds its own.
  IfrCodeCopiesRelease();
  FreeEntries(state);
  state.setupFormSets.Clear();
  state.rootEntries = 0;
  state.dynamicPageCount = 0;
  // The list's page index belongs to the tables just released.
  state.otherFormSetsPage = 0;
  state.reparse = false;
  state.pending = nullptr;
  state.showAgain = false;
  state.inSendForm = false;
  state.sendFormSet.reset();
  ResetDevicePathText();
  if (Forms().VariableCount() != parsedVariables)
    NotifyFormsObservers([](FormsObserver& o) { o.VariablesResized(Forms().VariableCount()); });
}

// Already true while a build is still filling its tables.
bool FormsParsed() { return State().tables != nullptr; }

Result<void> FormSetParseOne(FormSetEntry& entry) {
  if (!FormsParsed()) return Fail(status::kNotReady);
  const ManagerState& state = State();
  return ParseOne(entry, state.reparse && state.pending == entry.handle);
}

// ---- Run-time changes ---------------------------------------------------------------------------------

Result<void> DynamicFormSetAdd(efi::HiiHandle handle) {
  ManagerState& state = State();
  // Nothing to change yet: the next full build reads the database as it is then.
  if (!FormsParsed()) return Ok();
  if (FormSetEntry* known = EntryOf(handle)) {
    // The same list announced twice is parsed once; one whose forms went comes back.
    if (known->HasPackage()) return Ok();
    // This cannot go round in circles: the update turns to an addition only for an unknown handle,
    // and this one has an entry.
    return DynamicFormSetUpdate(handle);
  }
  const uint32_t previousVariables = state.tables->VariableCount();
  auto* entry = new (std::nothrow) FormSetEntry;
  if (entry == nullptr) return Fail(status::kOutOfResources);
  // The entry is appended only once it holds a package. A list without usable forms is dropped and
  // counts as success.
  if (auto taken = TakePackage(*entry, handle); !taken || !state.entries.Append(entry)) {
    delete entry;
    return taken.ok() ? Fail(status::kOutOfResources) : Ok();
  }
  auto parsed = ParseOne(*entry, false);
  // Called even when the parse failed, since pages may have been added before it gave up.
  DynamicPagesAttach(handle, previousVariables);
  if (parsed) {
    ++state.dynamicPageCount;
    WriteDynamicPageCount();
  }
  return parsed;
}

// Empties the list's pages instead of deleting them, so the indexes of the other pages stay valid
// and a returning form set finds its old places. The entry stays known, without a package.
Result<void> DynamicFormSetRemove(efi::HiiHandle handle) {
  ManagerState& state = State();
  if (!FormsParsed()) return Ok();
  ParsedTables& tables = *state.tables;
  // Asked before the first page goes, as the observers told of a removal may move to another page.
  const std::optional<uint32_t> shown = FrontEndPage();
  for (uint32_t i = 1; i < tables.PageCount(); ++i) {
    Page& page = *tables.PageAt(i);
    if (page.record.hiiHandle != handle) continue;
    for (ControlRecord* control : page.controls) {
      // The event was made for this control, so it is closed before the record is freed.
      state.refreshEvents.CloseFor(*control);
      TRY(tables.FreeControl(control, ControlRecordSize(control->valueSize, control->extraDefaultCount)));
    }
    NotifyFormsObservers([&](FormsObserver& o) { o.PageRemoved(i); });
    if (shown && *shown == i) {
      state.showAgain = true;
      state.showHandle = handle;
      state.showFormId = page.record.formId;
    }
    page.controls.Truncate(0);
    page.record.controlCount = 0;
    // A marker rather than null, to tell these pages from ones that never had a list until
    // DynamicPagesCommit clears it.
    page.record.hiiHandle = reinterpret_cast<efi::HiiHandle>(kRemovedFormSetHandle);
  }
  if (FormSetEntry* entry = EntryOf(handle)) {
    // The form sets' entries on the root page go with them, spacers included.
    Page& root = *tables.PageAt(0);
    for (const FormSetEntry::RootEntry& own : entry->rootEntries) {
      for (size_t i = 0; i < root.controls.size(); ++i) {
        if (root.controls[i] != own.control) continue;
        // Spacers stand right before their entry. For an entry at index 9 with two spacers this is
        // 7, and three erasures at index 7 take out 7, 8 and 9, as the rest moves down each time.
        const size_t first = i >= own.spacers ? i - own.spacers : 0;
        for (size_t n = i + 1; n > first; --n) root.controls.Erase(first);
        root.record.controlCount = uint32_t(root.controls.size());
        // Just the entry's own record is freed; the spacers are merely taken off the page.
        TRY(tables.FreeControl(own.control, sizeof(ControlRecord)));
        break;
      }
    }
    entry->package.reset();
    entry->packageSize = 0;
    entry->packageLength = 0;
    entry->formSetClass = 0;
    entry->subclass = 0;
    entry->parsed = false;
    entry->rootEntries.clear();
  }
  // Kept from going below zero, where the unsigned count would wrap around.
  if (state.dynamicPageCount > 0) --state.dynamicPageCount;
  WriteDynamicPageCount();
  // The question index may still name controls that were just freed.
  return tables.RebuildQuestionIndex();
}

// Replaces a list's forms with those the database has now. Also serves a list whose forms were
// removed earlier; its entry is empty and the removal step is skipped.
Result<void> DynamicFormSetUpdate(efi::HiiHandle handle) {
  ManagerState& state = State();
  if (!FormsParsed()) return Ok();
  FormSetEntry* entry = EntryOf(handle);
  if (entry == nullptr) return DynamicFormSetAdd(handle);
  if (entry->HasPackage() || HasLivePages(handle)) {
    // The old pages still point into the old package: they go first, and the new forms take their
    // places.
    TRY(DynamicFormSetRemove(handle));
    ExpectFormSetBack(handle);
  }
  // Taken after the removal, so that only variables the new forms bring count as added.
  const uint32_t previousVariables = state.tables->VariableCount();
  if (auto taken = TakePackage(*entry, handle); taken) {
    auto parsed = ParseOne(*entry, state.reparse && state.pending == handle);
    DynamicPagesAttach(handle, previousVariables);
    if (parsed) {
      ++state.dynamicPageCount;
      WriteDynamicPageCount();
    }
  }
  // Cleared even when the list had no usable forms: a form set is expected back for one attempt.
  state.reparse = false;
  state.pending = nullptr;
  return DynamicPagesCommit();
}

Result<void> DynamicPagesCommit() {
  ManagerState& state = State();
  if (!FormsParsed() || state.entries.empty()) return Fail(status::kUnsupported);
  // For a list still expected back: its pages are attached here. Passing the current count means
  // that no variable is reported as new.
  if (state.reparse && state.pending != nullptr) {
    DynamicPagesAttach(state.pending, state.tables->VariableCount());
    state.reparse = false;
    state.pending = nullptr;
  }
  for (uint32_t i = 1; i < state.tables->PageCount(); ++i) {
    PageRecord& page = state.tables->PageAt(i)->record;
    // Ends the removal for pages whose places were not taken; from here on they belong to no list.
    if (IsRemovedHandle(page.hiiHandle)) page.hiiHandle = nullptr;
  }
  return Ok();
}

Result<FormSetTokens> FormSetTokensByHandle(efi::HiiHandle handle) {
  const FormSetEntry* entry = EntryOf(handle);
  // Covers a handle that was never seen as well as a list whose forms were removed.
  if (entry == nullptr || !entry->HasPackage()) return Fail(status::kInvalidParameter);
  // The checked copy starts with its package header and a whole FORM_SET opcode.
  const IfrOp formSet = FormSetOf(*entry);
  return FormSetTokens{formSet.Read<uint16_t>(offsetof(ifr::FormSet, formSetTitle)),
                       formSet.Read<uint16_t>(offsetof(ifr::FormSet, help))};
}

// Stays true after a removal, because the entry is kept. The queue's pruning relies on this to
// keep an update for a list that lost its forms.
bool FormSetHandleKnown(efi::HiiHandle handle) { return FormsParsed() && EntryOf(handle) != nullptr; }

uint64_t DynamicPageCount() { return State().dynamicPageCount; }

void SetOtherFormSetsPage(uint16_t pageIndex) { State().otherFormSetsPage = pageIndex; }

// Holds one handle at a time; a later call replaces the one before.
void ExpectFormSetBack(efi::HiiHandle handle) {
  State().reparse = true;
  State().pending = handle;
}

std::optional<efi::HiiHandle> ExpectedBack() {
  const ManagerState& state = State();
  if (!state.reparse || state.pending == nullptr) return std::nullopt;
  return state.pending;
}

// A view of the manager's own array, which an added list or a release makes invalid. Entries
// without a package are included.
std::span<FormSetEntry* const> FormSetEntries() {
  const auto& entries = State().entries;
  return {entries.data(), entries.size()};
}

}  // namespace vorn::engine
